// libFuzzer target: arbitrary bytes as a user's registration-code text file
// (input\my_regcodes) and as the AIG regcode XML (input\AIG-regcodes.xml),
// through the readers of the regcode tables and of the don't-use titles.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "aircraft/livery_tables.h"
#include "aircraft/regcode_files.h"
#include "core/paths.h"
#include "fuzz_files.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::openLogOnce();
    fuzz::writeInput(myRegcodesFolder / "fuzz.txt", data, size);
    fuzz::writeInput(regcodesXmlPath, data, size);
    std::vector<RegcodeEntry> entries;
    (void)gf_readRegcodeFiles(myRegcodesFolder, entries);
    entries.clear();
    (void)gf_readAigRegcodesXml(entries);
    lf_readDontUseTitlesXml();
    lf_readDontUseTitlesFolder();
    dontUseTitles.clear();
    return 0;
}
