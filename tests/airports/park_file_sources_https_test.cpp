// Where park files come from: the local folders and link files, the stock
// files of the local HTTPS test server (asked once per run), the learned file
// of a park file, and the offline-learning probe of a stock file.
#include "airports/park_file_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "airports/airports_list.h"
#include "airports/learned_park_save.h"
#include "airports/offline_learning.h"
#include "airports/park_file.h"
#include "airports/park_file_read.h"
#include "core/download.h"
#include "core/log.h"
#include "core/paths.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/park_files.h"
#include "support/stands.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Builds a small park file whose only variable part is the parameters text: a meta block with one
// author entry, the given parameter rows, and one stand A1 at 47/8. That is enough for the lookup
// and the offline-learning checks to read it.
std::string lf_stockFile(const std::string& parameters) {
    return "<meta><info name=\"author\" value=\"x\"/></meta>\n<parameters>" + parameters +
           "</parameters>\n<parkpositions><parkpos id=\"A1\" latitude=\"47\" longitude=\"8\"/></parkpositions>\n";
}
// One parameter row. Name and value go in as they are, so callers pass only text that needs no XML
// escaping.
std::string lf_parameter(const std::string& name, const std::string& value) {
    return "<parameter name=\"" + name + "\" value=\"" + value + "\"/>";
}

// Each test gets its own served folder on the HTTPS test server, an empty current folder holding
// the two local park folders, and no server answers left from earlier tests. The curl setup and
// the log are shared by the whole suite.
class ParkFileSources : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Created once for the suite and deleted only in TearDownTestSuite, after the download
        // seam is reset.
        curl = new CurlGlobal;
        gf_openLog();
        // Made absolute here, before any test changes the current folder, so every later read of
        // the log finds the same file.
        logPath = fs::absolute("Log.txt");
    }
    static void TearDownTestSuite() {
        // Reset before curl goes away, so no seam set by the last test outlives the suite.
        gf_resetDownloadSeam();
        delete curl;
        curl = nullptr;
    }

    void SetUp() override {
        server = test::httpsServer();
        serverFolder = test::serveTestSimFolder(server);
        // Server answers are kept per run. Forgetting them makes every test start as a new run, so
        // a "not there" or a failure from one test cannot reach the next.
        gf_forgetServerAnswers();
        folder = test::freshDir();
        // The local folders below are created after this switch, so they land in the fresh folder;
        // the reset in TearDown leaves it again before the next test makes a new one.
        current.emplace(folder);
        fs::create_directories(myThirdpartyFolder);
        fs::create_directories(myOrbxFolder);
    }
    void TearDown() override {
        // Leaves the fresh folder first. The seam and the server answers are then cleared, so a
        // closed port or a kept answer set by this test is not seen by the next.
        current.reset();
        gf_resetDownloadSeam();
        gf_forgetServerAnswers();
    }

    void serveStock(const std::string& code, const std::string& bytes) {
        // The served path matches the name the lookup reports for a stock file,
        // "archive/stock/CODE.xml".
        writeFile(serverFolder / "archive" / "stock" / (code + ".xml"), bytes);
    }
    // The names in the current folder.
    std::vector<std::string> currentFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // Sorted so comparisons do not depend on directory order. Byte order puts upper case
        // first, which is why "LSZH.xml" precedes "airports" in the expected lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A local park file is reported by its full path in UTF-8, so expected names are built the
    // same way.
    static std::string local(const fs::path& folder, const std::string& file) { return gf_pathToUtf8(folder / file); }

    static CurlGlobal* curl;
    static fs::path logPath;
    test::HttpsServer server;
    fs::path serverFolder;
    fs::path folder;
    // Optional so TearDown can leave the fresh folder before the test object goes, and SetUp can
    // enter a new one.
    std::optional<test::ScopedCurrentFolder> current;
};

CurlGlobal* ParkFileSources::curl = nullptr;
fs::path ParkFileSources::logPath;

