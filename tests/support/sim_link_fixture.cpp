#include "support/sim_link_fixture.h"

#include <filesystem>
#include <thread>

#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/run_control/exit_reason.h"
#include "core/run_flags.h"
#include "core/traffic_time.h"
#include "simlink/sim_client.h"
#include "simlink/sim_dispatch.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "simlink/simconnect/simconnect.h"
#include "support/files.h"

namespace vorn::test {

bool gf_waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

LogMark::LogMark() {
    static const bool logOpen = [] {
        gf_openLog();
        return true;
    }();
    (void)logOpen;
    std::error_code ec;
    start_ = static_cast<size_t>(std::filesystem::file_size("Log.txt", ec));
}

std::string LogMark::text() const {
    const std::string all = readFile("Log.txt");
    return start_ <= all.size() ? all.substr(start_) : all;
}

void SimLinkTest::SetUp() {
    log_ = std::make_unique<LogMark>();
    gf_resetSimLinkState();
}

void gf_resetSimLinkState() {
    stopRequested.store(false);
    windowClosed.store(false);
    exitReason.store(ExitReason::NotYetSet);
    restartDelaySeconds.store(0);
    professionalEdition.store(false);
    gf_resetSimLinkForRestart();
    userObjectId.store(0);
    oneSecondTick.store(false);
    userOnGround.store(false);
    simConnected.store(false);
    gf_initSimClient(5);
    gf_takeSimObjectEvents();
    gf_clearErrorStatus();
    gf_clearStatusLine();
    mainWindow.resetPanel();
}

void SimLinkTest::TearDown() {
    const SimHandle handle = simConnectHandle.exchange(nullptr);
    if (handle != nullptr) SimConnect_Close(handle);
    stopRequested.store(false);
}

void SimLinkTest::connect() {
    SimHandle handle = nullptr;
    ASSERT_EQ(SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, nullptr, 0), kSimOk);
    simConnectHandle.store(handle);
    sim.clearPackets();
}

void SimLinkTest::dispatch(const Message& message) {
    lf_dispatchProc(message.data(), static_cast<uint32_t>(message.size()), nullptr);
}

std::string SimLinkTest::logText() const { return log_->text(); }

}  // namespace vorn::test
