#pragma once
// The learned park file of an airport: what the live traffic taught about its
// stands, with the parking settings in force when it was saved. A handmade
// learned file replaces the stands of the park file; any other is merged into
// them. A learned file is used whole or not at all: it is read and checked
// into a record first, and only a file read to its end changes the stands and
// the settings. A file that is not used is kept beside it (EDDF.xml as
// EDDF0.xml) before any later save may replace it; a copy of other content
// there is never replaced (the file is then kept as EDDF0-1.xml, EDDF0-2.xml,
// ...), and a copy of the same content is not made again. Worker thread.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "airports/apf_data.h"
#include "airports/park_stands.h"

namespace vorn {

// What a learned "parkpos" teaches about a stand of the park file.
struct LearnedStand {
    std::string id;
    bool radiusChange = false;
    double radiusNm = 0.0;
    bool cargoChange = false;
    bool cargo = false;
    std::vector<StandOption> options;  // ids are given when merged
};

// Merges a learned stand into the stand of its name (false for another name):
// its radius and cargo changes, and each of its options that is not the same
// as one the stand has (lf_sameStandOption), with the next option ids. The
// options merged are moved out of learned.
bool lf_mergeLearnedStand(LearnedStand&& learned, ParkStand& stand);
// Same weekday, kind, registration, airline and type, and a common half hour.
bool lf_sameStandOption(const StandOption& added, const StandOption& existing);

// Reads the learned file at path into the stands (the park file's, read
// before) and the settings; sets or clears handmade. Never throws: a file
// that is not used is logged and kept as its "0" copy, and nothing changes.
// True when the file was used.
bool lf_readLearned(const std::filesystem::path& path, const ParkFileInfo& info, std::vector<ParkStand>& stands,
                    bool& handmade);

// A learned file that had to be kept as its "0" copy could not be: no save
// may replace it until the next read of a park file clears this.
extern bool learnedFileNotKept;

// The name a learned file that is not used is kept as: "0" before its
// extension; a further name ("0-1", "0-2", ...) when further is 1 or more.
// Empty for a path without an extension.
std::filesystem::path gf_unusedLearnedCopyPath(const std::filesystem::path& path, uint32_t further = 0);

// The ratings 0..100 of how well the stands' real and soft options cover
// them (options of fake aircraft do not count); -1 for both when no stand
// has options.
QualityFactors gf_qualityFactor(const std::vector<ParkStand>& stands);

}  // namespace vorn