TEST_F(ParkFileSources, TheLookupTakesLinkFilesThenParkFilesOfEachFolderThenTheServer) {
    // The first line carries trailing blanks and CRLF, and the second line is never used. The link
    // wins over the LINK.xml park file beside it.
    writeFile(myThirdpartyFolder / "LINK.txt", "archive/thirdparty/Pub/LINK.xml  \r\nsecond line.xml\r\n");
    writeFile(myThirdpartyFolder / "LINK.xml", "park file");
    writeFile(myThirdpartyFolder / "TPXM.xml", "park file");
    // Only the first line up to its first ".xml" is taken, so " and more.xml" is dropped.
    writeFile(myOrbxFolder / "ORBL.txt", "airports\\my_ORBX\\ORBL.xml and more.xml\n");
    writeFile(myOrbxFolder / "ORBX.xml", "park file");
    // The local ORBX.xml is found before the server's stock file of the same code.
    serveStock("ORBX", lf_stockFile(""));
    // Neither BADL link file names a ".xml": one line lacks it and "a.x" is too short. Both are
    // passed over, and the server's stock file is found.
    writeFile(myThirdpartyFolder / "BADL.txt", "archive/thirdparty/no extension\n");
    writeFile(myOrbxFolder / "BADL.txt", "a.x");
    serveStock("BADL", lf_stockFile(""));
    serveStock("STCK", lf_stockFile(""));
    const struct {
        const char* code;
        std::string name;
        bool available;
    } cases[] = {
        {"LINK", "archive/thirdparty/Pub/LINK.xml", true},
        {"TPXM", local(myThirdpartyFolder, "TPXM.xml"), true},
        {"ORBL", "airports\\my_ORBX\\ORBL.xml", true},
        {"ORBX", local(myOrbxFolder, "ORBX.xml"), true},
        {"BADL", "archive/stock/BADL.xml", true},
        {"STCK", "archive/stock/STCK.xml", true},
        {"NONE", "", false},
    };
    // NONE is in no folder and not on the server, so it gets an empty name and is not available.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(gf_findParkFile(c.code), c.name);
        EXPECT_EQ(gf_parkFileAvailable(c.code), c.available);
    }
    // The server's test leaves nothing in the current folder.
    EXPECT_EQ(currentFolder(), std::vector<std::string>{"airports"});
}

