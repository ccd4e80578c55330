#pragma once
// The symmetric key of the encrypted data files (dbase.enc, AIG-regcodes.enc).
#include <array>
#include <cstddef>

namespace vorn {

inline constexpr std::size_t kDataFileKeyBytes = 32;
using DataFileKey = std::array<unsigned char, kDataFileKeyBytes>;

// The key this build was made with (the build's key file, or the published
// development key when the build was given none).
const DataFileKey& gf_dataFileKey() noexcept;

}  // namespace vorn
