// The park airports: my_park_airports.txt read into the list and written back,
// the my_thirdparty folder, and loading the park file of the current park
// airport with the user's stand as its reserved stand.
#include "airports/park_airports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include <fmt/format.h>

#include "airports/airports_list.h"
#include "airports/park_airport_load.h"
#include "airports/park_file.h"
#include "airports/park_stands.h"
#include "airports/reserved_stand.h"
#include "core/panel/panel_requests.h"
#include "core/paths.h"
#include "core/settings.h"
#include "support/files.h"
#include "support/park_files.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// The position of EHAM, used for stand rows and for entries put first.
constexpr LatLon kEham{52.308601, 4.763890};

// A park airport reduced to its code and reserved stand, compared member by member.
struct Entry {
    std::string code, stand;
    bool operator==(const Entry&) const = default;
};

// A snapshot of the list in its current order.
std::vector<Entry> lf_entries() {
    std::vector<Entry> entries;
    for (const ParkAirport& p : gf_parkAirports()) entries.push_back({p.code, p.reservedStand});
    return entries;
}

// A park file of EHAM with count stands S1, S2, ... northward of the airport.
std::string lf_ehamParkFile(int count, int qualityReal, const std::string& extraStands = {}) {
    // The Qf_real parameter carries the quality. extraStands are appended after the generated row
    // of stands.
    return test::apfText(test::apfHeader() + test::apfParameter("Qf_real", std::to_string(qualityReal)),
                         test::apfStandRow(kEham, count) + extraStands);
}

class ParkAirportsTest : public test::ProgramFolderTest {
protected:
    // Reloads the airport list, creates the my_thirdparty folder, and empties the park airports
    // and the park file, so each test starts from nothing loaded.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        gf_forgetAirports();
        ASSERT_TRUE(gf_readAirports(airportsListFile));
        fs::create_directories(myThirdpartyFolder);
        gf_clearParkAirports();
        lf_unloadParkFile();
        markLog();
    }
    void TearDown() override {
        lf_unloadParkFile();
        gf_clearParkAirports();
        gf_forgetAirports();
        ProgramFolderTest::TearDown();
    }
    // Counts the log lines written since the last markLog that contain the fragment.
    long linesContaining(const std::string& fragment) const {
        const auto lines = newLogLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    }
};

