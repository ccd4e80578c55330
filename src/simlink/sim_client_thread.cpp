#include "simlink/sim_client_thread.h"

namespace vorn {

// Until the simulator link exists no SimClient thread runs: there is nothing
// to stop, join or reset.
void gf_requestSimClientStop() {}
void gf_joinSimClient() {}
void gf_resetSimLinkForRestart() {}

}  // namespace vorn
