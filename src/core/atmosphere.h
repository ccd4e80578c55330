#pragma once
// Constants of the standard atmosphere.

namespace vorn {

// Standard sea-level pressure (hPa): the QNH while none has been received.
inline constexpr int kStandardQnhHpa = 1013;
// Feet of altitude per hPa of QNH away from standard, near the ground.
inline constexpr double kFeetPerHpa = 27.0;

// The altitude above sea level (feet) of a reported pressure altitude under the QNH (hPa).
inline constexpr double gf_qnhAltitudeFt(double pressureAltitudeFt, int qnhHpa) {
    return pressureAltitudeFt + (qnhHpa - kStandardQnhHpa) * kFeetPerHpa;
}

}  // namespace vorn
