#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "aircraft/aircraft_database.h"
#include "aircraft/liveries.h"
#include "aircraft/liveries_scan.h"
#include "aircraft/livery_tables.h"
#include "aircraft/scan_reports.h"
#include "aircraft/scanned_liveries.h"
#include "core/panel/panel_state.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/settings.h"
#include "core/task_limit.h"
#include "core/user_error.h"
#include "support/files.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

LiveryData livery(std::string airl, std::string type, std::string title, int32_t folderIndex) {
    return LiveryData{std::move(airl), std::move(type), std::move(title), {}, folderIndex, false};
}

std::vector<std::string> titlesOf(const std::vector<LiveryData>& liveries) {
    std::vector<std::string> titles;
    for (const LiveryData& l : liveries) titles.push_back(l.title);
    return titles;
}

class LiveriesScanFoldersTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        fs::create_directories(infoFolder);
        scannedLiveries.clear();
        SIM_INSTALL_PATH.assign("C:\\Prepar3D v5");
        LIG_AUTOMATIC.value.store(false);
    }
    void TearDown() override {
        scannedLiveries.clear();
        stopRequested.store(false);
        ProgramFolderTest::TearDown();
    }
};

TEST_F(LiveriesScanFoldersTest, PrioritizedFoldersHideLaterLiveriesOfTheSameAirlineAndType) {
    std::vector<LiveryData> liveries{
        livery("BAW", "A320", "two a320", 2), livery("BAW", "A320", "one a320", 1),
        livery("BAW", "B744", "two b744", 2), livery("BAW", "A320", "one a320 b", 1),
        livery("DLH", "A320", "three dlh", 3), livery("BAW", "A320", "three a320", 3),
    };
    lf_keepFirstFolderLiveries(liveries);
    EXPECT_EQ(titlesOf(liveries), (std::vector<std::string>{"one a320", "two b744", "one a320 b", "three dlh"}));
}

TEST_F(LiveriesScanFoldersTest, CleanScanSummaryWritesNoErrorFiles) {
    lf_summarizeLiveriesScan();
    const std::vector<std::string> lines = newLogLines();
    EXPECT_EQ(lines, (std::vector<std::string>{"", "No errors", "", "Information:"}));
    EXPECT_FALSE(fs::exists(errorsFolder));
    EXPECT_FALSE(fs::exists(airlineModelConversionsReportPath));
}

TEST_F(LiveriesScanFoldersTest, SummaryWritesEachListInItsOrderAndClearingEmptiesThem) {
    // No output\errors yet; output\info without the folder of its own is not made.
    fs::remove_all(infoFolder);
    for (const char* line : {"b in x", "a in x"}) invalidAircraftCodesList.append(line);
    for (const char* line : {"Model fix: 2", "Model fix: 1"}) fixesList.append(line);
    for (const char* line : {"s2", "s1", "s2"}) incompleteFltsimSectionsList.append(line);
    noFltsimSectionList.append("empty.cfg");
    lf_takeTitle("taken");
    lf_summarizeLiveriesScan();

    EXPECT_FALSE(fs::exists(invalidAirlineCodesReportPath));
    EXPECT_FALSE(fs::exists(invalidAircraftCfgFilesReportPath));
    EXPECT_EQ(readFile(invalidAircraftCodesReportPath), "a in x\r\nb in x\r\n");
    EXPECT_EQ(readFile(fixesReportPath), "Model fix: 2\r\nModel fix: 1\r\n");
    EXPECT_EQ(readFile(incompleteFltsimSectionsReportPath), "s1\r\ns2\r\n");
    EXPECT_FALSE(fs::exists(noFltsimSectionReportPath));
    const auto path = [](const fs::path& report) { return gf_pathToUtf8(report); };
    EXPECT_EQ(newLogLines(),
              (std::vector<std::string>{
                  "", "Errors:", "2 invalid model codes, see " + path(invalidAircraftCodesReportPath),
                  "2 code fixes, see " + path(fixesReportPath),
                  "3 incomplete [fltsim.x] sections, see " + path(incompleteFltsimSectionsReportPath), "",
                  "Information:", "1 empty aircraft.cfg files, see " + path(noFltsimSectionReportPath)}));

    lf_clearScanLists();
    for (const ScanReportList* list : {&invalidAircraftCodesList, &fixesList, &incompleteFltsimSectionsList,
                                       &noFltsimSectionList})
        EXPECT_EQ(list->size(), 0u);
    EXPECT_TRUE(lf_takeTitle("taken"));
    gf_clearScanTaskLists();
}

