#pragma once
// The aircraft database for the benchmarks whose input only parses for real
// when the program knows its types and airlines: a plain database XML is
// encrypted into input\dbase.enc of a work folder, which becomes the current
// folder, and read by the program's own loader as the start-up does.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "aircraft/aircraft_database.h"
#include "core/datafile_key.h"
#include "core/paths.h"
#include "core/stream_encrypt.h"

namespace bench {

inline void loadDatabase(const std::filesystem::path& work, const std::filesystem::path& xml) {
    std::ifstream in(xml, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::filesystem::create_directories(work / vorn::inputFolder);
    {
        std::istringstream plain(text.str());
        std::ofstream encrypted(work / vorn::dbaseEncPath, std::ios::binary);
        vorn::gf_encryptStream(vorn::gf_dataFileKey(), plain, encrypted);
    }
    std::filesystem::current_path(work);
    vorn::gf_readDbase();
}

}  // namespace bench
