#pragma once
// The writing side of the encrypted data files, for the build tool that makes
// dbase.enc and AIG-regcodes.enc and for tests. The program only decrypts.
#include <istream>
#include <ostream>

#include "core/datafile_key.h"

namespace vorn {

// Encrypts all of in into out: the stream header, then chunks of 4096 plain
// bytes, the last one (possibly empty) tagged FINAL. Throws std::runtime_error
// on a failed read or write.
void gf_encryptStream(const DataFileKey& key, std::istream& in, std::ostream& out);

}  // namespace vorn
