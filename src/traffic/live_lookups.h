#pragma once
// Lookups over the live aircraft and the stands: stand names, the farthest
// live aircraft, the live-aircraft limit, conflicting parked aircraft, and the
// erasure of one record.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "traffic/live_aircraft.h"

namespace vorn {

// "sid==0?" for 0, the stand's name, or "unknown".
std::string gf_standNameById(uint32_t standId);
// Removes the active live aircraft farthest from the user when it lies beyond
// minimumNm (ties within 0.1 nm go to the first in order). True when nothing
// was removed.
bool lf_removeFarthestLive(double minimumNm);
// The first stand of the list held by another active, parked or pushing-back
// live aircraft too close to the newcomer's stand; the list's end for none.
std::vector<uint32_t>::const_iterator lf_findConflictingStand(const std::vector<uint32_t>& standIds,
                                                              const LiveAc& newcomer);
// Erases the record at the index by moving the last one into its place.
template <typename T>
void lf_eraseLiveAc(std::vector<T>& records, size_t index) {
    if (index + 1 != records.size()) records[index] = std::move(records.back());
    records.pop_back();
}

}  // namespace vorn
