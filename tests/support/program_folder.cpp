#include "support/program_folder.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "core/download.h"
#include "core/panel/status_line.h"
#include "core/run_control/exit_reason.h"
#include "support/airports_sample.h"
#include "support/dbase_sample.h"

namespace vorn::test {

namespace fs = std::filesystem;

namespace {

// What the run asked of the controls, by control id; the worker thread writes.
std::mutex controlsMutex;
std::map<uint16_t, bool> enabledControls;
std::map<uint16_t, int> refreshedControls;
std::set<uint16_t> everEnabledControls;

void recordEnable(OptionControl& control, bool enabled) {
    std::lock_guard lock(controlsMutex);
    enabledControls[control.controlId] = enabled;
    if (enabled) everEnabledControls.insert(control.controlId);
}

void recordRefresh(OptionControl& control) {
    std::lock_guard lock(controlsMutex);
    ++refreshedControls[control.controlId];
}

}  // namespace

void ProgramFolderTest::SetUp() {
    SettingsFileTest::SetUp();
    programDir = freshDir(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".program");
    fs::create_directory(programDir / "docs");
    layDatabase(programDir);
    layAirportsList(programDir);
    folder_.emplace(programDir);
    clearControlRecords();
    gf_setControlEnableHook(recordEnable);
    gf_setControlRefreshHook(recordRefresh);
    gf_resetStatusLine();
    restartPending = false;
    // A run's version check goes to a closed port of this machine, never to
    // the network.
    DownloadSeam local;
    local.baseUrl = "https://127.0.0.1:1/downloads/";
    gf_setDownloadSeam(local);
}

void ProgramFolderTest::TearDown() {
    gf_setControlEnableHook(nullptr);
    gf_setControlRefreshHook(nullptr);
    gf_resetDownloadSeam();
    folder_.reset();
    restartPending = false;
    gf_resetStatusLine();
    SettingsFileTest::TearDown();
}

void ProgramFolderTest::clearControlRecords() {
    std::lock_guard lock(controlsMutex);
    enabledControls.clear();
    refreshedControls.clear();
    everEnabledControls.clear();
}

std::optional<bool> ProgramFolderTest::enabledState(const OptionControl& control) {
    std::lock_guard lock(controlsMutex);
    const auto it = enabledControls.find(control.controlId);
    if (it == enabledControls.end()) return std::nullopt;
    return it->second;
}

bool ProgramFolderTest::everEnabled(const OptionControl& control) {
    std::lock_guard lock(controlsMutex);
    return everEnabledControls.contains(control.controlId);
}

bool ProgramFolderTest::enabled(const OptionControl& control) {
    const std::optional<bool> state = enabledState(control);
    EXPECT_TRUE(state.has_value()) << control.controlId;
    return state.value_or(false);
}

int ProgramFolderTest::refreshCount(const OptionControl& control) {
    std::lock_guard lock(controlsMutex);
    const auto it = refreshedControls.find(control.controlId);
    return it == refreshedControls.end() ? 0 : it->second;
}

long ProgramFolderTest::logCount(const std::string& line) const {
    const auto lines = newLogLines();
    return std::count(lines.begin(), lines.end(), line);
}

}  // namespace vorn::test
