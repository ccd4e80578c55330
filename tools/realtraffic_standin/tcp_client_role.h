#pragma once
// RealTraffic's TCP side: connects to the program's link port (retrying until
// the program listens), answers the version request as configured, journals
// every line it receives and ends on "exit". A line-based control channel
// drops the connection and makes it again, changes the reply and switches
// the steering of the traffic around the reported position.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tcp_client.h"

namespace standin {
class Journal;
}

namespace rtstandin {

inline constexpr uint16_t kLinkPort = 10747;

struct TcpClientOptions {
    uint16_t port = kLinkPort;
    ReplyMode reply = ReplyMode::Standard;
    std::string version = "10.0.1";
    bool steer = false;
    std::optional<uint16_t> control;  // 0: any free port
    std::string journal;              // empty: none
    std::string readyFile;            // written once the control channel listens
};

class TcpClientRole {
public:
    explicit TcpClientRole(const TcpClientOptions& options);
    ~TcpClientRole();
    TcpClientRole(const TcpClientRole&) = delete;
    TcpClientRole& operator=(const TcpClientRole&) = delete;

    // Opens the control channel and writes the ready file; false when the
    // control channel cannot listen.
    bool start();
    // Connects, serves the connection and connects again, until "exit" or
    // "stop".
    void run();
    // One control line: drop | connect | reply MODE | steer on|off | status |
    // stop. The reply line ("ok ..." or "error ..."), without its end.
    std::string control(const std::string& line);

    // Journals a traffic datagram as it goes out ("sent").
    void journalSent(std::string_view datagram);

    // The position the traffic is steered around.
    const SteeringCentre& steering() const { return steering_; }

private:
    void serve(class TcpSocket& connection);
    bool handle(TcpSocket& connection, const std::string& line);
    void serveControl();
    // Sets a flag under the mutex and wakes the waiting connection loop.
    void setAndWake(std::atomic<bool>& flag, bool value);

    const TcpClientOptions options_;
    std::unique_ptr<standin::Journal> journal_;
    std::unique_ptr<TcpSocket> controlListener_;
    SteeringCentre steering_;
    std::mutex mutex_;
    std::condition_variable wakeUp_;  // wanted_ or stopping_ changed
    ReplyMode mode_;
    std::atomic<bool> wanted_{true};
    std::atomic<bool> connected_{false};
    std::atomic<bool> stopping_{false};
};

}  // namespace rtstandin
