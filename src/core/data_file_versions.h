#pragma once
// The start-up check of the encrypted data files against the download
// server's versions.json.
#include <filesystem>

#include "core/datafile_key.h"

namespace vorn {

// Downloads versions.json into the current folder and fetches every data file
// (input\AIG-regcodes.enc, input\dbase.enc) whose server version is newer than
// the one its setting (AIG_VERSION, DBASE_VERSION) records, or that is
// missing. A fetched file replaces the local copy, and its version is saved,
// only after it decrypts with the key. Network and server failures and an
// unreadable versions.json are logged and leave the local files in use; only
// a failed status query of a data file throws.
void gf_checkDataFileVersions();
// The same below folder (instead of the current folder) and with key.
void gf_checkDataFileVersions(const std::filesystem::path& folder, const DataFileKey& key);

}  // namespace vorn
