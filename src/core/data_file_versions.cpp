#include "core/data_file_versions.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/download.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/stream_decrypt.h"
#include "core/version.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kVersionsFileName = "versions.json";

// One row of versions.json: its key, the data file and the setting that
// records the version of the local copy.
struct DataFileEntry {
    std::string_view key;
    const fs::path& file;
    StringParameter& version;
};

// One member of a version entry; a missing member, a non-integer or a value
// outside 32 bits is an error of the entry.
int32_t lf_versionMember(const nlohmann::json& entry, const char* name) {
    const auto member = entry.find(name);
    if (member == entry.end()) throw std::runtime_error(fmt::format("member \"{}\" is missing", name));
    if (!member->is_number_integer()) throw std::runtime_error(fmt::format("member \"{}\" is not a whole number", name));
    const bool fits = member->is_number_unsigned()
                          ? member->get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                          : member->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                member->get<int64_t>() <= std::numeric_limits<int32_t>::max();
    if (!fits) throw std::runtime_error(fmt::format("member \"{}\" is out of range", name));
    const int64_t value = member->get<int64_t>();
    return static_cast<int32_t>(value);
}

VersionData lf_remoteVersion(const nlohmann::json& entry) {
    if (!entry.is_object()) throw std::runtime_error("the entry is not an object");
    return {lf_versionMember(entry, "major"), lf_versionMember(entry, "minor"), lf_versionMember(entry, "patch")};
}

std::optional<nlohmann::json> lf_readVersionsFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        gf_logMarked("Cannot open versions.json");
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        gf_logMarked("versions.json is not valid JSON, the data files stay as they are");
        return std::nullopt;
    }
    return document;
}

void lf_checkEntry(const nlohmann::json& document, const DataFileEntry& entry, const fs::path& folder,
                   const DataFileKey& key) {
    const std::string keyText(entry.key);
    if (!document.is_object() || !document.contains(keyText)) {
        gf_logMarked(fmt::format("{} version not found", entry.key));
        return;
    }
    VersionData remote;
    try {
        remote = lf_remoteVersion(document[keyText]);
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("{} version in versions.json is unusable: {}", entry.key, e.what()));
        return;
    }
    const VersionData local(entry.version.value());
    const fs::path file = folder / entry.file;
    if (!(remote > local)) {
        std::error_code ec;
        const bool exists = fs::exists(file, ec);
        if (ec) throw fs::filesystem_error("exists", file, ec);
        if (exists) {
            gf_logLine(fmt::format("{} version up-to-date", entry.key));
            return;
        }
    }
    const DownloadCheck decrypts = [&key](const fs::path& received) { return gf_verifyDataFile(key, received); };
    if (!gf_downloadFile(gf_pathToUtf8(entry.file.filename()), file, decrypts)) return;
    const std::string remoteText = gf_versionToString(remote);
    entry.version.set(remoteText);
    gf_logLine(fmt::format("{} updated to {}", entry.key, remoteText));
}

}  // namespace

void gf_checkDataFileVersions(const fs::path& folder, const DataFileKey& key) {
    const fs::path versionsPath = folder / kVersionsFileName;
    {
        TransferHandle handle;
        if (!gf_downloadUrlToFile(handle, gf_downloadsBaseUrl() + std::string(kVersionsFileName), versionsPath,
                                  false, {}, kStartUpDownloadLimits)) {
            gf_logMarked("Downloading version info from my web site failed!");
            return;
        }
    }
    const std::optional<nlohmann::json> document = lf_readVersionsFile(versionsPath);
    if (!document) return;
    const std::array<DataFileEntry, 2> entries{{
        {"aig", regcodesEncPath, AIG_VERSION},
        {"dbase", dbaseEncPath, DBASE_VERSION},
    }};
    for (const DataFileEntry& entry : entries) lf_checkEntry(*document, entry, folder, key);
}

void gf_checkDataFileVersions() { gf_checkDataFileVersions(fs::path(), gf_dataFileKey()); }

}  // namespace vorn
