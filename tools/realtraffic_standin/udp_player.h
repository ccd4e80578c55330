#pragma once
// RealTraffic's UDP side: plays a merged script in time, traffic datagrams to
// the traffic port and QNH datagrams to the QNH port, all to 127.0.0.1.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "script.h"

namespace rtstandin {

inline constexpr uint16_t kTrafficPort = 49005;
inline constexpr uint16_t kQnhPort = 49004;
// With --qnh, a QNH datagram goes out at the start and this often after.
inline constexpr double kQnhRepeatSeconds = 10.0;

struct UdpPlayOptions {
    bool shiftToNow = false;     // field 14 becomes the time of sending
    std::optional<int> qnh;      // QNH datagrams of this value
    double rate = 1.0;           // script seconds per wall-clock second
    uint16_t trafficPort = kTrafficPort;
    uint16_t qnhPort = kQnhPort;
};

// Where a datagram goes: (port, datagram) → sent. The player's own clock and
// sleep are passed in, so a test can run it without waiting.
using SendFunction = std::function<bool(uint16_t port, std::string_view datagram)>;
struct PlayClock {
    std::function<double()> now;              // Unix seconds
    std::function<void(double)> sleepUntil;   // Unix seconds
};
PlayClock systemClock();

// Plays every entry once in order and returns the number of datagrams sent.
size_t playUdp(const std::vector<ScriptEntry>& entries, const UdpPlayOptions& options, const SendFunction& send,
               const PlayClock& clock = systemClock());

}  // namespace rtstandin
