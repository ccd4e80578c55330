/*
 * Finds the Prepar3D major version as text, first from a version mark in SIM_INSTALL_PATH and then
 * from P3D_VERSION. It throws a user error when neither gives one.
 */
#include "core/sim_version.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "core/settings.h"
#include "core/user_error.h"
#include "core/user_errors.h"

namespace vorn {

namespace {

constexpr int32_t kLowestSimVersion = 5;

struct VersionMark {
    std::string_view mark;
    const char* version;
};
constexpr std::array<VersionMark, 4> kVersionMarks{{{"v5", "5"}, {"V5", "5"}, {"v6", "6"}, {"V6", "6"}}};

}  // namespace

// The marks are tried in array order, so a path holding both "v6" and "V5" gives "5".
std::string gf_getSimVersion() {
    const std::string installPath = SIM_INSTALL_PATH.value();
    for (const VersionMark& entry : kVersionMarks)
        if (installPath.find(entry.mark) != std::string::npos) return entry.version;
    const int32_t configured = P3D_VERSION.value.load();
    // A P3D_VERSION below 5 leads to the exception.
    if (configured >= kLowestSimVersion) return std::to_string(configured);
    throw UserErrorException(
        kUserErrorSimVersionUnknown,
        fmt::format("P3D install path does not contain v5 or v6. Use hidden parameter {}, set it to 5 or 6.",
                    P3D_VERSION.name));
}

// For version "6" this gives base/Lockheed Martin/Prepar3D v6. The exception from gf_getSimVersion
// passes through to the caller.
std::filesystem::path gf_simSettingsFolderBelow(const std::filesystem::path& base) {
    return base / "Lockheed Martin" / ("Prepar3D v" + gf_getSimVersion());
}

}  // namespace vorn
