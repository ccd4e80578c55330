// libFuzzer target: arbitrary bytes as an airport park file of my_thirdparty,
// read by the park airport's reader, and as the learned file merged onto a
// small fixed park file; the stands read are then written back as a learned
// file. A missing altitude and a repeated stand id are user errors
// (UserErrorException), as they are for the program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "airports/apf_data.h"
#include "airports/park_file.h"
#include "airports/park_file_read.h"
#include "airports/park_file_sources.h"
#include "core/paths.h"
#include "core/user_error.h"
#include "fuzz_files.h"

using namespace vorn;

namespace {

const std::string kFixedPark =
    "<meta><info name=\"author\" value=\"a\"/><info name=\"version\" value=\"1\"/><info name=\"date\" value=\"d\"/>"
    "</meta><parameters><parameter name=\"publisher\" value=\"Fuzz Pub\"/><parameter name=\"altitude\" value=\"10\"/>"
    "</parameters><parkpositions>"
    "<parkpos id=\"A1\" latitude=\"47.25\" longitude=\"8.5\" radius=\"20\"><opt reg=\"R1\" day=\"1\" hh=\"3\"/></parkpos>"
    "<parkpos id=\"A2\" latitude=\"47.2503\" longitude=\"8.5\" radius=\"20\" cargo=\"true\"/>"
    "</parkpositions>";

void readAndWrite(const std::string& code, const std::filesystem::path& file) {
    std::vector<ParkStand> stands;
    ParkFileInfo info;
    QualityFactors quality;
    try {
        (void)gf_readApf(code, gf_pathToUtf8(file), info, quality, stands);
    } catch (const UserErrorException&) {
        return;
    }
    ApfData data;
    data.code = code;
    data.publisher = info.publisher;
    data.stands = std::move(stands);
    (void)gf_writeApf(data, airportsFolder / "fuzz_written.xml", kApfLearned);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::openLogOnce();
    const std::filesystem::path parkFile = myThirdpartyFolder / "FUZZ.xml";
    fuzz::writeInput(parkFile, data, size);
    readAndWrite("FUZZ", parkFile);

    const std::filesystem::path fixed = myThirdpartyFolder / "FIXD.xml";
    fuzz::writeInput(fixed, reinterpret_cast<const uint8_t*>(kFixedPark.data()), kFixedPark.size());
    // The learned file's folder (the work folder's own) holds only it and the
    // copies kept of it when it was not used: it is emptied for each input, so
    // that the copies earlier inputs left never take every name a copy may
    // have, and each input is read, merged or kept as its 0 copy, and saved.
    static const std::filesystem::path learned = lf_learnedFilePath(gf_pathToUtf8(fixed), "Fuzz Pub");
    std::error_code error;
    std::filesystem::remove_all(learned.parent_path(), error);
    fuzz::writeInput(learned, data, size);
    readAndWrite("FIXD", fixed);
    return 0;
}
