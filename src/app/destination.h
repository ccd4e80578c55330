#pragma once
// The user's destination airport, which becomes the first park airport.
#include <string>

namespace vorn {

// Makes the airport with this code and position the destination.
void lf_setDestination(const std::string& code, double latitude, double longitude);

}  // namespace vorn
