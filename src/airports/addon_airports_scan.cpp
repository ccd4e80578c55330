#include "airports/addon_airports_scan.h"

#include <mutex>

#include "core/paths.h"

namespace vorn {

namespace {
std::mutex stockPathMutex;
std::filesystem::path stockAirportsPath;
}  // namespace

// Until the scenery scan exists no add-on airport is found.
void gf_scanAddonAirports() {}

void gf_setStockAirportsPath(const std::filesystem::path& path) {
    std::lock_guard lock(stockPathMutex);
    stockAirportsPath = path;
}

std::filesystem::path gf_stockAirportsPath() {
    std::lock_guard lock(stockPathMutex);
    return stockAirportsPath;
}

bool gf_containsStockAirportsPath(std::string_view path) {
    const std::string stock = gf_pathToUtf8(gf_stockAirportsPath());
    return !stock.empty() && path.find(stock) != std::string_view::npos;
}

}  // namespace vorn