TEST_F(ParkFileSources, ALinkFileNamesItsFirstLineUpToItsFirstXml) {
    // The shortest accepted first line is ".xml" itself, and a leading UTF-8 byte order mark is
    // skipped. An empty first line refuses the file even when a later line names one.
    const struct {
        const char* what;
        std::string bytes;
        bool accepted;
        std::string name;
    } cases[] = {
        {"blanks after", "archive/x/EDDF.xml \t \r\nnext", true, "archive/x/EDDF.xml"},
        {"text after", "airports\\my_ORBX\\EDDF.xml.bak", true, "airports\\my_ORBX\\EDDF.xml"},
        {"byte order mark", "\xEF\xBB\xBF" "archive/x/EDDF.xml\n", true, "archive/x/EDDF.xml"},
        {"four characters", ".xml", true, ".xml"},
        {"no .xml", "archive/x/EDDF.txt", false, "unchanged"},
        {"three characters", "xml", false, "unchanged"},
        {"empty first line", "\r\narchive/x/EDDF.xml", false, "unchanged"},
        {"empty file", "", false, "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same link.txt. The name starts as "unchanged", so a refused
        // file must leave the caller's name untouched.
        writeFile("link.txt", c.bytes);
        std::string name = "unchanged";
        EXPECT_EQ(lf_readLinkFile("link.txt", name), c.accepted);
        EXPECT_EQ(name, c.name);
    }
    std::string name = "unchanged";
    // A link file that cannot be opened is refused the same way.
    EXPECT_FALSE(lf_readLinkFile("missing.txt", name));
    EXPECT_EQ(name, "unchanged");
}

TEST_F(ParkFileSources, TheLearnedFileLiesInsideTheLearnedFolder) {
    const fs::path learned = learnedFolder;
    // Traced rows: "%20" becomes a space. A local third-party file goes under its publisher, and
    // an ORBX one under my_ORBX. A publisher that is empty or ".." becomes "_", and "\\" or "/"
    // inside it becomes "_". In an archive name the "archive" part is dropped and each ".." part
    // becomes "_". An empty name gives an empty path.
    const struct {
        std::string name, publisher;
        fs::path path;
    } cases[] = {
        {"archive/stock/EDDF.xml", "", learned / "stock" / "EDDF.xml"},
        {"archive/thirdparty/Some%20Pub/EDDF.xml", "", learned / "thirdparty" / "Some Pub" / "EDDF.xml"},
        {local(myThirdpartyFolder, "EDDF.xml"), "FlyTampa", learned / "thirdparty" / "FlyTampa" / "EDDF.xml"},
        {"airports\\my_thirdparty2024\\EDDF.xml", "Pub", learned / "thirdparty" / "Pub" / "EDDF.xml"},
        {local(myOrbxFolder, "EDDF.xml"), "ORBX", learned / "my_ORBX" / "EDDF.xml"},
        {"airports\\my_ORBX\\EDDF.xml", "ORBX", learned / "my_ORBX" / "EDDF.xml"},
        {local(myThirdpartyFolder, "EDDF.xml"), "..\\x", learned / "thirdparty" / ".._x" / "EDDF.xml"},
        {local(myThirdpartyFolder, "EDDF.xml"), "a/b", learned / "thirdparty" / "a_b" / "EDDF.xml"},
        {local(myThirdpartyFolder, "EDDF.xml"), "", learned / "thirdparty" / "_" / "EDDF.xml"},
        {local(myThirdpartyFolder, "EDDF.xml"), "..", learned / "thirdparty" / "_" / "EDDF.xml"},
        {"archive/../../../EDDF.xml", "", learned / "_" / "_" / "_" / "EDDF.xml"},
        {"other/EDDF.xml", "", learned / "other" / "EDDF.xml"},
        {"", "Pub", fs::path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " of " + c.publisher);
        EXPECT_EQ(lf_learnedFilePath(c.name, c.publisher), c.path);
    }
}

TEST_F(ParkFileSources, TheServerIsAskedOncePerRunAndItsFileIsKept) {
    // "No" is kept: the file served afterwards stays unknown until the next run.
    EXPECT_FALSE(lf_stockFileOnServer("GONE"));
    serveStock("GONE", lf_stockFile("late"));
    EXPECT_FALSE(lf_stockFileOnServer("GONE"));
    EXPECT_EQ(gf_findParkFile("GONE"), "");
    // A download of the file fails too. Its message gives the full URL in the server folder named
    // after the current test, and no file is left behind.
    const std::string failure = lf_downloadParkFile("archive/stock/GONE.xml", "park_airport.xml");
    EXPECT_EQ(failure, "failed to download: '" + server.origin + "/downloads/" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() +
                           "/P3D/archive/stock/GONE.xml'");
    EXPECT_FALSE(fs::exists("park_airport.xml"));

    // The file the test downloaded is what the reader gets, also when the server lost it since.
    const std::string kept = lf_stockFile(lf_parameter("RT_traffic_week", "30"));
    // Served only long enough for the server to answer yes; it is removed before the download
    // below.
    serveStock("KEPT", kept);
    EXPECT_TRUE(lf_stockFileOnServer("KEPT"));
    fs::remove(serverFolder / "archive" / "stock" / "KEPT.xml");
    // Longer than the downloaded file, so a copy written over it without truncating would keep a
    // tail and fail the comparison below.
    writeFile("park_airport.xml", "an older, longer park file than the one downloaded now ......................");
    EXPECT_EQ(lf_downloadParkFile("archive/stock/KEPT.xml", "park_airport.xml"), "");
    EXPECT_EQ(readFile("park_airport.xml"), kept);
    // Only the downloaded copy is added; asking the server left nothing.
    EXPECT_EQ(currentFolder(), (std::vector<std::string>{"airports", "park_airport.xml"}));

    gf_forgetServerAnswers();  // a new run
    // With the answers forgotten, GONE (served since) is found and KEPT (removed from the server)
    // is not.
    EXPECT_TRUE(lf_stockFileOnServer("GONE"));
    EXPECT_FALSE(lf_stockFileOnServer("KEPT"));
}

TEST_F(ParkFileSources, FailedRequestsOfAFileAreMadeAgainAfterWaitsThatDoubleWhileAnAnswerOfTheServerIsKept) {
    using namespace std::chrono_literals;
    const auto start = std::chrono::steady_clock::now();
    DownloadSeam down;
    // The closed port makes every request of this test fail, so each ask shows up as one failure
    // line in the log.
    down.baseUrl = "https://localhost:" + std::to_string(server.closedPort) + "/downloads/";
    down.caFile = server.caFile;
    const std::string url = down.baseUrl + "P3D/archive/stock/DOWN.xml";
    const std::string failed = "Download of '" + url + "' failed";
    const std::string waitLine = "The server is asked for '" + url + "' again in ";
    // Collects the wait written after each retry line, up to the '\r' that ends the line, for
    // example "60 s".
    const auto waits = [&] {
        std::vector<std::string> found;
        const std::string log = readFile(logPath);
        for (size_t at = log.find(waitLine); at != std::string::npos; at = log.find(waitLine, at + 1))
            found.push_back(log.substr(at + waitLine.size(), log.find('\r', at) - at - waitLine.size()));
        return found;
    };
    const auto requests = [&] {
        const std::string log = readFile(logPath);
        long count = 0;
        for (size_t at = log.find(failed); at != std::string::npos; at = log.find(failed, at + 1)) ++count;
        return count;
    };
    // Seconds after the start, whether the server is asked then, and the wait
    // logged after that failure.
    const struct {
        std::chrono::seconds at;
        bool asked;
        const char* wait;
    } steps[] = {
        {0s, true, "60 s"},        {59s, false, ""},          {60s, true, "120 s"},     {179s, false, ""},
        {180s, true, "240 s"},     {419s, false, ""},         {420s, true, "480 s"},    {900s, true, "960 s"},
        {1860s, true, "1800 s"},   {3659s, false, ""},        {3660s, true, "1800 s"},  {5459s, false, ""},
    };
    gf_setDownloadSeam(down);
    // The log is shared by the whole suite, so counts are taken relative to what earlier tests
    // wrote.
    const long before = requests();
    const size_t waitsBefore = waits().size();
    long asked = 0;
    std::vector<std::string> expectedWaits;
    // Traced: asked at 0 s with a wait of 60 s, so not at 59 s but at 60 s. Waits of 120, 240, 480
    // and 960 s then give asks at 180, 420, 900 and 1860 s. The next wait would be 1920 s but
    // stays at 1800 s, so asks fall at 3660 s and then at 5460 s.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at.count());
        // The time is passed in, so the test covers an hour and a half of waits without sleeping.
        EXPECT_FALSE(lf_stockFileOnServer("DOWN", start + step.at));
        if (step.asked) {
            ++asked;
            expectedWaits.push_back(step.wait);
        }
        EXPECT_EQ(requests() - before, asked);
    }
    const std::vector<std::string> logged = waits();
    EXPECT_EQ(std::vector<std::string>(logged.begin() + static_cast<long>(waitsBefore), logged.end()), expectedWaits);

    // Another file's answer leaves the row of this one as it is.
    serverFolder = test::serveTestSimFolder(server);
    serveStock("GOOD", lf_stockFile(""));
    EXPECT_TRUE(lf_stockFileOnServer("GOOD", start + 5459s));
    gf_setDownloadSeam(down);
    // DOWN keeps its own schedule: it is asked at 5460 s as planned, not again at 5519 s, and its
    // wait stays at 1800 s.
    EXPECT_FALSE(lf_stockFileOnServer("DOWN", start + 5460s));
    EXPECT_FALSE(lf_stockFileOnServer("DOWN", start + 5519s));
    EXPECT_EQ(requests() - before, asked + 1);
    EXPECT_EQ(waits().back(), "1800 s");

    // A file and a "not there" are the server's answers: kept for the run.
    serverFolder = test::serveTestSimFolder(server);
    // A 404 is an answer. GONE is not asked again, even 100000 s later and after it is served.
    EXPECT_FALSE(lf_stockFileOnServer("GONE", start));
    serveStock("GONE", lf_stockFile(""));
    EXPECT_FALSE(lf_stockFileOnServer("GONE", start + 100000s));
    EXPECT_TRUE(lf_stockFileOnServer("GOOD", start + 100000s)) << "asked again, the server would say 404";
    // The lookup uses the kept yes as well.
    EXPECT_EQ(gf_findParkFile("GOOD"), "archive/stock/GOOD.xml");
}

