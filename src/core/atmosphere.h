#pragma once
// Constants of the standard atmosphere.

namespace vorn {

// Standard sea-level pressure (hPa): the QNH while none has been received.
inline constexpr int kStandardQnhHpa = 1013;
// Feet of altitude per hPa of QNH away from standard, near the ground.
inline constexpr double kFeetPerHpa = 27.0;

// What the QNH (hPa) adds to a pressure altitude to give the altitude above sea level (feet).
inline constexpr double gf_qnhCorrectionFt(int qnhHpa) { return (qnhHpa - kStandardQnhHpa) * kFeetPerHpa; }

// The altitude above sea level (feet) of a reported pressure altitude under the QNH (hPa).
inline constexpr double gf_qnhAltitudeFt(double pressureAltitudeFt, int qnhHpa) {
    return pressureAltitudeFt + gf_qnhCorrectionFt(qnhHpa);
}

}  // namespace vorn
