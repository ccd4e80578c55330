// datafile_crypt: makes and checks the encrypted data files (dbase.enc,
// AIG-regcodes.enc) from their XML with the program's own stream code.
//
//   datafile_crypt encrypt KEYFILE PLAIN ENCRYPTED
//   datafile_crypt decrypt KEYFILE ENCRYPTED PLAIN
//   datafile_crypt verify  KEYFILE ENCRYPTED
//
// KEYFILE holds the 32-byte key as 64 hex digits (blanks and line ends are
// ignored). Outputs are written to a temporary file and replace the target
// only when complete. Exit code 0 on success, 1 on failure, 2 on bad usage.
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sodium.h>

#include "core/datafile_key.h"
#include "core/file_replace.h"
#include "core/paths.h"
#include "core/remove_file.h"
#include "core/stream_decrypt.h"
#include "core/stream_encrypt.h"

namespace {

namespace fs = std::filesystem;
using namespace vorn;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

DataFileKey readKeyFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the key file " + gf_pathToUtf8(path));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DataFileKey key{};
    size_t length = 0;
    const char* end = nullptr;
    const bool parsed = sodium_hex2bin(key.data(), key.size(), text.data(), text.size(), " \t\r\n", &length, &end) == 0;
    const std::string_view rest = parsed ? std::string_view(text).substr(end - text.data()) : std::string_view();
    if (!parsed || length != key.size() || rest.find_first_not_of(" \t\r\n") != std::string_view::npos)
        throw std::runtime_error("the key file " + gf_pathToUtf8(path) + " must hold exactly 64 hex digits");
    return key;
}

std::ifstream openInput(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + gf_pathToUtf8(path));
    return in;
}

// Writes through a temporary file beside target that replaces it only when complete.
void writeReplacing(const fs::path& target, const std::function<void(std::ostream&)>& produce) {
    const fs::path temp = gf_tempPathBeside(target);
    try {
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out) throw std::runtime_error("cannot write " + gf_pathToUtf8(target));
            produce(out);
            out.close();
            if (out.fail()) throw std::runtime_error("cannot write " + gf_pathToUtf8(target));
        }
        gf_replaceFile(temp, target);
    } catch (...) {
        gf_removeFile(temp);
        throw;
    }
}

int usage() {
    std::fputs("usage: datafile_crypt encrypt KEYFILE PLAIN ENCRYPTED\n"
               "       datafile_crypt decrypt KEYFILE ENCRYPTED PLAIN\n"
               "       datafile_crypt verify  KEYFILE ENCRYPTED\n",
               stderr);
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    const std::string_view command = argv[1];
    const bool verify = command == "verify";
    if (!verify && command != "encrypt" && command != "decrypt") return usage();
    if (argc != (verify ? 4 : 5)) return usage();
    try {
        const DataFileKey key = readKeyFile(argv[2]);
        std::ifstream in = openInput(argv[3]);
        if (verify) {
            gf_decryptStream(key, in, nullptr);
            std::printf("%s: complete and authentic\n", argv[3]);
        } else if (command == "encrypt") {
            writeReplacing(argv[4], [&](std::ostream& out) { gf_encryptStream(key, in, out); });
        } else {
            writeReplacing(argv[4], [&](std::ostream& out) { gf_decryptStream(key, in, &out); });
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "datafile_crypt %s: %s\n", argv[1], e.what());
        return kExitFailure;
    }
}
