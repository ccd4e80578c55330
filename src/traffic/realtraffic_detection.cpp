#include "traffic/realtraffic_detection.h"

#include "core/paths.h"

namespace vorn {

std::atomic<bool> realTrafficDetected{true};

namespace {
constexpr const char* kRealTrafficJar = "RealTraffic.jar";
}  // namespace

bool gf_isRealTrafficInstalled(const std::filesystem::path& appData) {
    if (appData.empty()) return false;
    return std::filesystem::exists(appData / insideSystemsFolderName / kRealTrafficJar);
}

}  // namespace vorn