TEST_F(ParkFileSources, AStockFileIsDownloadedOnceForTheLookupAndTheReadAndWhatIsLearnedComesBack) {
    serveStock("LSZK", test::apfText(test::apfHeader("stock"),
                                     "<parkpos id=\"A1\" latitude=\"47.25\" longitude=\"8.5\" radius=\"20\"/>"));
    const std::string name = gf_findParkFile("LSZK");
    ASSERT_EQ(name, "archive/stock/LSZK.xml");
    // Removed right after the lookup, so the read below can only succeed from the copy the lookup
    // downloaded.
    fs::remove(serverFolder / "archive" / "stock" / "LSZK.xml");
    // The global flag is cleared so this test does not depend on what earlier code left in it.
    parkFileHandmade = false;
    std::vector<ParkStand> stands;
    ASSERT_EQ(gf_readApf("LSZK", name, parkFileInfo, parkQuality, stands), "");
    ASSERT_EQ(stands.size(), 1u);
    // The added option is saved into the learned file of the stock file, under "stock" in the
    // learned folder. The second read returns it, though the server no longer has the stock file.
    stands[0].options.push_back(test::optionOf("HBNEW", 3, {7}, 1));
    ASSERT_TRUE(gf_saveApf("LSZK", stands));
    EXPECT_TRUE(fs::exists(learnedFolder / "stock" / "LSZK.xml"));
    stands.clear();
    ASSERT_EQ(gf_readApf("LSZK", name, parkFileInfo, parkQuality, stands), "");
    ASSERT_EQ(stands.at(0).options.size(), 1u);
    EXPECT_EQ(stands[0].options[0].key, "HBNEW");
}

