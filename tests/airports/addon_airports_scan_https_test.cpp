// The add-on airport scan as the worker runs it, in a program folder, on
// scenery files written by tools/bgl_writer, with the database lists in
// memory; the off-line learning probe asks the local HTTPS server.
#include "airports/addon_airports_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "aircraft/aircraft_database.h"
#include "airports/archive_links.h"
#include "airports/scan_messages.h"
#include "airports/scan_written.h"
#include "bgl_writer.h"
#include "core/download.h"
#include "core/panel/panel_state.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/user_error.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Writes a scenery file holding one airport named "<code> Field" with `spots` parking places
// numbered from 1, each 0.001 degrees of latitude north of the last, so 3 spots give numbers 1, 2,
// 3 at 47.000, 47.001 and 47.002. Parent folders are created first; a failing write ends only this
// helper, not the calling test.
void writeAirport(const fs::path& path, const std::string& code, int spots) {
    bglw::Airport airport;
    airport.code = code;
    airport.names = {code + " Field"};
    for (int i = 0; i < spots; ++i) {
        bglw::Parking parking;
        parking.number = static_cast<uint32_t>(i + 1);
        parking.latitude = 47.0 + 0.001 * i;
        airport.parking.push_back(parking);
    }
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(bglw::writeBglFile(bglw::oneAirport(airport), path));
}

// Counts the stands of a written park file as the occurrences of "<parkpos "; each search resumes
// one character after the last match, so every tag is counted exactly once, and a text without the
// tag gives 0.
size_t standsIn(const fs::path& parkFile) {
    const std::string text = readFile(parkFile);
    size_t stands = 0;
    for (size_t at = text.find("<parkpos "); at != std::string::npos; at = text.find("<parkpos ", at + 1)) ++stands;
    return stands;
}

// Each test runs in a fresh program folder with a scenery folder, the worker's data folders, the
// stock airports placed under sim/Scenery, the scan switched on, automatic generation switched off
// and the publisher and third-party lists filled in memory.
class AddonAirportsScan : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        // The base set-up runs first because every path below is built from programDir.
        ProgramFolderTest::SetUp();
        scenery = programDir / "scenery";
        fs::create_directories(scenery);
        fs::create_directories(myOrbxFolder);
        fs::create_directories(myThirdpartyFolder);
        fs::create_directories(infoFolder);  // the worker's data folders
        gf_setStockAirportsPath(programDir / "sim" / "Scenery");
        AFG_AUTOMATIC.value.store(false);
        SCAN_AIRPORTS.value.store(true);
        publisherNames = {{"FlyTampa"}};
        simAddonAirports.clear();
        thirdPartyAirports = {{"FlyTampa", {"EHAM35"}}};
        airportFilesChanged = false;
        // Discards scan messages queued before the test, so later checks see only this test's.
        gf_takeScanMessages();
    }
    void TearDown() override {
        // Clears every afolder setting so a folder assigned by one test cannot leak into the next.
        for (StringParameter& setting : afolder) setting.assign("");
        publisherNames.clear();
        thirdPartyAirports.clear();
        // The stock path is reset before the base tear-down.
        gf_setStockAirportsPath({});
        ProgramFolderTest::TearDown();
    }
    std::string statusText() {
        // Reads the status text under the main window's status mutex, so this read never overlaps
        // a write made while that mutex is held.
        std::lock_guard lock(mainWindow.statusMutex);
        return mainWindow.statusText;
    }
    fs::path scenery;
};

