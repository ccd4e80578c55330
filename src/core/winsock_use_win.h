#pragma once
// Counted use of the socket library: the first owner starts Winsock, the last
// one cleans it up. A connection (or a connection attempt), a UDP reader or
// the TCP link holds one, so no owner cleans up Winsock under another.
#include <string>
#include <string_view>

namespace vorn {

class WinsockUse {
public:
    // `owner` names the user in the log line of a failed start-up.
    explicit WinsockUse(std::string_view owner);
    ~WinsockUse();
    WinsockUse(const WinsockUse&) = delete;
    WinsockUse& operator=(const WinsockUse&) = delete;
    // Whether Winsock is started for this owner.
    bool started() const { return started_; }
    // The result of a failed WSAStartup; 0 when started.
    int startError() const { return startError_; }
    // Owners alive in this process (tests).
    static int ownerCount();

private:
    bool started_ = false;
    int startError_ = 0;
    std::string owner_;
};

}  // namespace vorn
