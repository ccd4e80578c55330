// libFuzzer target: arbitrary bytes as output\LiveriesScanned.xml, through
// the reader every start-up runs to build the livery tables. A file it cannot
// use is a user error (UserErrorException), as it is for the program.
#include <cstddef>
#include <cstdint>

#include "aircraft/scanned_liveries.h"
#include "core/paths.h"
#include "core/user_error.h"
#include "fuzz_files.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::openLogOnce();
    fuzz::writeInput(liveriesScannedPath, data, size);
    try {
        gf_readScannedLiveries();
    } catch (const UserErrorException&) {
    }
    scannedLiveries.clear();
    return 0;
}
