#pragma once
// The running program's version and its text form.
#include <cstdint>
#include <string>

namespace vorn {

struct VersionData {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    friend auto operator<=>(const VersionData&, const VersionData&) = default;
};

// The version of this build (11.0.2 in this release).
inline constexpr VersionData programVersion{CORVANE_VERSION_MAJOR, CORVANE_VERSION_MINOR,
                                            CORVANE_VERSION_PATCH};

// "{}.{}.{}" of major, minor and patch.
std::string gf_versionToString(const VersionData& version);

}  // namespace vorn