TEST_F(ParkFileSources, AskingTheServerLeavesTheUsersFilesOfTheSameNameAlone) {
    serveStock("LSZH", lf_stockFile(""));
    // The user's files under names built from the code. Asking the server must neither change them
    // nor add any file beside them.
    writeFile("LSZH.xml", "the user's own file");
    writeFile("archive_stock_LSZH.xml", "another of the user's files");
    EXPECT_TRUE(lf_stockFileOnServer("LSZH"));
    EXPECT_EQ(readFile("LSZH.xml"), "the user's own file");
    EXPECT_EQ(readFile("archive_stock_LSZH.xml"), "another of the user's files");
    EXPECT_EQ(currentFolder(), (std::vector<std::string>{"LSZH.xml", "airports", "archive_stock_LSZH.xml"}));
}

TEST_F(ParkFileSources, ALookIntoAServerFileRemovesItsCopy) {
    serveStock("STCK", lf_stockFile(""));
    writeFile(myOrbxFolder / "ORBX.xml", "local");
    std::vector<fs::path> looked;
    // Records each path it is given, checks that the file exists while it is looked at, and
    // returns a value that differs from the fallback.
    const auto look = [&](const fs::path& path) {
        looked.push_back(path);
        EXPECT_TRUE(fs::exists(path));
        return 1.5;
    };
    // A server file is copied to the given name, looked at, and removed afterwards.
    EXPECT_EQ(gf_lookIntoParkFile("STCK", "airport.xml", look, 100.0), 1.5);
    EXPECT_FALSE(fs::exists("airport.xml"));
    // A local file is looked at where it lies and kept.
    EXPECT_EQ(gf_lookIntoParkFile("ORBX", "airport.xml", look, 100.0), 1.5);
    EXPECT_TRUE(fs::exists(myOrbxFolder / "ORBX.xml"));
    // With no park file the look is never called, and the fallback 100.0 comes back.
    EXPECT_EQ(gf_lookIntoParkFile("NONE", "airport.xml", look, 100.0), 100.0);
    EXPECT_EQ(looked, (std::vector<fs::path>{"airport.xml", myOrbxFolder / "ORBX.xml"}));
    EXPECT_EQ(currentFolder(), std::vector<std::string>{"airports"});
}

