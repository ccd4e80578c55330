#include "traffic/udp_readers.h"

namespace vorn {

// Until the readers exist none runs: there is nothing to stop, wait for or reset.
void gf_stopReaders() {}
void gf_waitForReadersToEnd() {}
void gf_resetReadersForRestart() {}

}  // namespace vorn
