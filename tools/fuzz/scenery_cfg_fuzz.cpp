// libFuzzer target: arbitrary bytes as the simulator's scenery lists of the
// automatic airport scan, scenery.cfg and scenery_add-ons.xml, through their
// file-level readers.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "airports/scenery_lists.h"
#include "fuzz_files.h"

using namespace vorn;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::openLogOnce();
    const fs::path folder = "lists";
    fuzz::writeInput(folder / "scenery.cfg", data, size);
    fuzz::writeInput(folder / "scenery_add-ons.xml", data, size);
    SceneryFolderList folders;
    lf_readSceneryCfgFile(folder / "scenery.cfg", "C:\\Prepar3D v5", folders);
    lf_readSceneryAddOnsXmlFile(folder / "scenery_add-ons.xml", folders);
    return 0;
}
