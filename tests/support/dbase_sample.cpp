/*
 * Makes encrypted copies of the test aircraft database and loads them through the program's own
 * reader. The XML is encrypted in memory with the data-file key and then written below the given
 * folder.
 */
#include "support/dbase_sample.h"

#include <sstream>

#include "aircraft/aircraft_database.h"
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
    // The sample is read from the source tree once per process and reused for every program
    // folder.
    static const std::string sample = dbaseSampleXml();
    writeEncryptedDbase(programDir / dbaseEncPath, sample);
}

void readDatabase(const std::string& scratchName, std::string_view xml) {
    const fs::path dir = fs::current_path() / "scratch" / scratchName;
    fs::remove_all(dir);
    fs::create_directories(dir);
    writeEncryptedDbase(dir / dbaseEncPath, xml);
    // gf_readDbase runs with the scratch folder, where the file was just written, as its current
    // folder; the previous folder comes back at the end of the scope.
    ScopedCurrentFolder folder(dir);
    gf_readDbase();
}

void readSampleDatabase(const std::string& scratchName) { readDatabase(scratchName, dbaseSampleXml()); }

}  // namespace vorn::test
