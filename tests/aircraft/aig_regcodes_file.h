#pragma once
// Test input: an AIG regcode file encrypted as the program receives it.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/datafile_key.h"
#include "core/paths.h"
#include "core/stream_encrypt.h"

namespace vorn::test {

// Writes the XML as input\AIG-regcodes.enc with the build's key.
inline void writeAigRegcodes(std::string_view xml) {
    std::filesystem::create_directories(inputFolder);
    std::istringstream in{std::string(xml)};
    std::ofstream out(regcodesEncPath, std::ios::binary);
    gf_encryptStream(gf_dataFileKey(), in, out);
}

}  // namespace vorn::test
