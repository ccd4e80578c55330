/*
 * Decides, for each airport the BGL reader hands over, whether to write a link file that names an
 * archived park file, a generated park file, or both, into the publisher's link folder. The
 * publisher comes from the scenery path. ORBX paths are checked against the simaddon database, and
 * other paths against the third-party lists, whose match also gives the archived stand count.
 * Linking runs under a process-wide mutex. Each write is wrapped in a ScanWriteGuard, announced
 * with gf_beginScanWrite and recorded with gf_noteScanWritten. Every success sets
 * airportFilesChanged. An existing user file for the code stops all writing for it.
 */
#include "airports/archive_links.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "aircraft/aircraft_database.h"
#include "airports/park_file.h"
#include "airports/publisher_match.h"
#include "airports/scan_messages.h"
#include "airports/scan_written.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/xml_document.h"

namespace vorn {

namespace fs = std::filesystem;

std::atomic<bool> airportFilesChanged{false};

namespace {

// This mark is tested before the publisher lists, so a path containing ORBX is simaddon even when
// it also holds another publisher's name.
constexpr std::string_view kOrbxMark = "ORBX";
// A link file is its one line and this line end.
constexpr std::string_view kLinkLineEnd = "\r\n";

// The archive link step: the database lists and the link files, one task at a time.
std::mutex archiveLinkMutex;

// Only blanks are replaced: "A B" becomes "A%20B". Every other byte is copied unchanged.
std::string lf_blanksEscaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == ' ')
            escaped += "%20";
        else
            escaped += c;
    }
    return escaped;
}

// Creates the folder when missing; concurrent tasks may race to create it.
void lf_ensureFolder(const fs::path& folder) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    // Using the error_code overload, a not_found status is not an error. Any other failure to stat
    // the folder is thrown as the "exists" error.
    if (error && status.type() != fs::file_type::not_found) throw fs::filesystem_error("exists", folder, error);
    if (status.type() != fs::file_type::not_found) return;
    // create_directory returns false when the folder already exists. If another task created it
    // between the status check and this call, is_directory is true and nothing is thrown.
    if (!fs::create_directory(folder, error) && error && !fs::is_directory(folder))
        throw fs::filesystem_error("create_directory", folder, error);
}

