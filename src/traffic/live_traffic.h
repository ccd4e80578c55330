#pragma once
// The live and static aircraft of a run: what closing down and the restart
// ask of them.

namespace vorn {

// Empties the live and static aircraft records and the parking state.
void gf_clearTrafficAndParking();
// Empties the list of ghost callsigns.
void gf_clearGhostCallsigns();

}  // namespace vorn
