#include "core/paths.h"

#include "core/product.h"

namespace vorn {

std::filesystem::path gf_dataFolder() {
    const std::filesystem::path appData = gf_getAppDataPath();
    return appData.empty() ? std::filesystem::path(kProgramIdW) : appData / kProgramIdW;
}

}  // namespace vorn