TEST_F(ParkAirportsTest, TheListFollowsTheLinesOfTheFile) {
    struct Case {
        std::string text;
        std::vector<Entry> entries;
        bool result;
        std::string logged;  // a fragment logged once, if any
    };
    // The cases show the read's rules. Spaces around the comma are trimmed. A line with three
    // fields is skipped. Blank lines are skipped, and a last line without a newline is still read.
    // A repeated code keeps its first line. An unknown code makes the read return false but keeps
    // the others. A UTF-8 BOM is ignored.
    const std::vector<Case> cases = {
        {"EHAM\r\nLFPG , 12\r\n", {{"EHAM", ""}, {"LFPG", "12"}}, true, ""},
        {"EHAM,D7\n", {{"EHAM", "D7"}}, true, ""},
        {"EHAM,D7,X\nLFPG\n", {{"LFPG", ""}}, true, "my_park_airports.txt:EHAM,D7,X wrong syntax, skipped"},
        {"\n   \nEHAM", {{"EHAM", ""}}, true, ""},
        {"EHAM\nEHAM,D7\n", {{"EHAM", ""}}, true, "my_park_airports.txt:EHAM,D7 double, skipped"},
        {"eham\nLSZH\n", {{"LSZH", ""}}, false, "airport eham is unknown"},
        {"\xEF\xBB\xBF" "EHAM,D7\r\n", {{"EHAM", "D7"}}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        markLog();
        writeFile(myParkAirportsPath, c.text);
        EXPECT_EQ(lf_readMyParkAirports(), c.result);
        EXPECT_EQ(lf_entries(), c.entries);
        if (!c.logged.empty()) {
            EXPECT_EQ(linesContaining(c.logged), 1);
        }
    }
}

TEST_F(ParkAirportsTest, ThirdpartyFilesAddTheirAirportsOnce) {
    writeFile(myParkAirportsPath, "LFPG,12\n");
    // Only .xml files directly in the folder add airports. LFPG is already listed and is not added
    // twice. notes.txt and the EDDF subfolder add nothing, so EGLL alone is added.
    writeFile(myThirdpartyFolder / "EGLL.xml", "x");
    writeFile(myThirdpartyFolder / "LFPG.xml", "x");
    writeFile(myThirdpartyFolder / "notes.txt", "x");
    fs::create_directories(myThirdpartyFolder / "EDDF");
    writeFile(myThirdpartyFolder / "EDDF" / "EDDF.xml", "x");
    EXPECT_TRUE(lf_readMyParkAirports());
    EXPECT_EQ(lf_entries(), (std::vector<Entry>{{"LFPG", "12"}, {"EGLL", ""}}));
    EXPECT_EQ(linesContaining("1 park airport added from my_thirdparty folder(-s)"), 1);

    // Without the file only the folder's airports are listed.
    fs::remove(myParkAirportsPath);
    EXPECT_TRUE(lf_readMyParkAirports());
    std::vector<Entry> entries = lf_entries();
    // The entries are sorted by code before comparing, so the check does not depend on the order
    // the list holds them in.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.code < b.code; });
    EXPECT_EQ(entries, (std::vector<Entry>{{"EGLL", ""}, {"LFPG", ""}}));
    EXPECT_EQ(linesContaining("my_park_airports.txt not found"), 1);
}

TEST_F(ParkAirportsTest, AFolderThatCannotBeWalkedIsAFailedRead) {
    // Without the my_thirdparty folder the read fails, even though the file itself is valid.
    fs::remove_all(myThirdpartyFolder);
    writeFile(myParkAirportsPath, "EHAM\n");
    EXPECT_FALSE(lf_readMyParkAirports());
    EXPECT_EQ(linesContaining("===> lf_readMyParkAirports: "), 1);
}

TEST_F(ParkAirportsTest, MoreThan3000AirportsAreWarnedOf) {
    // A list of 3001 airports on a grid, and a file naming them.
    std::string airports = "<airports>";
    std::string lines;
    // Q000 to Q3000 are spread over 50 latitudes from 40.0 to 44.9 and rising longitudes. For
    // example, i = 123 is at 42.3 latitude and 0.2 longitude.
    for (int i = 0; i < 3001; ++i) {
        const std::string code = fmt::format("Q{:03}", i);
        airports += fmt::format("<airport code=\"{}\" lat=\"{}\" lon=\"{}\" alt=\"0\"/>", code, 40 + i % 50 * 0.1,
                                i / 50 * 0.1);
        lines += code + "\n";
    }
    writeFile(airportsListPath, airports + "</airports>");
    gf_forgetAirports();
    ASSERT_TRUE(gf_readAirports(airportsListFile));
    const std::string warning = "Warning: There are a lot of airports (3001)";
    writeFile(myParkAirportsPath, lines);
    EXPECT_TRUE(lf_readMyParkAirports());
    EXPECT_EQ(linesContaining(warning), 1);

    // Cutting from the last "Q3000" to the end leaves exactly 3000 lines, and at that count no
    // warning is given.
    lines.erase(lines.rfind("Q3000"));
    markLog();
    writeFile(myParkAirportsPath, lines);
    EXPECT_TRUE(lf_readMyParkAirports());
    ASSERT_EQ(gf_parkAirports().size(), 3000u);
    EXPECT_EQ(linesContaining("Warning: There are a lot of airports"), 0);

    // One check's distances and order with 3000 park airports (noted, not timed).
    constexpr int kChecks = 50;
    const auto start = std::chrono::steady_clock::now();
    // Alternates between two positions five degrees apart. The list is then checked to be sorted
    // by the new distances.
    for (int i = 0; i < kChecks; ++i) gf_updateParkAirportDistances(LatLon{42.0 + i % 2 * 5.0, 3.0}, true, true);
    const auto took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("one park-airport check of 3000 airports: %.0f us\n", took / kChecks);
    const auto list = gf_parkAirports();
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                               [](const ParkAirport& a, const ParkAirport& b) { return a.distance < b.distance; }));
}

