#pragma once
// The simulator stand-in (tools/simstandin) started by a test: its own ports,
// journal and control channel (Windows build only).
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/program_win.h"

namespace vorn::test {

class StandIn {
public:
    // Starts the stand-in in workDir with extra arguments (for example
    // "--tcp4 0 --pipe none") and waits until it listens. The control channel
    // is always on a free port.
    StandIn(const std::filesystem::path& workDir, const std::string& args);
    // Another stand-in with the same options for its control channel,
    // journal, ready file and parent (RealTraffic's, with its TCP client).
    StandIn(const std::wstring& exe, const std::filesystem::path& workDir, const std::string& args);
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool ready() const { return ready_; }
    uint16_t tcp4Port() const { return tcp4_; }
    uint16_t tcp6Port() const { return tcp6_; }
    // Sends one control line; the reply line ("ok ..." or "error ...").
    std::string control(const std::string& line);
    // Every journal entry so far.
    std::vector<nlohmann::json> journal() const;
    // The entries so far whose line holds the fragment (a long journal is
    // read without parsing every line).
    std::vector<nlohmann::json> journal(std::string_view fragment) const;
    // Waits until an entry matches; false on the time-out.
    bool waitForJournal(const std::function<bool(const nlohmann::json&)>& match,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    std::filesystem::path journalPath_;
    std::unique_ptr<RunningProgram> process_;
    bool ready_ = false;
    uint16_t tcp4_ = 0, tcp6_ = 0, control_ = 0;
};

// The built stand-in as Windows sees it.
std::wstring standInExe();
// The built RealTraffic stand-in (tools/realtraffic_standin).
std::wstring realTrafficStandInExe();

}  // namespace vorn::test
