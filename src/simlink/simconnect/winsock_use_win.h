#pragma once
// Counted use of the socket library: the first owner starts Winsock, the last
// one cleans it up. A connection (or a connection attempt) holds one, so a
// restart never cleans up Winsock under a live connection.
namespace vorn {

class WinsockUse {
public:
    WinsockUse();
    ~WinsockUse();
    WinsockUse(const WinsockUse&) = delete;
    WinsockUse& operator=(const WinsockUse&) = delete;
    // Whether Winsock is started for this owner.
    bool started() const { return started_; }
    // Owners alive in this process (tests).
    static int ownerCount();

private:
    bool started_ = false;
};

}  // namespace vorn
