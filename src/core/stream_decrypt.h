#pragma once
// Decryption of the encrypted data files: a libsodium secret stream
// (XChaCha20-Poly1305) of chunks of up to 4096 plain bytes, the last one
// tagged FINAL. The stream is complete only with its FINAL chunk.
#include <cstddef>
#include <filesystem>
#include <istream>
#include <ostream>

#include "core/datafile_key.h"

namespace vorn {

inline constexpr std::size_t kStreamHeaderBytes = 24;
inline constexpr std::size_t kPlainChunkBytes = 4096;
// A chunk on disk: its plain bytes plus the 17 bytes of tag and MAC.
inline constexpr std::size_t kCipherChunkBytes = kPlainChunkBytes + 17;

// Decrypts one whole stream from in, writing the plain bytes to out (when not
// null). Throws std::runtime_error with the reason: "Invalid header or key",
// "Decryption failed", a stream that ends before its FINAL chunk (also a header
// alone or a file shorter than the header), a failed read or write. Bytes after
// the FINAL chunk are not read.
void gf_decryptStream(const DataFileKey& key, std::istream& in, std::ostream* out);

// Decrypts the file inputPath into outputPath (created or truncated) with the
// build's key. On any failure logs "gf_streamDecrypt exception: {}", removes
// the output file and returns false; never throws.
bool gf_streamDecrypt(const std::filesystem::path& inputPath, const std::filesystem::path& outputPath);
// The same with a given key.
bool gf_streamDecrypt(const DataFileKey& key, const std::filesystem::path& inputPath,
                      const std::filesystem::path& outputPath);

// A decryption pass that writes nothing: true when inputPath is a complete and
// authentic stream under the build's key. A failure logs
// "gf_verifyDataFile exception: {}"; never throws.
bool gf_verifyDataFile(const std::filesystem::path& inputPath);
bool gf_verifyDataFile(const DataFileKey& key, const std::filesystem::path& inputPath);

}  // namespace vorn
