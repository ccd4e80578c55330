// The livery tables built from a LiveriesScanned.xml of 50,000 liveries, as
// every start-up of the program does: the reading of the file alone, and the
// whole processing (reading, sorting, every table, the category counts).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "aircraft/liveries.h"
#include "aircraft/livery_tables.h"
#include "aircraft/scanned_liveries.h"
#include "bench.h"
#include "core/paths.h"

namespace fs = std::filesystem;
using namespace vorn;

namespace {

constexpr int kLiveries = 50000;
constexpr int kAirlines = 600;
constexpr int kTypes = 250;

// Every category gets models, so no switch is turned off and saved.
SizeCategory benchCategory(std::string_view type) {
    return static_cast<SizeCategory>(std::hash<std::string_view>{}(type) % 6);
}

// Liveries spread over airlines and types the way a large installation has
// them: a few big airlines with many types, long titles, some registrations.
void lf_writeGeneratedFile() {
    scannedLiveries.clear();
    for (int i = 0; i < kLiveries; ++i) {
        const int64_t airline = (int64_t{i} * 7919) % kAirlines;
        const int64_t type = (int64_t{i} * 104729 + airline) % kTypes;
        LiveryData livery;
        livery.airl = fmt::format("A{:02}", airline % 100) + (airline >= 100 ? std::string(1, 'A' + airline / 100) : "");
        livery.type = fmt::format("T{:03}", type);
        livery.title = fmt::format("AIG {} {} Boeing-Airbus-Embraer livery number {} (FSLTL_{})", livery.airl,
                                   livery.type, i, i % 97);
        if (i % 3 == 0) livery.atcid = fmt::format("PH-{:05}", i);
        livery.cargo = i % 11 == 0;
        scannedLiveries.push_back(std::move(livery));
    }
    gf_sortLiveries(scannedLiveries);
    gf_writeScannedLiveries();
    scannedLiveries.clear();
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / "corvane_livery_tables_bench";
    fs::remove_all(folder);
    fs::create_directories(folder / "output");
    fs::current_path(folder);
    gf_setTypeCategoryFunction(benchCategory);
    lf_writeGeneratedFile();
    std::printf("%d liveries, %ju bytes of LiveriesScanned.xml\n", kLiveries,
                static_cast<uintmax_t>(fs::file_size(liveriesScannedPath)));

    bench::report("read LiveriesScanned.xml (50,000 liveries)", bench::measure([](long) {
                      gf_readScannedLiveries();
                      bench::keep(scannedLiveries.size());
                  }, 1));
    bench::report("build all livery tables (50,000 liveries)", bench::measure([](long) {
                      gf_clearLiveryTables();
                      gf_processScannedLiveries();
                      bench::keep(paxModelTitles.size());
                  }, 1));
    std::printf("%zu airlines, %zu pax models, %zu cargo models\n", airlineModelLiveries.size(),
                paxModelTitles.size(), cargoModelTitles.size());
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(folder);
    return 0;
}