TEST_F(LiveriesScanFoldersTest, FoldersWithoutLiveriesEndInErrorAndKeepThePreviousResult) {
    fs::create_directories("liveries/pkg");
    writeFile("liveries/pkg/aircraft.cfg", "[fltsim.0]\r\ntitle=x\r\n");
    writeFile(liveriesScannedPath, "previous");
    mainWindow.liveryCount.store(7);
    EXPECT_EQ(lf_scanLiveryFolders({gf_pathToUtf8(fs::absolute("liveries"))}), LiveriesScanOutcome::NoneFound);
    EXPECT_EQ(mainWindow.liveryCount.load(), 0);
    EXPECT_EQ(readFile(liveriesScannedPath), "previous");
}

TEST_F(LiveriesScanFoldersTest, StoppedScanKeepsTheOldResultAndTheSwitchAndDoesNotProcess) {
    for (int i = 0; i < 200; ++i) {
        fs::create_directories(fmt::format("liveries/pkg{}", i));
        writeFile(fmt::format("liveries/pkg{}/aircraft.cfg", i), "[fltsim.0]\r\ntitle=x\r\n");
    }
    const std::string previous = "<?xml version=\"1.0\"?>\n<liveries />\n";
    writeFile(liveriesScannedPath, previous);
    lfolder[0].assign(gf_pathToUtf8(fs::absolute("liveries")));
    // The stop comes from another thread once the walk has started tasks.
    std::thread stopper([] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (runningTasks.load() == 0 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
        stopRequested.store(true);
    });
    bool stopped = false;
    try {
        stopped = !lf_runLiveriesScan(lf_scanLiveryFolders);
    } catch (const UserErrorException&) {  // the walk ended before the stop: nothing found
    }
    stopper.join();
    EXPECT_TRUE(stopped);
    if (stopped) {
        EXPECT_TRUE(SCAN_LIVERIES.value.load());
        EXPECT_FALSE(fs::exists(file));  // nothing saved
    }
    // Stopped during the walk, or (on a fast machine) found nothing: the old
    // result stays either way.
    EXPECT_EQ(readFile(liveriesScannedPath), previous);
    EXPECT_FALSE(liveriesProcessed.load());
}

TEST_F(LiveriesScanFoldersTest, SwitchedOffScanOnlyProcesses) {
    SCAN_LIVERIES.value.store(false);
    fs::create_directories(errorsFolder);
    writeFile(fixesReportPath, "kept\r\n");
    // Only the processing runs, which finds no LiveriesScanned.xml here.
    EXPECT_THROW(gf_scanLiveries(), UserErrorException);
    EXPECT_EQ(readFile(fixesReportPath), "kept\r\n");
    for (const std::string& line : newLogLines()) EXPECT_EQ(line.find("liveries scan"), std::string::npos) << line;
}

