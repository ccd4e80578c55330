#include "aircraft/scan_reports.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "aircraft/livery_tables.h"
#include "core/task_limit.h"
#include "core/text_hash.h"

namespace vorn {

ScanReportList invalidAirlineCodesList;
ScanReportList invalidAircraftCodesList;
ScanReportList fixesList;
ScanReportList invalidAircraftCfgFilesList;
ScanReportList incompleteFltsimSectionsList;
ScanReportList noFltsimSectionList;

namespace {

// The taken titles, spread by their hash over sets with a mutex each, so
// that the tasks of a scan seldom wait for one another to take a title.
constexpr std::size_t kTakenTitleShards = 64;

struct TakenTitleShard {
    std::mutex mutex;
    TextHashSet titles;
};

std::array<TakenTitleShard, kTakenTitleShards> takenTitles;

TakenTitleShard& lf_takenTitleShard(std::string_view title) {
    // The upper bits pick the shard; the set's buckets use the lower ones.
    return takenTitles[(gf_fnv1a64(title) >> 32) % kTakenTitleShards];
}

}  // namespace

void ScanReportList::append(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

std::vector<std::string> ScanReportList::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::size_t ScanReportList::size() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

void ScanReportList::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void lf_reportFix(std::string_view line) { fixesList.append(std::string(line)); }
void lf_reportInvalidCfgFile(std::string_view line) { invalidAircraftCfgFilesList.append(std::string(line)); }
void lf_reportIncompleteSection(std::string_view line) { incompleteFltsimSectionsList.append(std::string(line)); }
void lf_reportNoFltsimSection(std::string_view path) { noFltsimSectionList.append(std::string(path)); }

void lf_reportInvalidAirline(std::string_view airline, std::string_view path, std::string_view header) {
    invalidAirlineCodesList.append(fmt::format("{:12} in {} {}", airline, path, header));
}

void lf_reportInvalidModel(std::string_view model, std::string_view path) {
    invalidAircraftCodesList.append(fmt::format("{:16} in {}", model, path));
}

ScanTaskSlot::~ScanTaskSlot() { gf_workerFinished(); }

bool lf_takeTitle(const std::string& title) {
    TakenTitleShard& shard = lf_takenTitleShard(title);
    std::lock_guard lock(shard.mutex);
    return shard.titles.insert(title).second;
}

bool lf_isDontUseTitle(std::string_view title) {
    return std::find(dontUseTitles.begin(), dontUseTitles.end(), title) != dontUseTitles.end();
}

void gf_clearScanTaskLists() {
    for (ScanReportList* list : {&invalidAirlineCodesList, &invalidAircraftCodesList, &fixesList,
                                 &invalidAircraftCfgFilesList, &incompleteFltsimSectionsList, &noFltsimSectionList})
        list->clear();
    for (TakenTitleShard& shard : takenTitles) {
        std::lock_guard lock(shard.mutex);
        shard.titles.clear();
    }
}

}  // namespace vorn
