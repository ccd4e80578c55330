#include "core/stream_encrypt.h"

#include <stdexcept>
#include <vector>

#include <sodium.h>

#include "core/sodium_init.h"
#include "core/stream_decrypt.h"

namespace vorn {

namespace {

// Reads up to size bytes; fewer only at the end of the input.
std::size_t lf_readBlock(std::istream& in, std::vector<unsigned char>& block) {
    in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
    if (in.bad()) throw std::runtime_error("Could not read input file");
    return static_cast<std::size_t>(in.gcount());
}

void lf_write(std::ostream& out, const unsigned char* bytes, std::size_t size) {
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("Could not write output file");
}

}  // namespace

void gf_encryptStream(const DataFileKey& key, std::istream& in, std::ostream& out) {
    gf_initSodium();
    crypto_secretstream_xchacha20poly1305_state state;
    unsigned char header[kStreamHeaderBytes];
    crypto_secretstream_xchacha20poly1305_init_push(&state, header, key.data());
    lf_write(out, header, sizeof header);

    // One block of look-ahead tells whether the current block is the last.
    std::vector<unsigned char> current(kPlainChunkBytes), next(kPlainChunkBytes);
    std::vector<unsigned char> cipher(kCipherChunkBytes);
    std::size_t currentSize = lf_readBlock(in, current);
    for (;;) {
        const std::size_t nextSize = currentSize == kPlainChunkBytes ? lf_readBlock(in, next) : 0;
        const bool last = nextSize == 0;
        unsigned long long cipherSize = 0;
        crypto_secretstream_xchacha20poly1305_push(
            &state, cipher.data(), &cipherSize, current.data(), currentSize, nullptr, 0,
            last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        lf_write(out, cipher.data(), static_cast<std::size_t>(cipherSize));
        if (last) break;
        std::swap(current, next);
        currentSize = nextSize;
    }
    out.flush();
    if (!out) throw std::runtime_error("Could not write output file");
}

}  // namespace vorn
