// The start-up check of the data files against the local HTTPS server.
#include "core/data_file_versions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "core/download.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/stream_encrypt.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/settings_file.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::readFile;
using test::writeFile;

// The key that encrypts the files the server offers and that the check is given. Downloads
// therefore decrypt under the key they were made with.
const DataFileKey kTestKey{1, 2, 3, 4, 5, 6, 7, 8};
// Content of the local copies in tests that expect them untouched. No served file has these bytes,
// so any replacement shows in the comparisons.
const std::string kOldCopy = "old local copy\r\n";

// Produces what the server offers for a data file: plain run through the stream encryption under
// kTestKey.
std::string encrypted(const std::string& plain) {
    std::istringstream in(plain);
    std::ostringstream out;
    gf_encryptStream(kTestKey, in, out);
    return out.str();
}

// Builds versions.json text, leaving out an entry whose argument is empty. The extra "other"
// member is always appended, so each test also shows that an unknown key does not spoil the file.
// Example: versionsJson(version(3, 0, 0), "") gives {"aig": {...}, "other": 7}.
std::string versionsJson(const std::string& aig, const std::string& dbase) {
    std::string text = "{";
    if (!aig.empty()) text += "\"aig\": " + aig;
    if (!aig.empty() && !dbase.empty()) text += ", ";
    if (!dbase.empty()) text += "\"dbase\": " + dbase;
    return text + ", \"other\": 7}";
}

// Formats one entry as three integers. For example, version(2, 3, 4) gives {"major": 2, "minor":
// 3, "patch": 4}, which the settings then hold as "2.3.4".
std::string version(int major, int minor, int patch) {
    return "{\"major\": " + std::to_string(major) + ", \"minor\": " + std::to_string(minor) +
           ", \"patch\": " + std::to_string(patch) + "}";
}

// Each test serves its own folder and points the download base at it. The settings folder dir and
// the settings file come from SettingsFileTest.
class DataFileVersionsTest : public test::SettingsFileTest {
protected:
    // One CurlGlobal lives for the whole suite: it is created before any test's transfer and
    // deleted after the last.
    static void SetUpTestSuite() { curl = new CurlGlobal; }
    static void TearDownTestSuite() {
        delete curl;
        curl = nullptr;
    }

    void SetUp() override {
        // The base SetUp runs first, since dir and the settings it prepares are used below.
        SettingsFileTest::SetUp();
        server = test::httpsServer();
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // The served folder is "versions-<test name>". Removing it first clears files an earlier
        // run of the same test left.
        served = server.downloads / ("versions-" + name);
        fs::remove_all(served);
        fs::create_directories(served);
        writeFile(served / "AIG-regcodes.enc", encrypted("<regcodes/>"));
        writeFile(served / "dbase.enc", encrypted("<dbase/>"));
        // The trailing slash lets the check append file names such as versions.json directly.
        useBase(server.origin + "/downloads/" + served.filename().string() + "/");
        // The input folder must exist. expectNothingChanged then counts exactly the two local
        // copies in it.
        fs::create_directories(dir / inputFolder);
    }
    void TearDown() override {
        // The seam is reset before the base teardown, so later suites do not inherit this test's
        // base URL or CA file.
        gf_resetDownloadSeam();
        SettingsFileTest::TearDown();
    }

    void useBase(const std::string& base) {
        DownloadSeam seam;
        seam.baseUrl = base;
        // Short limits let the "hanging server" case fail well inside the 15 s each case allows.
        seam.connectTimeout = 2000ms;
        seam.lowSpeedTime = 2s;
        // Trusts the test server's own CA, so its certificate passes.
        seam.caFile = server.caFile;
        gf_setDownloadSeam(seam);
    }
    void serveVersions(const std::string& text) { writeFile(served / "versions.json", text); }
    void keepLocalCopies() {
        writeFile(dir / regcodesEncPath, kOldCopy);
        writeFile(dir / dbaseEncPath, kOldCopy);
    }
    // Runs the start-up check on dir with the key the served files were encrypted with.
    void check() { gf_checkDataFileVersions(dir, kTestKey); }
    // Both local copies are what they were and the settings did not change.
    void expectNothingChanged(const std::string& aig, const std::string& dbase) {
        EXPECT_EQ(readFile(dir / regcodesEncPath), kOldCopy);
        EXPECT_EQ(readFile(dir / dbaseEncPath), kOldCopy);
        EXPECT_EQ(AIG_VERSION.value(), aig);
        EXPECT_EQ(DBASE_VERSION.value(), dbase);
        // Exactly two entries: no temporary or half-downloaded file is left in the input folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / inputFolder), fs::directory_iterator()), 2);
    }

    static CurlGlobal* curl;
    test::HttpsServer server;
    fs::path served;
};

CurlGlobal* DataFileVersionsTest::curl = nullptr;

TEST_F(DataFileVersionsTest, EmptySettingsDownloadBothFiles) {
    // The settings start empty, and empty counts as older than any served version, so both files
    // are fetched.
    serveVersions(versionsJson(version(1, 0, 0), version(2, 3, 4)));
    check();
    EXPECT_EQ(readFile(dir / regcodesEncPath), readFile(served / "AIG-regcodes.enc"));
    EXPECT_EQ(readFile(dir / dbaseEncPath), readFile(served / "dbase.enc"));
    EXPECT_EQ(AIG_VERSION.value(), "1.0.0");
    EXPECT_EQ(DBASE_VERSION.value(), "2.3.4");
    EXPECT_TRUE(logHas("aig updated to 1.0.0"));
    EXPECT_TRUE(logHas("dbase updated to 2.3.4"));
    const auto saved = test::readEntries(file);
    EXPECT_EQ(test::valueOf(saved, "AIG_VERSION"), "1.0.0");
    EXPECT_EQ(test::valueOf(saved, "DBASE_VERSION"), "2.3.4");
    // The fetched versions.json is kept in dir itself, not in the input folder.
    EXPECT_TRUE(fs::exists(dir / "versions.json"));
}

