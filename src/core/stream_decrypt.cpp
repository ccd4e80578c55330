#include "core/stream_decrypt.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>
#include <sodium.h>

#include "core/log.h"
#include "core/paths.h"
#include "core/remove_file.h"
#include "core/sodium_init.h"

namespace vorn {

namespace fs = std::filesystem;

static_assert(kStreamHeaderBytes == crypto_secretstream_xchacha20poly1305_HEADERBYTES);
static_assert(kCipherChunkBytes == kPlainChunkBytes + crypto_secretstream_xchacha20poly1305_ABYTES);
static_assert(kDataFileKeyBytes == crypto_secretstream_xchacha20poly1305_KEYBYTES);

void gf_decryptStream(const DataFileKey& key, std::istream& in, std::ostream* out) {
    gf_initSodium();
    unsigned char header[kStreamHeaderBytes] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (in.bad()) throw std::runtime_error("Could not read input file");
    if (static_cast<std::size_t>(in.gcount()) != sizeof header)
        throw std::runtime_error("Stream too short: the header is incomplete");

    crypto_secretstream_xchacha20poly1305_state state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state, header, key.data()) != 0)
        throw std::runtime_error("Invalid header or key");

    std::vector<unsigned char> cipher(kCipherChunkBytes, 0);
    std::vector<unsigned char> plain(kPlainChunkBytes, 0);
    for (;;) {
        in.read(reinterpret_cast<char*>(cipher.data()), static_cast<std::streamsize>(cipher.size()));
        if (in.bad()) throw std::runtime_error("Could not read input file");
        const auto count = static_cast<unsigned long long>(in.gcount());
        // Every chunk but the last fills a whole block, so the end of the input
        // before a FINAL chunk means the stream was cut off.
        if (count == 0) throw std::runtime_error("Stream truncated: it ends before its final chunk");

        unsigned long long plainLength = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, plain.data(), &plainLength, &tag, cipher.data(),
                                                       count, nullptr, 0) != 0)
            throw std::runtime_error("Decryption failed");
        if (out) {
            out->write(reinterpret_cast<const char*>(plain.data()), static_cast<std::streamsize>(plainLength));
            if (!*out) throw std::runtime_error("Could not write output file");
        }
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) break;
    }
}

namespace {

// Decrypts into outputPath; the streams are closed when it returns or throws.
void lf_secretStreamDecryptFile(const DataFileKey& key, const fs::path& inputPath, const fs::path& outputPath,
                                bool& outputOpened) {
    std::ifstream input(inputPath, std::ios::binary);
    if (!input) throw std::runtime_error("Could not open input file: " + gf_pathToUtf8(inputPath));
    std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
    if (!output) throw std::runtime_error("Could not open output file: " + gf_pathToUtf8(outputPath));
    outputOpened = true;
    gf_decryptStream(key, input, &output);
    output.close();
    if (output.fail()) throw std::runtime_error("Could not write output file: " + gf_pathToUtf8(outputPath));
}

void lf_logException(std::string_view function, const std::exception& e) noexcept {
    try {
        gf_logLine(fmt::format("{} exception: {}", function, e.what()));
    } catch (...) {
    }
}

}  // namespace

bool gf_streamDecrypt(const DataFileKey& key, const fs::path& inputPath, const fs::path& outputPath) {
    bool outputOpened = false;
    try {
        lf_secretStreamDecryptFile(key, inputPath, outputPath, outputOpened);
        return true;
    } catch (const std::exception& e) {
        lf_logException("gf_streamDecrypt", e);
    }
    // An output that could not be opened was never ours (it may be a folder).
    if (outputOpened) gf_removeFile(outputPath);
    return false;
}

bool gf_streamDecrypt(const fs::path& inputPath, const fs::path& outputPath) {
    return gf_streamDecrypt(gf_dataFileKey(), inputPath, outputPath);
}

bool gf_verifyDataFile(const DataFileKey& key, const fs::path& inputPath) {
    try {
        std::ifstream input(inputPath, std::ios::binary);
        if (!input) throw std::runtime_error("Could not open input file: " + gf_pathToUtf8(inputPath));
        gf_decryptStream(key, input, nullptr);
        return true;
    } catch (const std::exception& e) {
        lf_logException("gf_verifyDataFile", e);
        return false;
    }
}

bool gf_verifyDataFile(const fs::path& inputPath) { return gf_verifyDataFile(gf_dataFileKey(), inputPath); }

}  // namespace vorn
