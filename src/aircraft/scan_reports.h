#pragma once
// What the liveries scan's tasks share: the report lists that become the
// scan's report files, and the set of livery titles taken so far. Every list
// has a mutex of its own, and so has every part of the set; a task appends one
// line at a time.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// One report list (named by the file it ends in).
class ScanReportList {
public:
    void append(std::string line);
    // A copy of the lines, in the order of arrival.
    std::vector<std::string> lines() const;
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

extern ScanReportList invalidAirlineCodesList;       // output\errors\InvalidAirlineCodes.txt
extern ScanReportList invalidAircraftCodesList;      // output\errors\InvalidAircraftCodes.txt
extern ScanReportList fixesList;                     // output\errors\Fixes.txt
extern ScanReportList invalidAircraftCfgFilesList;   // output\errors\InvalidAircraftCfgFiles.txt
extern ScanReportList incompleteFltsimSectionsList;  // output\errors\IncompleFltsimSections.txt
extern ScanReportList noFltsimSectionList;           // output\info\AircraftCfgWithNoFltsimSection.txt

void lf_reportFix(std::string_view line);
void lf_reportInvalidCfgFile(std::string_view line);
void lf_reportIncompleteSection(std::string_view line);
// The path of an aircraft.cfg without any [fltsim.N] section.
void lf_reportNoFltsimSection(std::string_view path);
// "{:12} in {} " (airline, aircraft.cfg path) and the section's header line.
void lf_reportInvalidAirline(std::string_view airline, std::string_view path, std::string_view header);
// "{:16} in {}" (type code, aircraft.cfg path).
void lf_reportInvalidModel(std::string_view model, std::string_view path);

// Gives a scan task's slot back (gf_workerFinished) however the task ends.
class ScanTaskSlot {
public:
    ScanTaskSlot() = default;
    ~ScanTaskSlot();
    ScanTaskSlot(const ScanTaskSlot&) = delete;
    ScanTaskSlot& operator=(const ScanTaskSlot&) = delete;
};

// Takes the title for a livery: true when no livery of this scan had it yet.
// The test and the insertion are one step, so of two sections with one
// title, on any threads, exactly one gets it.
bool lf_takeTitle(const std::string& title);

// Whether the title is one of dontUseTitles (byte for byte).
bool lf_isDontUseTitle(std::string_view title);

// Empties the lists above and the taken titles, at the end of a scan.
void gf_clearScanTaskLists();

}  // namespace vorn
