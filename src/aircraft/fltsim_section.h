#pragma once
// The liveries scan's task for one ordinary aircraft.cfg file: the type its
// liveries share, and one livery record, or report lines that say why not,
// from each [fltsim.N] section.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aircraft/livery_data.h"

namespace vorn {

// The task body: the liveries of the file. Never throws; gives the slot of
// the running scan tasks back (gf_workerFinished) on every way out.
std::vector<LiveryData> lf_searchLiveriesinFile(int32_t folderIndex, const std::filesystem::path& path);

// The file's type: the first atc_model value, when known, or its correction
// from the database's fixes (reported); empty (reported) otherwise.
std::string lf_fixAtcModel(const std::filesystem::path& path, const std::vector<std::string>& lines);

// At most one livery from one section (its header line first). The section
// loses its trailing empty and "//" lines.
std::vector<LiveryData> lf_procesFltSimSection(int32_t folderIndex, std::vector<std::string>& section,
                                               const std::string& type, const std::filesystem::path& path,
                                               const std::filesystem::path& folder);

// The record of a livery whose title no other livery of this scan has taken;
// none when it was taken. The record's cargo flag is the opposite of notCargo.
std::optional<LiveryData> lf_newLiveryData(int32_t folderIndex, std::string airline, std::string type, bool notCargo,
                                           std::string title, std::string atcId);

// The registration rule of an atc_id value: its comma-separated fields,
// trimmed, must each be non-empty, at most 12 characters and free of '*'.
// One field gives that registration, several give an empty one.
bool lf_checkAtcId(std::string_view value, std::string& atcId);

// The working values of one section.
struct SectionValues {
    std::string title;
    std::string airline;
    std::string parkingTypes;  // normalised and upper-cased
    std::string atcId;
    std::string model;
    std::string sim;
    std::string texture;
};

// Which task walks a section: the ordinary one reads the airline from
// atc_parking_codes and cuts an atc_id value at its ';'; the model set's
// does neither.
enum class CfgKind { Ordinary, ModelSet };
enum class SectionWalk { Complete, Rejected, Dropped };

// Walks the section's lines (header first) into the values; a repeated key
// rejects the section (reported), an airline "RFO" drops it (silently).
SectionWalk lf_walkSection(const std::vector<std::string>& section, SectionValues& values, CfgKind kind,
                           const std::string& pathText, const std::string& folderText);

// The folder of an aircraft.cfg path: its text up to the last separator.
std::filesystem::path lf_cfgFolder(const std::filesystem::path& path);

// Drops the trailing lines that are empty or begin with "//".
void lf_dropTrailingCommentLines(std::vector<std::string>& section);

}  // namespace vorn