TEST_F(DataFileVersionsTest, NewerServerVersionsOnlyAreFetched) {
    // aig: equal and present; dbase: the server is older (numeric comparison).
    AIG_VERSION.assign("1.10.0");
    // Both settings hold 1.10.0. The server offers aig 1.10.0 (equal) and dbase 1.9.9. As numbers
    // 9 < 10, so dbase is older, even though "1.9.9" sorts after "1.10.0" as text.
    DBASE_VERSION.assign("1.10.0");
    keepLocalCopies();
    serveVersions(versionsJson(version(1, 10, 0), version(1, 9, 9)));
    check();
    expectNothingChanged("1.10.0", "1.10.0");
    EXPECT_TRUE(logHas("aig version up-to-date"));
    EXPECT_TRUE(logHas("dbase version up-to-date"));

    // Equal versions, but the local file is gone: fetched again.
    fs::remove(dir / dbaseEncPath);
    // Versions are equal now, yet the missing local dbase file must still be fetched.
    serveVersions(versionsJson(version(1, 10, 0), version(1, 10, 0)));
    check();
    EXPECT_EQ(readFile(dir / dbaseEncPath), readFile(served / "dbase.enc"));
    EXPECT_EQ(DBASE_VERSION.value(), "1.10.0");
}

TEST_F(DataFileVersionsTest, MissingEntryIsReportedAndTheOtherStillHandled) {
    // Only aig is listed. It is fetched as 3.0.0, newer than the empty setting, while dbase is
    // reported and left alone.
    serveVersions(versionsJson(version(3, 0, 0), ""));
    keepLocalCopies();
    check();
    EXPECT_TRUE(logHas("===> dbase version not found"));
    EXPECT_EQ(AIG_VERSION.value(), "3.0.0");
    EXPECT_EQ(readFile(dir / dbaseEncPath), kOldCopy);
    EXPECT_EQ(DBASE_VERSION.value(), "");
}

TEST_F(DataFileVersionsTest, FailuresKeepTheLocalFilesAndVersions) {
    const std::string name = served.filename().string();
    const struct {
        const char* what;
        std::string base;     // empty: the test's own folder
        std::string versions; // served as versions.json
        const char* logLine;
    } cases[] = {
        {"404 on the data files", "", versionsJson(version(9, 0, 0), version(9, 0, 0)), "===> Downloading '"},
        {"server down", "https://localhost:" + std::to_string(server.closedPort) + "/downloads/", "",
         "===> Downloading version info from my web site failed!"},
        {"an HTML page", "", "<html><body>Maintenance</body></html>",
         "===> versions.json is not valid JSON, the data files stay as they are"},
        {"entries of the wrong type", "", R"({"aig": "9.0.0", "dbase": {"major": 9, "minor": "0", "patch": 0}})",
         nullptr},
        {"a number beyond 32 bits", "", versionsJson(version(1, 0, 0), "{\"major\": 4294967296, \"minor\": 0, \"patch\": 0}"),
         nullptr},
        {"redirect to a failure", server.origin + "/redirect/downloads/no-such-folder/", "",
         "===> Downloading version info from my web site failed!"},
        {"a hanging server", server.origin + "/hang/downloads/" + name + "/", "",
         "===> Downloading version info from my web site failed!"},
    };
    // Each case restarts from the same state: both versions at 1.0.0, the old local copies, and no
    // data files on the server. Any attempt to download one then fails with 404.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIG_VERSION.assign("1.0.0");
        DBASE_VERSION.assign("1.0.0");
        keepLocalCopies();
        fs::remove(served / "AIG-regcodes.enc");
        fs::remove(served / "dbase.enc");
        // An empty string serves an empty versions.json; in those cases the base points elsewhere
        // anyway.
        serveVersions(c.versions);
        useBase(c.base.empty() ? server.origin + "/downloads/" + name + "/" : c.base);
        // Marks the log, so newLogLines returns only the lines of this case.
        markLog();
        const auto start = std::chrono::steady_clock::now();
        check();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
        expectNothingChanged("1.0.0", "1.0.0");
        if (c.logLine) {
            bool found = false;
            // rfind(prefix, 0) == 0 tests that a line starts with the expected text.
            for (const std::string& line : newLogLines()) found = found || line.rfind(c.logLine, 0) == 0;
            EXPECT_TRUE(found) << c.logLine;
        }
    }
}

TEST_F(DataFileVersionsTest, FileThatDoesNotDecryptIsNotTaken) {
    // The served dbase is not encrypted. Its version 2.0.0 is newer than 1.0.0, so it is
    // downloaded and must then be refused, while aig at an equal 5.0.0 is not fetched.
    writeFile(served / "dbase.enc", "<html>not a data file</html>");
    DBASE_VERSION.assign("1.0.0");
    AIG_VERSION.assign("5.0.0");
    keepLocalCopies();
    serveVersions(versionsJson(version(5, 0, 0), version(2, 0, 0)));
    check();
    expectNothingChanged("5.0.0", "1.0.0");
}

}  // namespace
}  // namespace vorn