TEST_F(LiveriesScanFoldersTest, RegistrationDataOfTheDatabaseCorrectsTheLiveries) {
    const std::vector<std::pair<std::string, RegcodeRecord>> records{
        {"G-CARGO", {"BAW", "B744", "", true}},    // cargo flag only
        {"G-OPRTR", {"BAW", "A320", "SHT", false}},  // the operator before the airline
        {"G-TYPE1", {"BAW", "A321", "", false}},   // type only
        {"G-EMPTY", {"", "", "", false}},          // empty values change nothing
    };
    for (const auto& [registration, record] : records) dbaseRegcodes.emplace(registration, record);
    scannedLiveries = {
        {"BAW", "B744", "Cargo title", "G-CARGO", 1, false},
        {"BAW", "A320", "Shuttle title", "G-OPRTR", 1, false},
        {"BAW", "A320", "Type title", "G-TYPE1", 1, false},
        {"BAW", "A320", "Empty title", "G-EMPTY", 1, false},
        {"BAW", "A320", "Unknown title", "G-NONE", 1, false},
        {"BAW", "A320", "No registration", "", 1, false},
    };
    lf_logLiveryFixes();
    for (const auto& [registration, record] : records) dbaseRegcodes.erase(registration);

    const auto padded = [](const char* title) { return fmt::format("{:80}", title); };
    EXPECT_EQ(padded("x").size(), 80u);
    EXPECT_EQ(gf_airlineModelConversions(), (std::vector<std::string>{
                                                padded("Cargo title") + " G-CARGO cargo false => true",
                                                padded("Shuttle title") + " G-OPRTR airl BAW => SHT",
                                                padded("Type title") + " G-TYPE1 model A320 => A321",
                                            }));
    EXPECT_TRUE(scannedLiveries[0].cargo);
    EXPECT_EQ(scannedLiveries[1].airl, "SHT");
    EXPECT_EQ(scannedLiveries[2].type, "A321");
    EXPECT_EQ(scannedLiveries[3].airl, "BAW");
    EXPECT_EQ(scannedLiveries[3].type, "A320");

    // The summary writes them to output\info and logs their count.
    markLog();
    lf_summarizeLiveriesScan();
    EXPECT_EQ(readFile(airlineModelConversionsReportPath),
              padded("Cargo title") + " G-CARGO cargo false => true\r\n" + padded("Shuttle title") +
                  " G-OPRTR airl BAW => SHT\r\n" + padded("Type title") + " G-TYPE1 model A320 => A321\r\n");
    EXPECT_TRUE(logHas("3 liveries updated with real live data from dbase, see output\\info\\AirlineModelConversions.txt") ||
                logHas("3 liveries updated with real live data from dbase, see output/info/AirlineModelConversions.txt"));
    lf_clearScanLists();
    EXPECT_TRUE(gf_airlineModelConversions().empty());
}

TEST_F(LiveriesScanFoldersTest, UnsavableResultIsAnErrorAndTheNextStartScansAgain) {
    ASSERT_TRUE(gf_readDbase());
    const fs::path aircraft = fs::absolute("liveries") / "B738";
    for (const char* folder : {"model", "texture.1"}) fs::create_directories(aircraft / folder);
    writeFile(aircraft / "Boeing737.air", "air");
    // The model code takes a fix: the scan has a report line to drop.
    writeFile(aircraft / "aircraft.cfg", "[fltsim.0]\ntitle=BA 1\natc_parking_codes=BAW\nsim=Boeing737\nmodel=\n"
                                         "texture=1\n[General]\natc_model=777-300ER\n");
    lfolder[0].assign(gf_pathToUtf8(fs::absolute("liveries")));
    // LiveriesScanned.xml cannot be written: a folder that is not empty has its name.
    fs::create_directories(liveriesScannedPath / "in the way");
    mainWindow.liveryCount.store(7);
    const std::string path = gf_pathToUtf8(liveriesScannedPath);
    std::string error = "no error";
    try {
        gf_scanLiveries();
    } catch (const UserErrorException& e) {
        error = e.what();
    }
    const std::string expected = "54: Scanned liveries not saved to " + path + ": ";
    EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    EXPECT_GT(error.size(), expected.size()) << "no reason";
    EXPECT_TRUE(logHas("could not save to '" + path + "'"));
    EXPECT_FALSE(logHas("1 liveries in " + path));
    // Not switched off, not saved, nothing processed; the scan's lists are empty.
    EXPECT_TRUE(SCAN_LIVERIES.value.load());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(liveriesProcessed.load());
    EXPECT_EQ(mainWindow.liveryCount.load(), 7);
    EXPECT_TRUE(scannedLiveries.empty());
    EXPECT_EQ(fixesList.size(), 0u);
}

}  // namespace
}  // namespace vorn
