/*
 * Tests the liveries scan's folder handling. lf_scanFolderList takes a list of folder texts, logs
 * and skips the ones that do not exist or are not folders, calls the given scan once for each
 * remaining folder with a 1-based index, logs one count line per folder and returns the sum of the
 * counts. It stops early once stopRequested is set. Other tests cover the manual folder list built
 * from the lfolder settings and the three report orders of lf_writeReport. TearDown puts the stop
 * flag, LIG_AUTOMATIC and every lfolder setting back, so a later test starts from defaults.
 */
#include "aircraft/liveries_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/log.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using test::freshDir;
using test::readFile;
using test::splitLines;
using test::writeFile;

// The log lines after the banner.
Lines logLines() {
    Lines lines = splitLines(readFile("Log.txt"));
    lines.erase(lines.begin());
    return lines;
}

class LiveriesScanTest : public testing::Test {
protected:
    // Opening the log starts a new Log.txt, which logLines then reads without its banner.
    void SetUp() override {
        dir = freshDir();
        gf_openLog();
    }
    void TearDown() override {
        stopRequested.store(false);
        LIG_AUTOMATIC.value.store(true);
        for (StringParameter& setting : lfolder) setting.assign("");
    }
    // Makes the subfolder if needed and returns its path as UTF-8, the form the folder list and
    // the log lines use.
    std::string folder(const std::string& name) {
        fs::create_directories(dir / name);
        return gf_pathToUtf8(dir / name);
    }
    fs::path dir;
};

// One call of the scan callback; the defaulted == lets whole vectors of calls be compared.
struct ScanCall {
    int32_t index;
    std::string folder;
    bool operator==(const ScanCall&) const = default;
};

TEST_F(LiveriesScanTest, FolderIndexesCountExistingFoldersUpToTen) {
    const std::string missing = gf_pathToUtf8(dir / "missing");
    writeFile(dir / "file.cfg", "");
    const std::string file = gf_pathToUtf8(dir / "file.cfg");
    Lines twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back(folder(fmt::format("f{:02}", i)));
    std::vector<ScanCall> twelveCalls;
    // The index stops growing at 10, so the 11th and 12th folders are both scanned with index 10,
    // e.g. {10, f12}.
    for (int i = 1; i <= 12; ++i) twelveCalls.push_back({std::min(i, 10), twelve[i - 1]});

    struct Case {
        const char* name;
        Lines folders;
        std::vector<ScanCall> calls;
        Lines log;
    };
    const std::string a = folder("a");
    const std::string b = folder("b");
    // A missing folder or a file takes no index, so the first real folder still gets 1. An empty
    // entry is skipped without any log line. The twelve-folder case has an empty log list and so
    // is not checked against the log.
    const std::vector<Case> cases{
        {"one folder", {a}, {{1, a}}, {"3 liveries found in " + a}},
        {"missing first", {missing, a, b}, {{1, a}, {2, b}},
         {missing + " does not exist, skipped!", "3 liveries found in " + a, "3 liveries found in " + b}},
        {"empty entries and a file", {"", file, a}, {{1, a}},
         {file + " is not a folder name, skipped!", "3 liveries found in " + a}},
        {"twelve folders", twelve, twelveCalls, {}},
    };
    for (const Case& c : cases) {
        // Reopened for each case so that logLines holds only that case's lines.
        gf_openLog();
        std::vector<ScanCall> calls;
        // Every scan reports 3 liveries, so the total must be 3 times the number of calls.
        const uint64_t total = lf_scanFolderList(c.folders, [&](int32_t index, const fs::path& path) {
            calls.push_back({index, gf_pathToUtf8(path)});
            return uint64_t{3};
        });
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(total, 3 * c.calls.size()) << c.name;
        if (!c.log.empty()) {
            EXPECT_EQ(logLines(), c.log) << c.name;
        }
    }
}

TEST_F(LiveriesScanTest, FolderCountLines) {
    const std::string a = folder("a");
    const std::string b = folder("b");
    const std::string c = folder("c");
    // The counts 0, 1 and 12 pick the three wordings of the count line, and the total is 0 + 1 +
    // 12 = 13.
    const std::map<std::string, uint64_t> counts{{a, 0}, {b, 1}, {c, 12}};
    const uint64_t total = lf_scanFolderList({a, b, c}, [&](int32_t, const fs::path& path) {
        return counts.at(gf_pathToUtf8(path));
    });
    EXPECT_EQ(total, 13u);
    EXPECT_EQ(logLines(), (Lines{"No liveries found in " + a, "1 liverie found in " + b, "12 liveries found in " + c}));
}

TEST_F(LiveriesScanTest, StoppingRunScansNoFurtherFolder) {
    const std::string a = folder("a");
    const std::string b = folder("b");
    int scans = 0;
    // The flag is set during the first folder's scan, so the second folder is never scanned.
    lf_scanFolderList({a, b}, [&](int32_t, const fs::path&) {
        stopRequested.store(true);
        ++scans;
        return uint64_t{5};
    });
    EXPECT_EQ(scans, 1);
}

// Only the second and fourth entries are set, and in reverse order. The list follows the setting
// index, not the order of assignment, and leaves out the empty entries.
TEST_F(LiveriesScanTest, ManualFolderListTakesTheNonEmptyLfolderValuesInOrder) {
    LIG_AUTOMATIC.value.store(false);
    lfolder[3].assign("D:\\Liveries\\Three");
    lfolder[1].assign("D:\\Liveries\\One");
    EXPECT_EQ(lf_buildLiveryFolderList(), (Lines{"D:\\Liveries\\One", "D:\\Liveries\\Three"}));
}

TEST_F(LiveriesScanTest, ReportsAreWrittenWholeInTheirOrder) {
    const fs::path report = dir / "report.txt";
    // The old file is longer than every later report, so each comparison also shows that the file
    // is replaced as a whole.
    writeFile(report, "old\r\nlines\r\nthat were longer\r\n");
    const Lines lines{"b", "B", "a", "b"};
    lf_writeReport(lines, ReportOrder::Arrival, report);
    EXPECT_EQ(readFile(report), "b\r\nB\r\na\r\nb\r\n");
    lf_writeReport(lines, ReportOrder::Sorted, report);
    // Sorting is by byte value, so "B" comes before "a". The duplicate "b" stays in Sorted and is
    // dropped in SortedUnique.
    EXPECT_EQ(readFile(report), "B\r\na\r\nb\r\nb\r\n");
    lf_writeReport(lines, ReportOrder::SortedUnique, report);
    EXPECT_EQ(readFile(report), "B\r\na\r\nb\r\n");
    // Writing into a folder that does not exist fails and creates no folder.
    EXPECT_FALSE(gf_writeLinesToFile(lines, dir / "no folder" / "report.txt"));
    EXPECT_FALSE(fs::exists(dir / "no folder"));
}

}  // namespace
}  // namespace vorn
