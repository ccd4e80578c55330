#pragma once
// What the live-traffic application tells about its clock. A professional
// edition times its traffic by the simulator's clock; the time texts then take
// "now" from the latest traffic data instead of the wall clock. Written by the
// TCP link and the Traffic Reader, read without a lock by anyone.
#include <atomic>

namespace vorn {

// The live-traffic application's reply to the version request said level 2.
extern std::atomic<bool> professionalEdition;
// Time of the latest traffic data, seconds since 1970-01-01 UTC; 0 until the
// first traffic arrives.
extern std::atomic<double> trafficTime;

}  // namespace vorn
