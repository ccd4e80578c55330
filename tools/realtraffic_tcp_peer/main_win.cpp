// RealTraffic's TCP client side, for tests and for running the program: it
// connects to the program's link port (retrying until the program listens),
// answers the version request as configured, journals every line it
// receives and ends on "exit". A line-based control channel drops and makes
// the connection again, changes the reply and switches the steering of the
// traffic around the reported position.
//
//   realtraffic_tcp_peer [--port N] [--reply standard|professional|garbage|split|none]
//                        [--version TEXT] [--steer] [--control PORT] [--journal FILE]
//                        [--ready-file FILE] [--parent-pid PID]
//
// Control lines (one per connection, answered "ok ..." or "error ..."):
//   drop | connect | reply MODE | steer on|off | status | stop
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "journal.h"
#include "tcp_client.h"

namespace rtpeer {
namespace {

using standin::Journal;

using namespace std::chrono_literals;

constexpr uint16_t kDefaultLinkPort = 10747;
// The pause between failed connects, so the loop does not spin while the program is not yet
// listening.
constexpr auto kConnectRetry = 200ms;
// The select timeout, which lets serve notice a drop or stop within about 100 ms even when no data
// arrives.
constexpr long kReceiveWaitMs = 100;
constexpr auto kBetweenSegments = 300ms;  // a split reply's pause
constexpr size_t kReadChunk = 4096;

struct Options {
    uint16_t port = kDefaultLinkPort;
    ReplyMode reply = ReplyMode::Standard;
    std::string version = "10.0.1";
    bool steer = false;
    std::optional<uint16_t> control;
    std::string journal, readyFile;
    // 0 means no parent process is watched.
    DWORD parentPid = 0;
};

// run and its connection handling execute on the main thread, while control is called from the
// control thread and stop from the parent watcher. They share wanted_, stopping_ and connected_ as
// atomics, and mode_ under mutex_.
class Client {
public:
    explicit Client(const Options& options)
        : options_(options), journal_(options.journal), mode_(options.reply) {
        steering_.setSteering(options.steer);
    }

    Journal& journal() { return journal_; }

    // Connects, serves the connection and connects again, until stopped.
    void run() {
        // When dropped, this polls every 50 ms until a "connect" command arrives. A failed connect
        // retries after kConnectRetry, and after each served connection closes, a new connection
        // is made if one is still wanted.
        while (!stopping_.load()) {
            if (!wanted_.load()) {
                std::this_thread::sleep_for(50ms);
                continue;
            }
            SOCKET s = connectOnce();
            if (s == INVALID_SOCKET) {
                std::this_thread::sleep_for(kConnectRetry);
                continue;
            }
            journal_.write({{"event", "connected"}, {"port", options_.port}});
            serve(s);
            ::closesocket(s);
        }
    }

    // One control line; the reply without its line end.
    std::string control(const std::string& line) {
        // Only clears wanted_; serve sees this within kReceiveWaitMs and closes the connection,
        // and run then waits for "connect".
        if (line == "drop") {
            wanted_.store(false);
            return "ok";
        }
        if (line == "connect") {
            wanted_.store(true);
            return "ok";
        }
        if (line == "stop") {
            stopping_.store(true);
            return "ok";
        }
        if (line == "steer on" || line == "steer off") {
            steering_.setSteering(line == "steer on");
            return "ok";
        }
        if (line.rfind("reply ", 0) == 0) {
            const auto mode = parseReplyMode(line.substr(6));
            if (!mode) return "error unknown reply " + line.substr(6);
            // mode_ is locked because handle reads it on the run thread; the new mode applies from
            // the next received line.
            std::lock_guard lock(mutex_);
            mode_ = *mode;
            return "ok";
        }
        if (line == "status") {
            const auto centre = steering_.centre();
            // std::to_string prints six decimals, e.g. "ok connected 1 centre 47.000000 8.000000";
            // the centre part appears only when the steering has one.
            return "ok connected " + std::to_string(connected_.load() ? 1 : 0) +
                   (centre ? " centre " + std::to_string(centre->first) + " " + std::to_string(centre->second) : "");
        }
        return "error unknown command " + line;
    }

    bool stopping() const { return stopping_.load(); }
    void stop() { stopping_.store(true); }

private:
    // Makes a fresh socket for each attempt and closes it on failure, so retries leave no open
    // sockets behind.
    SOCKET connectOnce() {
        SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (s == INVALID_SOCKET) return s;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(options_.port);
        if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::closesocket(s);
            return INVALID_SOCKET;
        }
        return s;
    }

    void serve(SOCKET s) {
        connected_.store(true);
        LineSplitter splitter;
        char buffer[kReadChunk];
        std::string ended = "stopped";
        // A drop is checked before each wait. A select error gives count -1 and an "error" reason
        // built from WSAGetLastError, and a recv of 0 means the program closed the connection.
        while (!stopping_.load()) {
            if (!wanted_.load()) {
                ended = "dropped";
                break;
            }
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(s, &readable);
            // 100 ms expressed as {0 s, 100000 µs}.
            timeval wait{0, kReceiveWaitMs * 1000};
            const int ready = ::select(0, &readable, nullptr, nullptr, &wait);
            if (ready == 0) continue;
            const int count = ready < 0 ? -1 : ::recv(s, buffer, sizeof buffer, 0);
            if (count <= 0) {
                ended = count == 0 ? "closed by the program" : "error " + std::to_string(::WSAGetLastError());
                break;
            }
            // The splitter keeps a partial line across reads, and each complete line goes to
            // handle. The inner break only leaves the for loop, so ended is checked again to leave
            // the while loop.
            for (const std::string& line : splitter.feed(std::string_view(buffer, static_cast<size_t>(count))))
                if (!handle(s, line)) {
                    ended = "exit";
                    break;
                }
            if (ended == "exit") break;
        }
        connected_.store(false);
        journal_.write({{"event", "closed"}, {"why", ended}});
    }

