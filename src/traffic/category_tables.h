#pragma once
// The per-category limits of flight movement: lift-off speed, bank and the
// largest changes of bank and pitch per tick, and the pitch range an aircraft
// of the category may show. Each is a map keyed by the size category, built
// on first use; a category outside the tables throws std::out_of_range.
#include <cstdint>

namespace vorn {

double gf_liftOffSpeedKt(uint32_t category);
double gf_maxBankRad(uint32_t category);
double gf_maxBankChangeRad(uint32_t category);   // per tick
double gf_maxPitchChangeRad(uint32_t category);  // per tick
// The pitch range: the most nose-up (negative) and the most nose-down pitch.
double gf_maxNoseUpPitchRad(uint32_t category);
double gf_maxNoseDownPitchRad(uint32_t category);

}  // namespace vorn
