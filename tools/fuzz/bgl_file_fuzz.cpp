// libFuzzer target: arbitrary bytes as a scenery (BGL) file, through the
// scan's pre-check and the task body with a hand-over that collects the
// airports. The seeds are written by tools/bgl_writer.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "airports/bgl_airports.h"
#include "airports/scan_messages.h"
#include "core/task_limit.h"
#include "fuzz_files.h"

using namespace vorn;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::openLogOnce();
    const fs::path path = "scenery/input.bgl";
    fuzz::writeInput(path, data, size);
    (void)lf_readBGLfile(path);
    std::vector<ApfData> airports;
    runningTasks = 1;
    // Not caught: the reader reports damage as scan messages, so an
    // exception is a finding.
    lf_processBGLfile(path, [&airports](ApfData& airport, const std::string&, uint32_t) {
        airports.push_back(airport);
    });
    gf_takeScanMessages();
    return 0;
}
