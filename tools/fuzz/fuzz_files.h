#pragma once
// What the file-reading fuzz targets share: the input bytes written to the
// file the product reads (its readers take paths), and the test aircraft
// database read once, so that aircraft.cfg sections get past the type and
// airline checks. Every target runs in its own work folder (the current
// folder), which is the program folder of its relative paths.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "aircraft/aircraft_database.h"
#include "core/datafile_key.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/stream_encrypt.h"

namespace fuzz {

// Replaces the file with the bytes (its folders made as needed).
inline void writeInput(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Opens Log.txt in the work folder, once per process.
inline void openLogOnce() {
    static const bool opened = [] {
        vorn::gf_openLog();
        return true;
    }();
    (void)opened;
}

// Opens the log and reads the test database (tests/aircraft/data/dbase_sample.xml)
// through the program's own loader, once per process.
inline void loadTestDatabase() {
    openLogOnce();
    static const bool loaded = [] {
        std::ifstream in(std::filesystem::path(CORVANE_SOURCE_DIR) / "tests/aircraft/data/dbase_sample.xml",
                         std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::filesystem::create_directories(vorn::inputFolder);
        {
            std::istringstream plain(text.str());
            std::ofstream encrypted(vorn::dbaseEncPath, std::ios::binary);
            vorn::gf_encryptStream(vorn::gf_dataFileKey(), plain, encrypted);
        }
        return vorn::gf_readDbase();
    }();
    (void)loaded;
}

}  // namespace fuzz
