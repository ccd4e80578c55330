#pragma once
// Where the stands of an add-on airport come from: a link file that names a
// park file of the program's archive for the scenery's publisher, a park file
// generated from the stands of the scenery file, or both. Link files and
// generated park files go to my_ORBX (ORBX scenery) or my_thirdparty (any
// other publisher); a code the user keeps a file of there is never written.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "airports/apf_data.h"

namespace vorn {

// Set when the scan wrote a link file or a generated park file; the scan
// reports success with it and never clears it.
extern std::atomic<bool> airportFilesChanged;

inline constexpr std::string_view kSimaddonPublisher = "simaddon";
inline constexpr std::string_view kUnknownPublisher = "unknown";

// The publisher of a scenery file by its path: "simaddon" for ORBX (any letter
// case), else the first name of the first publisher one of whose non-empty
// names the path contains (ignoring ASCII case), else "unknown".
std::string gf_publisherFromFileName(std::string_view path);

// The link folder of a publisher.
const std::filesystem::path& lf_linkFolderOf(std::string_view publisher);

// Sets the airport's bglPath and publisher and writes its link file when the
// archive holds a park file of it; archivedCount gets that file's stand count
// (0 when unknown). True only when the link file was written. One task at a
// time (a process-wide mutex).
bool lf_linkArchivedApf(ApfData& airport, int32_t& archivedCount, const std::string& bglPath);

// "archive/simaddon/<code>.xml" when the code is an ORBX airport of the database.
std::optional<std::string> lf_findSimaddonArchive(std::string_view code);
// "archive/thirdparty/<publisher, blanks as %20>/<code>.xml" when the
// publisher's archive list holds the code; its stand count goes to archivedCount.
std::optional<std::string> lf_findThirdpartyArchive(std::string_view publisher, const ApfData& airport,
                                                    int32_t& archivedCount);

// Writes the generated park file of the airport into its publisher's link
// folder (stands sorted by name); nextHelipadNumber - 1 of its stands are
// helipads. True when the file was written.
bool lf_generateApf(ApfData& airport, uint32_t nextHelipadNumber);

// What the scan does with each airport of a scenery file (the BGL reader's
// hand-over): link, and generate unless a link covers all its stands.
void gf_linkOrGenerateAirport(ApfData& airport, const std::string& bglPath, uint32_t nextHelipadNumber);

}  // namespace vorn
