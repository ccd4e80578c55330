#include "core/version.h"

#include <fmt/format.h>

namespace vorn {

std::string gf_versionToString(const VersionData& version) {
    return fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
}

}  // namespace vorn