TEST_F(ParkFileSources, AStockFileWithQualityAndMoreThan26WeeksSuitsOfflineLearning) {
    // The rule traced by the rows: a Qf_ parameter must be present (a Qf_soft of 0 is enough), and
    // RT_traffic_week must exceed 26, so 26 fails and 27 passes. A broken or missing file is
    // unsuitable and logged.
    const struct {
        const char* code;
        std::string bytes;  // empty: not on the server
        bool suitable;
        const char* logged;
    } cases[] = {
        {"WK26", lf_stockFile(lf_parameter("Qf_real", "50") + lf_parameter("RT_traffic_week", "26")), false,
         "WK26 not suitable for offline learning"},
        {"WK27", lf_stockFile(lf_parameter("Qf_real", "50") + lf_parameter("RT_traffic_week", "27")), true, nullptr},
        {"SOFT", lf_stockFile(lf_parameter("Qf_soft", "0") + lf_parameter("RT_traffic_week", "27")), true, nullptr},
        {"NOQF", lf_stockFile(lf_parameter("RT_traffic_week", "60")), false,
         "NOQF not suitable for offline learning"},
        {"NOWK", lf_stockFile(lf_parameter("Qf_real", "80")), false, "NOWK not suitable for offline learning"},
        {"BROK", "<parameters><parameter name=", false, "Failed to load BROK.xml"},
        {"MISS", "", false, "===> Failed to download "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // An empty text means the code is not served, so the check meets a failed download.
        if (!c.bytes.empty()) serveStock(c.code, c.bytes);
        EXPECT_EQ(lf_suitableForOfflineLearning(c.code), c.suitable);
        EXPECT_EQ(currentFolder(), std::vector<std::string>{"airports"});
        if (c.logged) {
            // The log keeps growing over the cases, so each expected line only needs to appear
            // somewhere in it.
            EXPECT_NE(readFile(logPath).find(c.logged), std::string::npos);
        }
    }
}

// One scan's checks: a "not there" is an answer and the next airport is
// asked; once a request failed otherwise, the server is asked nothing more,
// not even once it could answer again.
TEST_F(ParkFileSources, AScanAsksTheServerNothingMoreOnceARequestFailed) {
    const std::string suitable =
        lf_stockFile(lf_parameter("Qf_real", "50") + lf_parameter("RT_traffic_week", "30"));
    const std::string closedBase = "https://localhost:" + std::to_string(server.closedPort) + "/downloads/";
    const auto countInLog = [&](const std::string& text) {
        const std::string log = readFile(logPath);
        long count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    };
    // Only failures against the closed port are counted, so the "not there" of MISS adds nothing.
    const std::string failedLine = "Download of '" + closedBase;
    const long failedBefore = countInLog(failedLine);
    const long skippedBefore = countInLog("are not asked for");
    const struct {
        const char* code;
        bool served;      // the server has its stock file
        bool serverDown;  // the server cannot be reached from this step on
        bool serverBack;  // the server answers again from this step on
        bool suitable;
        long failedRequests;  // so far
    } steps[] = {
        {"MISS", false, false, false, false, 0}, {"WK30", true, false, false, true, 0},
        {"DOWN", false, true, false, false, 1},  {"NEXT", true, false, false, false, 1},
        {"LAST", true, false, true, false, 1},
    };
    // Traced: MISS gets a "not there", which is an answer, so WK30 is still asked and found
    // suitable. DOWN fails once. NEXT and LAST are served but not asked, even after the server is
    // back at LAST, so the failure count stays 1.
    OfflineLearningCheck check;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.code);
        if (step.serverDown) {
            // From this step on, downloads go to the closed port; the helper returns the base URL
            // it set.
            EXPECT_EQ(test::downloadFromPort(server, server.closedPort), closedBase);
        }
        if (step.serverBack) serverFolder = test::serveTestSimFolder(server);
        if (step.served) serveStock(step.code, suitable);
        EXPECT_EQ(check.suitable(step.code), step.suitable);
        EXPECT_EQ(countInLog(failedLine) - failedBefore, step.failedRequests);
    }
    // The skipped asks of NEXT and LAST leave a single "are not asked for" line.
    EXPECT_EQ(countInLog("are not asked for") - skippedBefore, 1);
    EXPECT_EQ(currentFolder(), std::vector<std::string>{"airports"});
}