// Writes the link file's bytes crash-safe; false when they could not be written.
bool lf_writeLinkFile(const fs::path& link, std::string_view bytes) {
    // Any exception from the atomic write becomes false, so the caller reports it as a scan
    // message instead of ending the task.
    try {
        gf_writeFileAtomic(link, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::string gf_publisherFromFileName(std::string_view path) {
    if (gf_containsNoCase(path, kOrbxMark)) {
        gf_addScanMessage(fmt::format("from filename => publisher {}", kSimaddonPublisher));
        return std::string(kSimaddonPublisher);
    }
    for (const std::vector<std::string>& names : publisherNames)
        for (const std::string& name : names)
            if (!name.empty() && gf_containsNoCase(path, name)) return names.front();
    return std::string(kUnknownPublisher);
}

const fs::path& lf_linkFolderOf(std::string_view publisher) {
    return publisher == kSimaddonPublisher ? myOrbxFolder : myThirdpartyFolder;
}

std::optional<std::string> lf_findSimaddonArchive(std::string_view code) {
    if (simAddonAirports.contains(code)) return fmt::format("archive/{}/{}.xml", kSimaddonPublisher, code);
    gf_addScanMessage(fmt::format("{} does not exist as simaddon", code));
    return std::nullopt;
}

std::optional<std::string> lf_findThirdpartyArchive(std::string_view publisher, const ApfData& airport,
                                                    int32_t& archivedCount) {
    // The archive path is built up front but returned only when one of the publisher's entries
    // matches the code.
    const std::string archive = fmt::format("archive/thirdparty/{}/{}.xml", lf_blanksEscaped(publisher), airport.code);
    for (const ThirdPartyRecord& entry : thirdPartyAirports) {
        if (entry.publisher != publisher) continue;
        for (const std::string& text : entry.airports)
            if (lf_matchIdentWithCount(publisher, airport.code, archivedCount, text)) return archive;
    }
    gf_addScanMessage(fmt::format("thirdparty {} {} does not exist", publisher, airport.code));
    return std::nullopt;
}

bool lf_linkArchivedApf(ApfData& airport, int32_t& archivedCount, const std::string& bglPath) {
    std::lock_guard lock(archiveLinkMutex);
    // Reset first, so an unknown publisher or a missing archive leaves a count of 0 for the stand
    // comparison that follows.
    archivedCount = 0;
    airport.bglPath = bglPath;
    // bglPath and publisher are set before any early return, because gf_linkOrGenerateAirport and
    // lf_generateApf choose the link folder from the publisher.
    airport.publisher = gf_publisherFromFileName(bglPath);
    if (airport.publisher == kUnknownPublisher) return false;
    const bool orbx = airport.publisher == kSimaddonPublisher;
    const std::optional<std::string> archive = orbx ? lf_findSimaddonArchive(airport.code)
                                                    : lf_findThirdpartyArchive(airport.publisher, airport, archivedCount);
    if (!archive) return false;
    const fs::path& folder = lf_linkFolderOf(airport.publisher);
    if (gf_isUsersCode(folder, airport.code)) return false;
    lf_ensureFolder(folder);
    const fs::path link = folder / gf_pathFromUtf8(airport.code + ".txt");
    // The link file is one line: the archive path followed by CRLF, for example
    // "archive/simaddon/<code>.xml\r\n".
    const std::string linkText = *archive + std::string(kLinkLineEnd);
    const ScanWriteGuard guard(link);
    // The guard is taken before the intended bytes are recorded. If that record cannot be written,
    // the link file is never touched.
    if (!gf_beginScanWrite(link, linkText)) {
        gf_addScanMessage(fmt::format("{}Writing link file {} not started: the record of the scan's files cannot "
                                      "be written",
                                      kMarkedPrefix, gf_pathToUtf8(link)));
        return false;
    }
    if (!lf_writeLinkFile(link, linkText)) {
        gf_addScanMessage(fmt::format("{}Writing link file {} did not succeed", kMarkedPrefix, gf_pathToUtf8(link)));
        return false;
    }
    // Noted only after the bytes are on disk, so a failed write is never recorded as written.
    gf_noteScanWritten(link);
    if (orbx)
        gf_addScanMessage(fmt::format("{} airport {} linked to {}", kSimaddonPublisher, airport.code, *archive));
    else
        gf_addScanMessage(fmt::format("thirdparty airport {} linked to {}", airport.code, *archive));
    airportFilesChanged.store(true);
    return true;
}

bool lf_generateApf(ApfData& airport, uint32_t nextHelipadNumber) {
    if (airport.stands.empty()) return false;
    const fs::path& folder = lf_linkFolderOf(airport.publisher);
    if (gf_isUsersCode(folder, airport.code)) return false;
    // Helipad numbers start at 1 and grow by one per helipad, so the next number minus 1 is the
    // helipad count. For example, 4 gives 3 helipads. The zero check prevents an unsigned wrap.
    const int32_t helipads = nextHelipadNumber > 0 ? static_cast<int32_t>(nextHelipadNumber - 1) : 0;
    const std::string helipadText =
        helipads >= 1 ? fmt::format(", of which {} helipad{}", helipads, gf_pluralSuffixInt(helipads)) : "";
    const std::string name = airport.code + ".xml";
    gf_addScanMessage(fmt::format("Generated {}: {} position{}{}", name, airport.stands.size(),
                                  gf_pluralSuffix(airport.stands.size()), helipadText));
    const fs::path path = folder / gf_pathFromUtf8(name);
    // The sort is stable, so stands with equal names keep their order from the scenery file.
    std::stable_sort(airport.stands.begin(), airport.stands.end(),
                     [](const ParkStand& a, const ParkStand& b) { return a.name < b.name; });
    lf_ensureFolder(folder);
    const std::optional<std::string> bytes = gf_apfBytes(airport, kApfGenerated);
    // Another task may write the file too (another scenery file of the airport): one after the other.
    const ScanWriteGuard guard(path);
    // If no bytes could be built, this step is skipped and the failure is reported below.
    if (bytes && !gf_beginScanWrite(path, *bytes)) {
        gf_addScanMessage(fmt::format("{}Generating {} not started: the record of the scan's files cannot be written",
                                      kMarkedPrefix, gf_pathToUtf8(path)));
        return false;
    }
    if (!bytes || !gf_saveXmlBytes(*bytes, path)) {
        gf_addScanMessage(fmt::format("{}Generating {} did not succeed", kMarkedPrefix, gf_pathToUtf8(path)));
        return false;
    }
    gf_noteScanWritten(path);
    airportFilesChanged.store(true);
    return true;
}

void gf_linkOrGenerateAirport(ApfData& airport, const std::string& bglPath, uint32_t nextHelipadNumber) {
    int32_t archived = 0;
    // Linking runs first because it sets the publisher, and the publisher picks the folder tested
    // on the next lines.
    const bool linked = lf_linkArchivedApf(airport, archived, bglPath);
    const fs::path& folder = lf_linkFolderOf(airport.publisher);
    if (gf_isUsersCode(folder, airport.code)) {
        gf_addScanMessage(fmt::format("{}{} has a file of the user in {}: the scan writes no file of it there",
                                      kMarkedPrefix, airport.code, gf_pathToUtf8(folder)));
        return;
    }
    const size_t stands = airport.stands.size();
    // max(archived, 0) stops a negative count from turning huge in the size_t cast. With 40 stands
    // against 35 archived, a third-party airport is generated as well as linked. Simaddon airports
    // never trigger on count.
    const bool moreThanArchived = stands > static_cast<size_t>(std::max(archived, 0)) &&
                                  airport.publisher != kSimaddonPublisher;
    if (moreThanArchived)
        gf_addScanMessage(
            fmt::format("{}{} has {} parkpos while archived one has {}", kMarkedPrefix, airport.code, stands, archived));
    // A park file is generated when no link was written, or when the scenery file has more stands
    // than the archived file.
    if (!linked || moreThanArchived) lf_generateApf(airport, nextHelipadNumber);
}

}  // namespace vorn
