/*
 * Plays a merged script in time through a clock and a send function that are both passed in, so
 * tests can replace real time. systemClock supplies wall-clock Unix seconds and real sleeping.
 * playUdp maps each entry's script offset to a wall time from the start and scales it by the rate.
 * It sends QNH entries to the QNH port and other entries to the traffic port. With options.qnh
 * set, it also interleaves repeated QNH datagrams by time.
 */
#include "udp_player.h"

#include <chrono>
#include <thread>

#include <fmt/format.h>

namespace rtstandin {

PlayClock systemClock() {
    using namespace std::chrono;
    // Fractional Unix seconds; sleepUntil sleeps only when the target lies in the future, so
    // entries that are already late go out at once.
    const auto now = [] { return duration<double>(system_clock::now().time_since_epoch()).count(); };
    return {now, [now](double until) {
                const double wait = until - now();
                if (wait > 0) std::this_thread::sleep_for(duration<double>(wait));
            }};
}

size_t playUdp(const std::vector<ScriptEntry>& entries, const UdpPlayOptions& options, const SendFunction& send,
               const PlayClock& clock) {
    const double start = clock.now();
    // A rate of zero or less falls back to 1. Script time t goes out at start + t / rate, so with
    // a rate of 2 an entry at 10 s is sent 5 s after the start.
    const double rate = options.rate > 0 ? options.rate : 1.0;
    const std::string qnhDatagram = options.qnh ? fmt::format("{{\"QNH\":{}}}", *options.qnh) : std::string();
    double nextQnh = 0.0;  // script seconds
    size_t sent = 0;
    // Sends every repeated QNH due at or before the given script time, at 0, 10, 20 s and so on;
    // the repeats stop after the last entry.
    const auto sendQnhUpTo = [&](double scriptTime) {
        while (options.qnh && nextQnh <= scriptTime) {
            clock.sleepUntil(start + nextQnh / rate);
            // Only sends that report success are counted.
            sent += send(options.qnhPort, qnhDatagram) ? 1 : 0;
            nextQnh += kQnhRepeatSeconds;
        }
    };
    for (const ScriptEntry& entry : entries) {
        sendQnhUpTo(entry.offset);
        clock.sleepUntil(start + entry.offset / rate);
        if (entry.isQnh()) {
            sent += send(options.qnhPort, entry.datagram) ? 1 : 0;
        } else {
            const std::string datagram =
                options.shiftToNow ? withTimestamp(entry.datagram, clock.now()) : entry.datagram;
            sent += send(options.trafficPort, datagram) ? 1 : 0;
        }
    }
    // With no entries, only the QNH at 0 goes out, if one is configured.
    if (entries.empty()) sendQnhUpTo(0.0);
    return sent;
}

}  // namespace rtstandin
