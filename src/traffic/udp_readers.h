#pragma once
// The two UDP readers of the program (Traffic Reader on 49005, QNH Reader on
// 49004) and what the traffic run, the main loop and closing down do with them.
#include <atomic>
#include <cstdint>

#include "traffic/udp_reader.h"

namespace vorn {

inline constexpr uint16_t kQnhReaderPort = 49004;
inline constexpr uint16_t kTrafficReaderPort = 49005;

extern TrafficReader trafficReader;
extern QnhReader qnhReader;
// The QNH of the flight movement, hPa; 1013 at start.
extern std::atomic<int> currentQnh;

// Start the reader threads (detached; they end on their stop flags).
void gf_startQnhReader(uint16_t port);
void gf_startTrafficReader(uint16_t port);
// Checks that both readers still receive; a silent one's light turns to 2.
void gf_checkReadersAlive();
// Empties the Traffic Reader's record of seen callsigns and starts collecting.
void gf_collectCallsigns();

// Sets the stop flags of both readers.
void gf_stopReaders();
// Waits until both readers of the run have ended and closed their sockets.
void gf_waitForReadersToEnd();
// Back to the start values before a restart: last QNH 1013, seen callsigns
// empty, stop flags clear, counters 0, liveness flags set.
void gf_resetReadersForRestart();

}  // namespace vorn
