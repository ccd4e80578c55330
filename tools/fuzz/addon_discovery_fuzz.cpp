// libFuzzer target: arbitrary bytes as the simulator's add-on lists of the
// automatic liveries scan: add-ons.cfg (whose packages' add-on.xml files are
// read in turn), an add-on.xml and simobjects.cfg.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>

#include "aircraft/addon_discovery.h"
#include "fuzz_files.h"

using namespace vorn;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::openLogOnce();
    const fs::path folder = "addons";
    for (const char* name : {"add-ons.cfg", "add-on.xml", "simobjects.cfg"})
        fuzz::writeInput(folder / name, data, size);
    LiveryFolderList folders;
    try {
        lf_readAddOnsCfgFile(folder / "add-ons.cfg", folders);
    } catch (const std::exception&) {
        // A package path whose status cannot be asked ends the reading of
        // add-ons.cfg; the automatic scan's caller logs it and goes on.
    }
    lf_readAddOnXml(folder / "add-on.xml", folders);
    try {
        lf_readSimobjectsCfgFile(folder / "simobjects.cfg", folders);
    } catch (const fs::filesystem_error&) {
        // A failed status query is thrown to the scan, which reports it.
    }
    return 0;
}
