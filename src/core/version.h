#pragma once
// Three-part versions (the program's own, the data files', the settings file's)
// and their text form.
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

struct VersionData {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;

    constexpr VersionData() = default;
    constexpr VersionData(int32_t major_, int32_t minor_, int32_t patch_)
        : major(major_), minor(minor_), patch(patch_) {}
    // Parses "a.b.c" (any one character between the numbers) or a JSON object
    // with the integer members "major", "minor" and "patch" (missing ones are 0).
    // Never throws: unreadable text gives 0.0.0 (logged), and a failure half-way
    // keeps the numbers read before it.
    explicit VersionData(std::string_view text);

    // Compares major, then minor, then patch, as signed numbers.
    friend auto operator<=>(const VersionData&, const VersionData&) = default;
};

// The version of this build (11.0.2 in this release).
inline constexpr VersionData programVersion{CORVANE_VERSION_MAJOR, CORVANE_VERSION_MINOR,
                                            CORVANE_VERSION_PATCH};

// "{}.{}.{}" of major, minor and patch.
std::string gf_versionToString(const VersionData& version);

}  // namespace vorn
