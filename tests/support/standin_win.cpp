#include "support/standin_win.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "core/utf.h"
#include "support/files.h"

namespace vorn::test {
namespace {

using namespace std::chrono_literals;

// How long the constructor polls for the ready file; after it, ready() stays false and every port
// stays 0.
constexpr auto kStartTimeout = 30s;
// A stand-in that does not answer a control line within this fails the
// test's step instead of holding the test until its own time-out.
constexpr DWORD kControlReplyTimeoutMs = 30000;

// Each call opens its own Winsock session and connection, so calls stand alone. The reply is the
// bytes before the first newline, without the newline.
std::string lf_controlRoundTrip(uint16_t port, const std::string& line) {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return "error winsock";
    std::string reply;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (s != INVALID_SOCKET && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&kControlReplyTimeoutMs),
                   sizeof kControlReplyTimeoutMs);
        const std::string text = line + "\n";
        send(s, text.data(), static_cast<int>(text.size()), 0);
        char c = 0;
        while (recv(s, &c, 1, 0) == 1 && c != '\n') reply += c;
        // c holds the last byte read, or 0 if nothing came; a closed or timed-out connection
        // without a newline turns any partial text into this error line.
        if (c != '\n') reply = "error no reply from the stand-in";
    } else {
        reply = "error no control connection";
    }
    if (s != INVALID_SOCKET) closesocket(s);
    WSACleanup();
    return reply;
}

// The path is CORVANE_BINARY_DIR/tools/<tool>/<tool>.exe; text that begins with '/' is passed
// through winPath before it is handed to the process starter.
std::wstring lf_toolExe(const char* tool) {
    const auto exe = std::filesystem::path(CORVANE_BINARY_DIR) / "tools" / tool / (std::string(tool) + ".exe");
    const std::wstring text = exe.wstring();
    if (!text.empty() && text[0] == L'/') return winPath(exe);
    return text;
}

}  // namespace

std::wstring standInExe() { return lf_toolExe("simstandin"); }
std::wstring realTrafficStandInExe() { return lf_toolExe("realtraffic_standin"); }

StandIn::StandIn(const std::filesystem::path& workDir, const std::string& args)
    : StandIn(standInExe(), workDir, args) {}

StandIn::StandIn(const std::wstring& exe, const std::filesystem::path& workDir, const std::string& args) {
    journalPath_ = workDir / "standin-journal.jsonl";
    const auto readyPath = workDir / "standin-ready.json";
    std::error_code ec;
    // A stale ready file from an earlier run would be read as this run's readiness; the error code
    // makes a missing file no error.
    std::filesystem::remove(readyPath, ec);
    const std::string all = args + " --control 0 --parent-pid " + std::to_string(GetCurrentProcessId()) +
                            " --journal \"" + gf_utf16ToUtf8(journalPath_.wstring()) + "\" --ready-file \"" +
                            gf_utf16ToUtf8(readyPath.wstring()) + "\"";
    process_ = std::make_unique<RunningProgram>(exe, workDir, gf_utf8ToUtf16(all));
    // A program that failed to start leaves ready_ false and every port 0.
    if (!process_->started()) return;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (process_->waitExit(0ms)) return;
        if (std::filesystem::exists(readyPath)) {
            try {
                // A half-written file fails to parse and is retried on the next pass. tcp4 and
                // tcp6 default to 0, but a missing "control" throws, so that file is retried until
                // the deadline.
                const auto ready = nlohmann::json::parse(readFile(readyPath));
                tcp4_ = ready.value("tcp4", uint16_t{0});
                tcp6_ = ready.value("tcp6", uint16_t{0});
                control_ = ready.at("control").get<uint16_t>();
                ready_ = true;
                return;
            } catch (const std::exception&) {
            }
        }
        std::this_thread::sleep_for(20ms);
    }
}

StandIn::~StandIn() {
    if (ready_) lf_controlRoundTrip(control_, "stop");
    if (process_) process_->waitExit(5s);
}

std::string StandIn::control(const std::string& line) { return lf_controlRoundTrip(control_, line); }

std::vector<nlohmann::json> StandIn::journal() const { return journal({}); }

// The substring test runs before parsing; an empty fragment is found in every line, so journal()
// returns all entries. A journal that does not exist yet gives an empty vector.
std::vector<nlohmann::json> StandIn::journal(std::string_view fragment) const {
    std::vector<nlohmann::json> entries;
    std::ifstream in(journalPath_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(fragment) == std::string::npos) continue;
        try {
            entries.push_back(nlohmann::json::parse(line));
        } catch (const std::exception&) {
            // A line still being written.
        }
    }
    return entries;
}

bool StandIn::waitForJournal(const std::function<bool(const nlohmann::json&)>& match,
                             std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // do-while checks at least once even with a zero time-out, and rereads the whole journal on
    // each pass.
    do {
        for (const auto& entry : journal()) {
            if (match(entry)) return true;
        }
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

}  // namespace vorn::test
