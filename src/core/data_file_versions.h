#pragma once
// The start-up check of the encrypted data files against the download
// server's versions.json.

namespace vorn {

// Downloads versions.json and fetches every data file whose server version is
// newer than the local one, or that is missing. Network and server failures
// are logged and leave the local files in use.
void gf_checkDataFileVersions();

}  // namespace vorn
