#pragma once
// The aircraft and airline database: types, size categories, airlines,
// registration prefixes and codes, decrypted from input\dbase.enc.

namespace vorn {

// Decrypts, loads and fills the database tables; throws UserErrorException
// when the database cannot be read. The start-up calls it once per process.
void gf_readDbase();

}  // namespace vorn