    // False when the line ends the client.
    bool handle(SOCKET s, const std::string& line) {
        // Every received line is journaled before it is answered.
        journal_.write({{"event", "line"}, {"text", line}});
        ReplyMode mode;
        {
            // The mode is read once under the lock, so one line's whole reply uses a single mode
            // even if a control command changes it meanwhile.
            std::lock_guard lock(mutex_);
            mode = mode_;
        }
        const LineAction action = actionFor(line, mode, options_.version);
        for (size_t i = 0; i < action.send.size(); ++i) {
            // The pause comes only between segments, not before the first, so a split reply
            // reaches the program in separate reads.
            if (i > 0) std::this_thread::sleep_for(kBetweenSegments);
            const std::string& segment = action.send[i];
            ::send(s, segment.data(), static_cast<int>(segment.size()), 0);
        }
        if (!action.send.empty())
            journal_.write({{"event", "replied"}, {"reply", replyModeName(mode)}, {"segments", action.send.size()}});
        // A steer event is journaled only when a position was parsed and report returns true.
        if (action.position && steering_.report(*action.position))
            journal_.write({{"event", "steer"}, {"lat", action.position->latDeg}, {"lon", action.position->lonDeg}});
        if (action.end) {
            // Setting stopping_ also ends run once serve returns, so "exit" ends the whole client.
            stopping_.store(true);
            return false;
        }
        return true;
    }

    const Options options_;
    Journal journal_;
    SteeringCentre steering_;
    std::mutex mutex_;
    ReplyMode mode_;
    // Starts true, so run connects straight away.
    std::atomic<bool> wanted_{true};
    std::atomic<bool> connected_{false};
    std::atomic<bool> stopping_{false};
};

// The control listener on loopback; the bound port.
SOCKET lf_listenControl(uint16_t port, uint16_t& bound) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    int length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, SOMAXCONN) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    bound = ntohs(address.sin_port);
    return s;
}

// Serves one control line per connection, one connection at a time, until accept fails. Bytes are
// read one by one up to '\n' with '\r' dropped. A connection that closes before '\n' still has its
// partial line handled, and an empty line is answered "error unknown command ".
void lf_serveControl(SOCKET listener, Client& client) {
    for (;;) {
        SOCKET s = ::accept(listener, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        std::string line;
        char c;
        while (::recv(s, &c, 1, 0) == 1 && c != '\n')
            if (c != '\r') line += c;
        const std::string reply = client.control(line) + "\n";
        // The journal stores the reply without its line end.
        client.journal().write({{"event", "control"}, {"command", line}, {"reply", reply.substr(0, reply.size() - 1)}});
        ::send(s, reply.data(), static_cast<int>(reply.size()), 0);
        ::closesocket(s);
    }
}

// Every option except --steer takes a value. A missing value, an unknown option, a non-numeric
// number or an unknown reply mode gives nullopt, which main answers with the usage text and exit
// code 2.
std::optional<Options> lf_parseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--steer") {
            o.steer = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        try {
            if (arg == "--port") o.port = static_cast<uint16_t>(std::stoul(value));
            else if (arg == "--control") o.control = static_cast<uint16_t>(std::stoul(value));
            else if (arg == "--parent-pid") o.parentPid = static_cast<DWORD>(std::stoul(value));
            else if (arg == "--journal") o.journal = value;
            else if (arg == "--ready-file") o.readyFile = value;
            else if (arg == "--version") o.version = value;
            else if (arg == "--reply") {
                const auto mode = parseReplyMode(value);
                if (!mode) return std::nullopt;
                o.reply = *mode;
            } else {
                return std::nullopt;
            }
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace
}  // namespace rtpeer

// The order matters: arguments are parsed, then Winsock is started, then the control port is bound
// so its real number is known, then the parent watcher starts. Only after that is readiness
// announced and run blocks until the client stops.
int main(int argc, char** argv) {
    using namespace rtpeer;
    const auto options = lf_parseArgs(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: realtraffic_tcp_peer [--port N] [--reply standard|professional|garbage|split|none] "
                     "[--version TEXT] [--steer] [--control PORT] [--journal FILE] [--ready-file FILE] "
                     "[--parent-pid PID]\n");
        return 2;
    }
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
    Client client(*options);

    uint16_t control = 0;
    if (options->control) {
        const SOCKET listener = lf_listenControl(*options->control, control);
        if (listener == INVALID_SOCKET) return 1;
        // The detached thread holds client by reference and keeps serving until accept fails.
        std::thread([listener, &client] { lf_serveControl(listener, client); }).detach();
    }
    if (options->parentPid != 0) {
        // The client ends with the test that started it.
        if (HANDLE parent = ::OpenProcess(SYNCHRONIZE, FALSE, options->parentPid)) {
            std::thread([parent, &client] {
                ::WaitForSingleObject(parent, INFINITE);
                // When the parent process ends, the client stops the same way the "stop" command
                // does.
                client.stop();
            }).detach();
        }
    }
    // Holds the bound control port, 0 when there is none, and the link port.
    const nlohmann::json ready{{"control", control}, {"port", options->port}};
    client.journal().write({{"event", "started"}, {"ready", ready}});
    if (!options->readyFile.empty()) {
        // The ready file is written after the control listener is bound, so a test that waits for
        // the file can connect to the control port at once.
        std::ofstream(options->readyFile, std::ios::binary | std::ios::trunc) << ready.dump() << '\n';
    }
    client.run();
    client.journal().write({{"event", "ended"}});
    ::WSACleanup();
    return 0;
}
