#pragma once
// The stand of the current park airport nearest to a position.
#include <string>

namespace vorn {

// The name of the nearest stand of the current park airport within 55 m of the
// position (degrees); empty when no park airport is loaded or no stand is that
// close. Called from the SimClient thread and the worker.
std::string gf_nearestStand(double latitude, double longitude);

}  // namespace vorn
