#include "support/window_state.h"

#include "app/window/control_display.h"
#include "app/window/control_layout.h"
#include "app/window/control_surface.h"
#include "app/window/control_surface_record.h"
#include "app/window/setting_saves.h"
#include "app/window/window_surface.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "core/settings.h"

namespace vorn::test {

void resetWindowRequests() {
    for (std::atomic<bool>* flag : {&rereadRequest, &flushStaticRequest, &blockCallsignRequest, &staticRenewalPending,
                                    &navLightsRequest, &enforceMaxLiveRequest, &clearLiveryTablesRequest,
                                    &autoRangeRequest, &parkAirportLoaded, &parkParamsChanged})
        flag->store(false);
    (void)gf_takeDestinationRequest();
    gf_setAirportLookup(nullptr);
    scanNowAllowed = true;
    secondCount = 0;
    liveMaxChoice = kMaxAircraftDefault;
    manualRange = kRangeDefault;
    exitReason = ExitReason::NotYetSet;
    restartDelaySeconds = 0;
    stopRequested = false;
    windowClosed = false;
}

void WindowStateTest::SetUp() {
    SettingsFileTest::SetUp();
    resetWindowRequests();
    gf_resetStatusLine();
    mainWindow.resetPanel();
    ALL_INSTALL_PATH.assign(std::string());
    parking_percentage.value = parking_percentage.defaultValue;
    MAX_FIT_FL.value = MAX_FIT_FL.defaultValue;
    MAX_FIT.value = MAX_FIT.defaultValue;
    gf_controlSurfaceRecord().reset();
    gf_registerWindowSurface();
    gf_installControlHooks();
    for (const ControlPlacement& placement : gf_controlLayout()) {
        OptionControl& control = *placement.control;
        if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::ComboBox) control.refresh();
    }
    markLog();
}

void WindowStateTest::TearDown() {
    // No save may reach the real settings file once the test's file is gone.
    gf_waitForSettingSaves();
    gf_setControlEnableHook(nullptr);
    resetWindowRequests();
    SettingsFileTest::TearDown();
}

}  // namespace vorn::test
