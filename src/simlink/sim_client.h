#pragma once
// The SimClient thread: the program's one connection to the simulator. It
// connects (retrying every 100 ms), registers its events and data
// definitions, and pumps received messages through the dispatcher every
// millisecond until its stop token is set or the link is lost.
#include <cstdint>
#include <stop_token>

namespace vorn {

inline constexpr const char* kSimClientName = "Corvane_P3D";

// Before the thread starts: the simulator's major version of this run (5 or
// 6), room in the queues, and the request-error flag cleared.
void gf_initSimClient(uint32_t simMajorVersion);
// The thread function.
void gf_simClientThread(std::stop_token stopToken);

// The run's SimClient thread slot (worker thread): start a new thread (a
// previous one is stopped and joined first), ask it to stop, wait for its end.
void gf_startSimClient();
void gf_requestSimClientStop();
void gf_joinSimClient();
// Back to the start values of the simulator side before a restart: the user
// aircraft's data, the outgoing queues, the request-error and running flags.
// Only while no SimClient thread runs.
void gf_resetSimLinkForRestart();

}  // namespace vorn
