#include "support/dbase_sample.h"

#include <sstream>

#include "core/datafile_key.h"
#include "core/paths.h"
#include "core/stream_encrypt.h"
#include "support/files.h"

namespace vorn::test {

namespace fs = std::filesystem;

std::string dbaseSampleXml() { return readFile(sourcePath("tests/aircraft/data/dbase_sample.xml")); }

void writeEncryptedDbase(const fs::path& encPath, std::string_view xml) {
    std::istringstream plain{std::string(xml)};
    std::ostringstream encrypted;
    gf_encryptStream(gf_dataFileKey(), plain, encrypted);
    fs::create_directories(encPath.parent_path());
    writeFile(encPath, encrypted.str());
}

void layDatabase(const fs::path& programDir) {
    static const std::string sample = dbaseSampleXml();
    writeEncryptedDbase(programDir / dbaseEncPath, sample);
}

}  // namespace vorn::test