TEST_F(ParkFileSources, TheClosestAirportLooksIntoTheParkFilesOfBothAirportsWhereverTheyAre) {
    // AAAA lies 3 nm east of the point with a park file of its own, BBBB 4 nm
    // east with a stock file on the server; BBBB's stand is the nearer one.
    fs::create_directories("input");
    // Traced at latitude 47.3, where a degree of longitude is about 40.7 nm: AAAA, 0.0739 degrees
    // east, is about 3 nm away, and BBBB, 0.0985 degrees east, about 4 nm.
    writeFile(fs::path("input") / "list.xml", R"(<airports><airport code="AAAA" lat="47.3" lon="8.4739" alt="1400"/>)"
                          R"(<airport code="BBBB" lat="47.3" lon="8.4985" alt="1400"/></airports>)");
    // AAAA's own stand at 8.42 is about 0.8 nm from the point and B12 at 8.401 about 0.04 nm, so
    // B12 decides, although AAAA is the nearer airport.
    writeFile(myThirdpartyFolder / "AAAA.xml", R"(<meta/><parkpositions><parkpos id="A1" latitude="47.3" longitude="8.42"/></parkpositions>)");
    serveStock("BBBB", R"(<meta/><parkpositions><parkpos id="B12" latitude="47.3" longitude="8.401"/></parkpositions>)");
    // The airport list is global. It is cleared before reading and after the lookup, so no other
    // test sees these two airports.
    gf_forgetAirports();
    ASSERT_TRUE(gf_readAirports("list.xml"));
    const std::optional<AirportRecord> found = gf_closestAirport(LatLon{47.3, 8.4});
    gf_forgetAirports();
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->code, "BBBB");
    EXPECT_NE(readFile(logPath).find("but stand B12 at neighbouring airport BBBB is closer"), std::string::npos);
    // BBBB's stock file was looked into without leaving a copy behind.
    EXPECT_EQ(currentFolder(), (std::vector<std::string>{"airports", "input"}));
}

}  // namespace
}  // namespace vorn