// The scan must throw UserErrorException with the exact message in both cases; if it returns,
// ADD_FAILURE records the case without stopping the loop.
TEST_F(AddonAirportsScan, FolderSettingsThatCannotBeScannedAreUserErrors) {
    const struct {
        const char* label;
        std::string afolder3;
        std::string message;
    } cases[] = {
        {"no folder", "", "49: Set afolder parameter(-s) to your add-on airports first, see Manual 6.1"},
        {"inside the stock airports", gf_pathToUtf8(programDir / "sim" / "Scenery" / "Addon"),
         "42: parameter afolder3 points to stock airports instead of add-on airports!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Only afolder3 is set; the other folder settings stay empty from the set-up.
        afolder[3].assign(c.afolder3);
        try {
            gf_scanAddonAirports();
            ADD_FAILURE() << "no exception";
        } catch (const UserErrorException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Several folder settings name folders the scan must scan, skip or report, and the check covers
// the files and messages each one yields.
TEST_F(AddonAirportsScan, ScansTheBglFilesOfTheFoldersAndWritesTheReport) {
    writeAirport(scenery / "a.bgl", "KAAA", 3);
    // An upper-case extension in a nested folder is scanned, while m.Bgl, the statics and
    // x_heliports folders and the stock file are all expected to yield no park file.
    writeAirport(scenery / "deep" / "er" / "e.BGL", "KEEE", 2);
    writeAirport(scenery / "statics" / "s.bgl", "KSSS", 2);
    writeAirport(scenery / "m.Bgl", "KMMM", 2);
    writeAirport(scenery / "x_heliports" / "h.bgl", "KHHH", 2);
    writeAirport(programDir / "sim" / "Scenery" / "stock.bgl", "KSTK", 2);
    writeFile(programDir / "a file", "x");
    afolder[0].assign(gf_pathToUtf8(scenery));
    afolder[1].assign(gf_pathToUtf8(programDir / "missing"));
    afolder[2].assign(gf_pathToUtf8(programDir / "a file"));
    // afolder4 is the parent of the stock airports: its walk is still reported, yet KSTK gets no
    // park file.
    afolder[4].assign(gf_pathToUtf8(programDir / "sim"));  // holds the stock airports: only they are passed over
    fs::create_directories(zadoFolder);
    // A stale file in the ZADO folder checks that the scan empties it.
    writeFile(zadoFolder / "OLD.xml", "old");

    gf_scanAddonAirports();

    EXPECT_EQ(standsIn(myThirdpartyFolder / "KAAA.xml"), 3u);
    EXPECT_EQ(standsIn(myThirdpartyFolder / "KEEE.xml"), 2u);
    for (const char* skipped : {"KSSS", "KMMM", "KHHH", "KSTK"})
        EXPECT_FALSE(fs::exists(myThirdpartyFolder / (std::string(skipped) + ".xml"))) << skipped;
    const std::vector<std::string> report = test::splitLines(readFile(airportsScanLogPath));
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.front(), "Scanning for addon airports in " + gf_pathToUtf8(scenery));
    EXPECT_NE(std::find(report.begin(), report.end(), "Generated KAAA.xml: 3 positions"), report.end());
    EXPECT_NE(std::find(report.begin(), report.end(), "Scanning for addon airports in " + gf_pathToUtf8(programDir / "sim")),
              report.end());
    EXPECT_TRUE(logHas(gf_pathToUtf8(programDir / "missing") + " does not exist, skipped!"));
    EXPECT_TRUE(logHas(gf_pathToUtf8(programDir / "a file") + " is not a folder name, skipped!"));
    EXPECT_TRUE(logHas("Airports scan successful"));
    EXPECT_TRUE(logHas("-------------------------- airports scan ends    ----------------------------"));
    // The scan switches itself off both in the settings file and in memory.
    EXPECT_EQ(test::valueOf(test::readEntries(file), "SCAN_AIRPORTS"), "false");
    EXPECT_FALSE(SCAN_AIRPORTS.value.load());
    EXPECT_FALSE(fs::exists(zadoFolder));  // emptied, nothing suitable copied, removed
    // Two records, one for each generated park file: KAAA and KEEE.
    EXPECT_EQ(test::splitLines(readFile(scanWrittenPath)).size(), 2u);
}

// A folder without airports ends with a warning in the status and the log, while the report keeps
// its scanning line.
TEST_F(AddonAirportsScan, NoAirportFoundWarnsAndStillWritesTheReport) {
    fs::create_directories(scenery / "empty");
    afolder[0].assign(gf_pathToUtf8(scenery / "empty"));
    gf_scanAddonAirports();
    EXPECT_EQ(statusText(), "Warning: Scan has not found any add-on airports");
    EXPECT_TRUE(logHas("Warning: Scan has not found any add-on airports"));
    EXPECT_EQ(test::splitLines(readFile(airportsScanLogPath)),
              (std::vector<std::string>{"Scanning for addon airports in " + gf_pathToUtf8(scenery / "empty")}));
    EXPECT_FALSE(fs::exists(zadoFolder));
    // The scan is switched off even when it found nothing.
    EXPECT_EQ(test::valueOf(test::readEntries(file), "SCAN_AIRPORTS"), "false");
}

// The link folders lose only what the last scan wrote and nobody changed.
TEST_F(AddonAirportsScan, UsersFilesSurviveScansWhileTheScansOwnAreReplaced) {
    // A park file and its link file that exist before any scan belong to the user, so the scan's
    // EGLL with 4 stands must not replace them.
    writeFile(myThirdpartyFolder / "EGLL.xml", "<my own park file/>\r\n");
    writeFile(myThirdpartyFolder / "EGLL.txt", "archive/thirdparty/Mine/EGLL.xml\r\n");
    writeAirport(scenery / "egll.bgl", "EGLL", 4);
    writeAirport(scenery / "kaaa.bgl", "KAAA", 3);
    writeAirport(scenery / "kbbb.bgl", "KBBB", 3);
    afolder[0].assign(gf_pathToUtf8(scenery));

    gf_scanAddonAirports();
    EXPECT_EQ(standsIn(myThirdpartyFolder / "KAAA.xml"), 3u);
    // Appending a comment makes KBBB differ from the bytes the first scan recorded, so the second
    // scan must treat it as the user's.
    const std::string userChanged = readFile(myThirdpartyFolder / "KBBB.xml") + "<!-- edited -->";
    writeFile(myThirdpartyFolder / "KBBB.xml", userChanged);
    writeAirport(scenery / "kaaa.bgl", "KAAA", 5);
    writeAirport(scenery / "kbbb.bgl", "KBBB", 5);
    // Sets the scan setting back to true, as it was before the first scan.
    SCAN_AIRPORTS.value.store(true);

    gf_scanAddonAirports();
    EXPECT_EQ(readFile(myThirdpartyFolder / "EGLL.xml"), "<my own park file/>\r\n");
    EXPECT_EQ(readFile(myThirdpartyFolder / "EGLL.txt"), "archive/thirdparty/Mine/EGLL.xml\r\n");
    EXPECT_EQ(standsIn(myThirdpartyFolder / "KAAA.xml"), 5u);  // the scan's own file, replaced
    EXPECT_EQ(readFile(myThirdpartyFolder / "KBBB.xml"), userChanged);  // changed by the user: now the user's
    const std::string report = readFile(airportsScanLogPath);
    for (const char* code : {"EGLL", "KBBB"})
        EXPECT_NE(report.find(fmt::format("===> {} has a file of the user in {}: the scan writes no file of it there",
                                          code, gf_pathToUtf8(myThirdpartyFolder))),
                  std::string::npos)
            << code;
    EXPECT_TRUE(logHas(gf_pathToUtf8(myThirdpartyFolder / "EGLL.xml") + " is not a file the airports scan wrote, kept"));
}

// Two scenery files of one folder hold the same airport (an add-on's update
// copied beside the old file): their tasks write its park file in turn, the
// scan ends without an error, its record names the bytes the file holds, and
// the next scan removes the file as the scan's own.
TEST_F(AddonAirportsScan, TwoFilesOfOneAirportInOneFolderWriteItsParkFileInTurn) {
    writeAirport(scenery / "kaaa.bgl", "KAAA", 3);
    writeAirport(scenery / "kaaa_update.bgl", "KAAA", 5);
    afolder[0].assign(gf_pathToUtf8(scenery));

    gf_scanAddonAirports();

    const fs::path park = myThirdpartyFolder / "KAAA.xml";
    // The status must not mention an error even though two tasks wrote the same file.
    EXPECT_EQ(statusText().find("Error"), std::string::npos) << statusText();
    for (const std::string& line : newLogLines()) EXPECT_EQ(line.find("without a start on record"), std::string::npos);
    // A single record, whose bytes are those of whichever task wrote last.
    EXPECT_EQ(test::splitLines(readFile(scanWrittenPath)),
              (std::vector<std::string>{lf_scanWrittenLine("my_thirdparty", "KAAA.xml", readFile(park))}));
    // The recorded bytes match the file, so emptying the link folders removes it as the scan's
    // own.
    gf_emptyLinkFolders();
    EXPECT_FALSE(fs::exists(park));
    EXPECT_FALSE(gf_isUsersCode(myThirdpartyFolder, "KAAA"));
}

// Suitable park files go to "ZADO"; a generated file beside its link file
// then leaves the link folder, a user's file never does.
TEST_F(AddonAirportsScan, OfflineLearningCopiesNeverRemoveAUsersFile) {
    // The curl global state is held for the whole test; the server's files for this test sit in a
    // folder named after the test, cleared before use and removed at the end.
    const CurlGlobal curl;
    const test::HttpsServer server = test::httpsServer();
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path stock = server.downloads / name / "P3D" / "archive" / "stock";
    fs::remove_all(server.downloads / name);
    fs::create_directories(stock);
    // One park file text serves both stock airports the server offers for download.
    const std::string suitable =
        "<parameters><parameter name=\"Qf_real\" value=\"50\"/><parameter name=\"RT_traffic_week\" value=\"30\"/>"
        "</parameters>\n<parkpositions><parkpos id=\"A1\" latitude=\"47\" longitude=\"8\"/></parkpositions>\n";
    writeFile(stock / "EHAM.xml", suitable);
    writeFile(stock / "LOWW.xml", suitable);
    // Points downloads at the local HTTPS server and its CA file.
    DownloadSeam seam;
    seam.baseUrl = server.origin + "/downloads/" + name + "/";
    seam.caFile = server.caFile;
    gf_setDownloadSeam(seam);
    // A user's LOWW park file with a link file, laid out like a generated pair, which must not be
    // removed.
    writeFile(myThirdpartyFolder / "LOWW.xml", "<user/>\r\n");
    writeFile(myThirdpartyFolder / "LOWW.txt", "archive/thirdparty/FlyTampa/LOWW.xml\r\n");
    // EHAM has 40 stands, and its scenery lies in a folder named after the publisher that the
    // set-up lists.
    writeAirport(scenery / "FlyTampa" / "eham.bgl", "EHAM", 40);
    afolder[0].assign(gf_pathToUtf8(scenery));

    gf_scanAddonAirports();

    EXPECT_EQ(standsIn(zadoFolder / "EHAM.xml"), 40u);
    EXPECT_EQ(readFile(zadoFolder / "LOWW.xml"), "<user/>\r\n");
    // Two airports reached ZADO: the generated EHAM and the user's LOWW.
    EXPECT_EQ(mainWindow.addonAirportCount.load(), 2);
    // EHAM's generated file left the link folder, while its link file stays.
    EXPECT_FALSE(fs::exists(myThirdpartyFolder / "EHAM.xml"));
    EXPECT_EQ(readFile(myThirdpartyFolder / "EHAM.txt"), "archive/thirdparty/FlyTampa/EHAM.xml\r\n");
    EXPECT_EQ(readFile(myThirdpartyFolder / "LOWW.xml"), "<user/>\r\n");
    // Only EHAM.txt remains on record as written by the scan.
    EXPECT_EQ(test::splitLines(readFile(scanWrittenPath)).size(), 1u);  // EHAM.txt
    fs::remove_all(server.downloads / name);
}

}  // namespace
}  // namespace vorn
