#pragma once
// The two UDP readers (Traffic Reader on 49005, QNH Reader on 49004): what
// closing down and the restart ask of them.

namespace vorn {

// Sets the stop flags of both readers.
void gf_stopReaders();
// Waits until both readers of the run have ended and closed their sockets.
void gf_waitForReadersToEnd();
// Back to the start values before a restart: last QNH 1013, seen callsigns
// empty, stop flags clear, counters 0, liveness flags set.
void gf_resetReadersForRestart();

}  // namespace vorn
