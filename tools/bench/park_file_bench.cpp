// The park airport's file: the read of a park file with the merge of its
// learned file, and the save of what was learned, for a generated airport of
// 500 stands with 30 options a stand spread over every weekday. The floor is
// a plain XML load of the same two files.
//   bench_park_file
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "airports/apf_data.h"
#include "airports/learned_park_save.h"
#include "airports/park_file.h"
#include "airports/park_file_read.h"
#include "airports/park_file_sources.h"
#include "bench.h"
#include "core/paths.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn;

// Writes a generated airport of 500 stands, 30 options each, as both a park file and its learned
// file, then times three things: a plain pugixml load of the two files, gf_readApf reading and
// merging them into stands, and gf_saveApf saving what was read. The read must run before the
// save, since the save works on the stands the last read left. Each figure is the median per op,
// and the final line divides the read and the save by the floor.
constexpr int kStands = 500;
constexpr int kOptionsPerStand = 30;
constexpr const char* kCode = "BNCH";
constexpr const char* kPublisher = "Bench Scenery";

// Option keys join the stand and option numbers, so stand 7 option 12 is "HB00712". Weekday 1 + k
// % 7 runs from 1 to 7, and since k stays below 30 the slot mask is four adjacent bits shifted by
// 0 to 29. Odd k gives real options and even k soft ones.
std::vector<ParkStand> generatedStands() {
    std::vector<ParkStand> stands;
    for (int i = 0; i < kStands; ++i) {
        std::vector<StandOption> options;
        for (int k = 0; k < kOptionsPerStand; ++k) {
            StandOption o;
            o.key = fmt::format("HB{:03}{:02}", i, k);
            o.airline = "SWR";
            o.type = "A320";
            o.callsign = fmt::format("SWR{}", k);
            o.weekday = static_cast<uint32_t>(1 + k % 7);
            o.slots = uint64_t{0xF} << (k % 40);
            o.optionId = static_cast<uint32_t>(k + 1);
            o.kind = k % 2 ? kRealOption : kSoftOption;
            options.push_back(o);
        }
        // Stands sit in a grid of 25 per row. Stand 60 is row 2, column 10, at 47.0008, 8.006.
        stands.push_back(gf_parkPosition(fmt::format("S{}", i), std::move(options),
                                         {47.0 + 0.0004 * (i / 25), 8.0 + 0.0006 * (i % 25)}, 1.0, 20.0, 1, 1, 1));
    }
    return stands;
}

}  // namespace

int main() {
    const fs::path work = fs::path(CORVANE_BENCH_WORK_DIR) / "park_file";
    fs::create_directories(work);
    // The working directory is set first so the relative third-party folder and the files below
    // are created under the work folder.
    fs::current_path(work);
    fs::create_directories(myThirdpartyFolder);

    ApfData data;
    data.code = kCode;
    data.airportName = "Bench Field";
    data.publisher = kPublisher;
    data.altitude = 1000;
    data.stands = generatedStands();
    const fs::path parkFile = myThirdpartyFolder / (std::string(kCode) + ".xml");
    const std::string name = gf_pathToUtf8(parkFile);
    // The learned file's place is derived from the park file's name and the publisher, and its
    // folder may not exist yet.
    const fs::path learned = lf_learnedFilePath(name, kPublisher);
    fs::create_directories(learned.parent_path());
    parkFileHandmade = false;
    // The same data is written twice, once as a generated park file and once as a learned one; if
    // either write fails the run ends with 1 before anything is timed.
    if (!gf_writeApf(data, parkFile, kApfGenerated) || !gf_writeApf(data, learned, kApfLearned)) {
        std::fprintf(stderr, "could not write the park files\n");
        return 1;
    }

    const bench::Figure floor = bench::measure([&](long n) {
        for (long i = 0; i < n; ++i) {
            pugi::xml_document a, b;
            bench::keep(a.load_file(parkFile.c_str()));
            bench::keep(b.load_file(learned.c_str()));
        }
    }, 1);
    std::vector<ParkStand> stands;
    const bench::Figure read = bench::measure([&](long n) {
        for (long i = 0; i < n; ++i) {
            // Clearing first keeps each read from adding to the stands of the round before.
            stands.clear();
            bench::keep(gf_readApf(kCode, name, parkFileInfo, parkQuality, stands));
        }
    }, 1);
    const bench::Figure save = bench::measure([&](long n) {
        // This saves the stands the last read left behind.
        for (long i = 0; i < n; ++i) bench::keep(gf_saveApf(kCode, stands));
    }, 1);
    std::printf("%zu stands, %zu options on the first\n", stands.size(), stands.empty() ? 0 : stands[0].options.size());
    bench::report("floor: XML load of park and learned file", floor);
    bench::report("read with the learned merge", read);
    bench::report("save of the learned file", save);
    std::printf("read / floor: %.2f, save / floor: %.2f\n", read.medianNsPerOp / floor.medianNsPerOp,
                save.medianNsPerOp / floor.medianNsPerOp);
    return 0;
}
