#pragma once
// Constants of the standard atmosphere.

namespace vorn {

// Standard sea-level pressure (hPa): the QNH while none has been received.
inline constexpr int kStandardQnhHpa = 1013;

}  // namespace vorn
