// libFuzzer target: arbitrary bytes as an aircraft.cfg, through the liveries
// scan's task bodies (charset detection and decoding, the [fltsim.N] sections
// and their keys, the checks of the named folders and air files): the
// ordinary parser and the IVAO model set's. The test database is read first,
// so that sections naming its types and airlines become liveries.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>

#include "aircraft/fltsim_section.h"
#include "aircraft/ivao_sections.h"
#include "aircraft/scan_reports.h"
#include "core/task_limit.h"
#include "fuzz_files.h"

using namespace vorn;
namespace fs = std::filesystem;

namespace {

// The folders and air files that the seeds' sections name.
void layNamedFiles(const fs::path& folder) {
    for (const char* name : {"model", "texture", "texture.1"}) fs::create_directories(folder / name);
    for (const char* air : {"Boeing737.air", "A320.air"}) std::ofstream(folder / air) << "air";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz::loadTestDatabase();
        layNamedFiles("aircraft");
        layNamedFiles("ivao");
        return true;
    }();
    (void)ready;
    // The IVAO parser takes its type from a Windows path text
    // "...\IVAO_MTL\IVAO_<type>\aircraft.cfg", here one file name.
    const fs::path ordinary = fs::path("aircraft") / "aircraft.cfg";
    const fs::path ivao = fs::path("ivao") / "x\\IVAO_MTL\\IVAO_B738\\aircraft.cfg";
    fuzz::writeInput(ordinary, data, size);
    fuzz::writeInput(ivao, data, size);
    // Each task body gives its slot back.
    runningTasks = 1;
    (void)lf_searchLiveriesinFile(1, ordinary);
    runningTasks = 1;
    try {
        (void)lf_searchIvaoLiveriesinFile(1, ivao);
    } catch (const std::exception&) {
        // The IVAO body passes its failures to the scan, which logs them.
    }
    gf_clearScanTaskLists();
    return 0;
}
