#pragma once
// The SimClient thread of a traffic run: what closing down and the restart
// ask of it.

namespace vorn {

// Asks the SimClient thread of the run to stop (through its stop token).
void gf_requestSimClientStop();
// Waits until the SimClient thread of the run has ended.
void gf_joinSimClient();
// Back to the start values of the simulator side before a restart: the user
// aircraft's data, the outgoing queues, the request-error and running flags.
void gf_resetSimLinkForRestart();

}  // namespace vorn