TEST_F(ParkAirportsTest, SavingTheFirstEntryRewritesTheWholeFileSorted) {
    struct Case {
        std::string before;  // empty: no file
        std::string code, stand;
        std::string after;
    };
    // The cases cover an existing first entry that gains a stand, a file that is created when none
    // exists, a repeated EGLL line that is dropped, with EHAM inserted and the lines sorted, and a
    // BOM file rewritten without the BOM and with its stand cleared.
    const std::vector<Case> cases = {
        {"EHAM\r\nLFPG,12\r\n", "EHAM", "D7", "EHAM,D7\r\nLFPG,12\r\n"},
        {"", "EHAM", "D7", "EHAM,D7\r\n"},
        {"LFPG,12\r\nEGLL\r\nEGLL\r\n", "EHAM", "", "EGLL\r\nEHAM\r\nLFPG,12\r\n"},
        {"\xEF\xBB\xBF" "EHAM,B2\r\n", "EHAM", "", "EHAM\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        fs::remove(myParkAirportsPath);
        if (!c.before.empty()) writeFile(myParkAirportsPath, c.before);
        gf_clearParkAirports();
        gf_putParkAirportFirst(c.code, kEham);  // a new entry is saved at once
        ASSERT_TRUE(lf_setParkAirport(c.code));
        gf_rememberUserStand(c.stand);
        // With an empty stand the file is written explicitly by gf_saveMyParkAirport.
        if (c.stand.empty()) gf_saveMyParkAirport();
        EXPECT_EQ(readFile(myParkAirportsPath), c.after);
    }
}

TEST_F(ParkAirportsTest, ADestinationMovesItsEntryFirstUnchanged) {
    writeFile(myParkAirportsPath, "EHAM\nLFPG,12\n");
    ASSERT_TRUE(lf_readMyParkAirports());
    // The entry moves first with its stand kept, and the file is not rewritten. The latitude comes
    // from the airport list, not from the {1, 1} passed in.
    gf_putParkAirportFirst("LFPG", LatLon{1, 1});
    EXPECT_EQ(lf_entries(), (std::vector<Entry>{{"LFPG", "12"}, {"EHAM", ""}}));
    EXPECT_EQ(readFile(myParkAirportsPath), "EHAM\nLFPG,12\n");
    EXPECT_DOUBLE_EQ(gf_firstParkAirport()->latitude, 49.012798);
}

TEST_F(ParkAirportsTest, AWellLearnedAirportSuspendsSoftLearning) {
    struct Case {
        int quality, stands;
        bool suspended;
    };
    // Soft learning is suspended only when the quality is at least 45 and there are at least 20
    // stands. 44 with 20 stands, or 45 with 19 stands, stay active.
    for (const Case c : {Case{45, 20, true}, Case{44, 20, false}, Case{45, 19, false}, Case{90, 40, true}}) {
        SCOPED_TRACE(fmt::format("{} with {} stands", c.quality, c.stands));
        LEARN_SOFT.value.store(true);
        // Removing the learned folder keeps learned files from earlier cases out of the load.
        fs::remove_all(learnedFolder);
        test::writeThirdparty("EHAM", lf_ehamParkFile(c.stands, c.quality));
        ASSERT_TRUE(lf_setParkAirport("EHAM"));
        EXPECT_EQ(lf_readParkedFile(std::nullopt), "");
        EXPECT_EQ(gf_parkStands()->size(), static_cast<size_t>(c.stands));
        EXPECT_EQ(learnSoftSuspended, c.suspended);
        EXPECT_EQ(LEARN_SOFT.value.load(), !c.suspended);
        EXPECT_EQ(gf_standService().softLearningAllowed(), !c.suspended);
        EXPECT_TRUE(parkAirportLoaded.load());
        // Unloading clears the loaded flag, the current park airport and the stands.
        lf_unloadParkFile();
        EXPECT_FALSE(parkAirportLoaded.load());
        EXPECT_FALSE(gf_parkAirportSet());
        EXPECT_EQ(gf_parkStands(), nullptr);
    }
}

TEST_F(ParkAirportsTest, TheUsersStandBecomesTheReservedStand) {
    writeFile(myParkAirportsPath, "LFPG,12\n");
    test::writeThirdparty("EHAM", lf_ehamParkFile(5, 10));
    ASSERT_TRUE(lf_readMyParkAirports());  // EHAM comes second, from my_thirdparty
    ASSERT_TRUE(lf_setParkAirport("EHAM"));
    // The user stands on row stand 3, so S3 becomes the reserved stand and the file is rewritten
    // with EHAM first.
    EXPECT_EQ(lf_readParkedFile(test::apfRowStand(kEham, 3)), "");
    EXPECT_EQ(lf_entries(), (std::vector<Entry>{{"EHAM", "S3"}, {"LFPG", "12"}}));
    EXPECT_EQ(readFile(myParkAirportsPath), "EHAM,S3\r\nLFPG,12\r\n");
    EXPECT_EQ(gf_userReservedStand(), "S3");
    EXPECT_EQ(gf_standService().reservedStand(), "S3");

    // Read again standing elsewhere on no stand: the reserved stand stays.
    lf_unloadParkFile();
    ASSERT_TRUE(lf_readMyParkAirports());
    ASSERT_TRUE(lf_setParkAirport("EHAM"));
    // 0.01° south of the airport, on no stand, so the reserved stand is not changed.
    EXPECT_EQ(lf_readParkedFile(LatLon{kEham.lat - 0.01, kEham.lon}), "");
    EXPECT_EQ(gf_userReservedStand(), "S3");

    // A reserved stand the file does not have is none.
    writeFile(myParkAirportsPath, "EHAM,Z9\n");
    lf_unloadParkFile();
    ASSERT_TRUE(lf_readMyParkAirports());
    ASSERT_TRUE(lf_setParkAirport("EHAM"));
    EXPECT_EQ(lf_readParkedFile(std::nullopt), "");
    EXPECT_EQ(gf_userReservedStand(), "");
}

TEST_F(ParkAirportsTest, AParkFileThatFailsIsAnErrorTextNeverAnException) {
    const std::string repeated = "<parkpos id=\"S1\" latitude=\"52.4\" longitude=\"4.7\" heading=\"0\" radius=\"20\"/>";
    struct Case {
        std::string file;  // empty: none
        std::string error;
    };
    // The cases are a stand id used twice, a missing altitude parameter, a file built with
    // apfText's third argument set to false, and no file at all.
    const std::vector<Case> cases = {
        {lf_ehamParkFile(3, 10, repeated), "Parking position S1 appears more than once?"},
        {test::apfText(test::apfParameter("publisher", "x"), ""), "Parameter altitude not found"},
        {test::apfText(test::apfHeader(), "", false), "refused to load (copyright)"},
        {"", "lf_readParkedFile EHAM not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        fs::remove(myThirdpartyFolder / "EHAM.xml");
        if (!c.file.empty()) test::writeThirdparty("EHAM", c.file);
        ASSERT_TRUE(lf_setParkAirport("EHAM"));
        std::string error;
        // The failure must come back as error text with no stands loaded, never as an exception.
        EXPECT_NO_THROW(error = lf_readParkedFile(std::nullopt));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(gf_parkStands(), nullptr);
        lf_unloadParkFile();
    }
}

}  // namespace
}  // namespace vorn
