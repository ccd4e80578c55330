#include "traffic/udp_readers.h"

namespace vorn {

// Until the readers exist none runs: there is nothing to start, check, stop,
// wait for or reset.
void gf_startQnhReader(uint16_t) {}
void gf_startTrafficReader(uint16_t) {}
void gf_checkReadersAlive() {}
void gf_collectCallsigns() {}
void gf_stopReaders() {}
void gf_waitForReadersToEnd() {}
void gf_resetReadersForRestart() {}

}  // namespace vorn
