/*
 * Copies the sample airports list into a test program folder's input folder.
 */
#include "support/airports_sample.h"

#include <string>

#include "core/paths.h"
#include "support/files.h"

namespace vorn::test {

namespace fs = std::filesystem;

void layAirportsList(const fs::path& programDir) {
    // Read once per process and reused by every later call.
    static const std::string sample = readFile(sourcePath("tests/airports/data/airports_sample.xml"));
    fs::create_directories(programDir / inputFolder);
    writeFile(programDir / airportsListPath, sample);
}

}  // namespace vorn::test
