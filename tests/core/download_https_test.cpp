/*
 * Tests the HTTPS download routines against a local test server: a transfer either replaces its
 * target whole or leaves the old file byte-identical, with no leftover in the folder. The fixture
 * creates one CurlGlobal per suite and opens the log. Each test gets its own served folder holding
 * file.bin, a fresh folder whose target already holds kOldBytes, and a seam that trusts the test
 * server's CA and has short timeouts. TearDown resets the seam. Tests vary the URL, limits, CA
 * file and verification callback, then check the result, the HTTP status, the elapsed time, the
 * target's bytes and the last line of Log.txt.
 */
#include "core/download.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "core/log.h"
#include "core/stream_decrypt.h"
#include "core/stream_encrypt.h"
#include "support/files.h"
#include "support/https_server.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::freshDir;
using test::readFile;
using test::writeFile;

// Shortened for the tests: a hang must fail well within the test's patience.
constexpr auto kTestConnectTimeout = 2000ms;
// A transfer that stalls is given up after this long, so the hang cases fail quickly.
constexpr auto kTestLowSpeedTime = 2s;
// Upper bound for each failing case, well above the 2 s connect and 2 s stall limits, so a missed
// limit shows as a failure instead of a long wait.
constexpr auto kSlowestFailure = 15s;

// The explicit lengths keep the bytes after the embedded NUL. With the CR, LF and 0x1a bytes, any
// text-mode or C-string handling of the data would break the byte comparisons.
const std::string kOldBytes = std::string("old file\r\n\0\x1a tail", 16);
const std::string kNewBytes = std::string("new file\n\0\x1a\xff longer tail", 22);

class DownloadTest : public testing::Test {
protected:
    // Created once, before any test's transfer, and deleted after the last one.
    static void SetUpTestSuite() {
        curl = new CurlGlobal;
        // Opened once, so Log.txt collects the lines the tests read back with splitLines.
        gf_openLog();
    }
    static void TearDownTestSuite() {
        gf_resetDownloadSeam();
        delete curl;
        curl = nullptr;
    }

    void SetUp() override {
        server = test::httpsServer();
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // The served folder is named after the test, so tests do not share served files. Removing
        // it first clears what an earlier run of the same test left.
        served = server.downloads / name;
        fs::remove_all(served);
        fs::create_directories(served);
        writeFile(served / "file.bin", kNewBytes);
        folderUrl = server.origin + "/downloads/" + name + "/";
        dir = freshDir();
        // The target already exists with kOldBytes, so every test can see whether a transfer
        // replaced or kept it.
        target = dir / "dbase.enc";
        writeFile(target, kOldBytes);
        // Each test starts from the trusting seam; tests that change it set a new one, and
        // TearDown resets it.
        gf_setDownloadSeam(trustingSeam());
    }
    void TearDown() override { gf_resetDownloadSeam(); }

    // Builds a seam with the test server's downloads folder as base URL, the short test limits,
    // and the server's own CA file, so its certificate is accepted.
    DownloadSeam trustingSeam() const {
        DownloadSeam seam;
        seam.baseUrl = server.origin + "/downloads/";
        seam.connectTimeout = kTestConnectTimeout;
        seam.lowSpeedTime = kTestLowSpeedTime;
        seam.caFile = server.caFile;
        return seam;
    }

    // Downloads into target with a fresh TransferHandle and default limits ({}). The optional
    // check and the status out-parameter are passed through.
    bool download(const std::string& url, const DownloadCheck& check = {}, long* httpStatus = nullptr) {
        TransferHandle handle;
        return gf_downloadUrlToFile(handle, url, target, true, check, {}, httpStatus);
    }
    // The old file is byte-identical and nothing else is in its folder.
    void expectUntouched() {
        EXPECT_EQ(readFile(target), kOldBytes);
        // A count of exactly one entry means that a failed transfer left no partial or temporary
        // file beside the target.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }

    static CurlGlobal* curl;
    test::HttpsServer server;
    fs::path served;
    std::string folderUrl;
    fs::path dir;
    fs::path target;
};

CurlGlobal* DownloadTest::curl = nullptr;

TEST_F(DownloadTest, CompleteTransferReplacesTheFile) {
    long status = 0;
    // The status out-parameter is filled with the server's answer, here 200.
    ASSERT_TRUE(download(folderUrl + "file.bin", {}, &status));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(readFile(target), kNewBytes);
    // Still one entry: the replacement left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A missing target is created; one handle serves several downloads.
    TransferHandle handle;
    // second.bin does not exist yet. Reusing the same handle for this and the next transfer shows
    // a handle is not spent by one download.
    ASSERT_TRUE(gf_downloadUrlToFile(handle, folderUrl + "file.bin", dir / "second.bin", true));
    // The server's /redirect/ prefix answers with a redirect to the rest of the path, so this
    // download only succeeds if the redirect is followed.
    ASSERT_TRUE(gf_downloadUrlToFile(handle, server.origin + "/redirect/downloads/" + served.filename().string() +
                                                 "/file.bin",
                                     dir / "third.bin", true));
    EXPECT_EQ(readFile(dir / "third.bin"), kNewBytes);
}

TEST_F(DownloadTest, FailedTransfersLeaveTheOldFile) {
    const std::string name = served.filename().string();
    // Marks cases whose status is not checked. It also seeds status, so an untouched out-parameter
    // is not mistaken for 0.
    constexpr long kAnyStatus = -1;
    const struct {
        const char* what;
        std::string url;
        long status;  // the HTTP status reported, 0 for none
    } cases[] = {
        {"404", folderUrl + "missing.bin", 404},
        {"500", server.origin + "/status/500", 500},
        {"204 is not 200", server.origin + "/status/204", 204},
        {"server down", "https://localhost:" + std::to_string(server.closedPort) + "/downloads/file.bin", 0},
        {"redirect to a 404", server.origin + "/redirect/downloads/" + name + "/missing.bin", 404},
        {"endless redirects", server.origin + "/loop", kAnyStatus},
        {"redirect to plain http", server.origin + "/redirect-http/downloads/" + name + "/file.bin", kAnyStatus},
        {"plain http", "http" + server.origin.substr(5) + "/downloads/" + name + "/file.bin", 0},
        {"short body", server.origin + "/short/downloads/" + name + "/file.bin", kAnyStatus},
        {"server never answers", server.origin + "/hang/file.bin", 0},
        {"handshake never happens", "https://localhost:" + std::to_string(server.stallPort) + "/file.bin", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        // The value is only compared when the case names a status. "Server down" and the hang
        // cases expect 0, meaning no HTTP answer at all.
        long status = kAnyStatus;
        EXPECT_FALSE(download(c.url, {}, &status));
        if (c.status != kAnyStatus) {
            EXPECT_EQ(status, c.status);
        }
        // Each case must fail within kSlowestFailure. This includes the hang and stall cases,
        // which only end through the short connect and low-speed limits.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kSlowestFailure);
        expectUntouched();
    }
    // Read after the last case, the stall port. Its failure must be the last line logged, and that
    // line must start with the download's URL.
    const auto lines = test::splitLines(readFile("Log.txt"));
    EXPECT_EQ(lines.back().rfind("Download of 'https://localhost:", 0), 0u) << lines.back();
}

// The main loop's limits end a server that never answers, or a handshake
// that never happens, within their 5 s stall and 3 s connect, while the
// default limits would wait 20 s and 15 s.
TEST_F(DownloadTest, MainLoopLimitsEndAStallWithinSeconds) {
    // The seam gets the default connect and stall limits. kMainLoopDownloadLimits is passed per
    // call, so this test shows that the per-call limits end the transfer first.
    DownloadSeam seam = trustingSeam();
    seam.connectTimeout = kDownloadConnectTimeout;
    seam.lowSpeedTime = kDownloadLowSpeedTime;
    gf_setDownloadSeam(seam);
    const struct {
        const char* what;
        std::string url;
        std::chrono::milliseconds limit;
    } cases[] = {
        {"server never answers", server.origin + "/hang/file.bin", kMainLoopDownloadLimits.lowSpeedTime},
        {"handshake never happens", "https://localhost:" + std::to_string(server.stallPort) + "/file.bin",
         kMainLoopDownloadLimits.connectTimeout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TransferHandle handle;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(gf_downloadUrlToFile(handle, c.url, target, true, {}, kMainLoopDownloadLimits));
        // Up to 2 s over the limit is allowed for connection setup and teardown.
        EXPECT_LT(std::chrono::steady_clock::now() - start, c.limit + 2s);
        expectUntouched();
    }
    // A complete transfer is not cut short.
    TransferHandle handle;
    // The same tight limits must not cut off a transfer that keeps delivering data.
    EXPECT_TRUE(gf_downloadUrlToFile(handle, folderUrl + "file.bin", target, true, {}, kMainLoopDownloadLimits));
    EXPECT_EQ(readFile(target), kNewBytes);
}

TEST_F(DownloadTest, CertificateOfAnotherCaIsRefused) {
    DownloadSeam seam = trustingSeam();
    // A CA that did not sign the server's certificate makes the TLS check fail, so nothing is
    // written.
    seam.caFile = server.otherCaFile;
    gf_setDownloadSeam(seam);
    EXPECT_FALSE(download(folderUrl + "file.bin"));
    expectUntouched();
}

#ifndef _WIN32
// Without a CA of its own a transfer trusts only the system's CAs, which do not
// know the test CA. (Wine's Schannel does not check a certificate against its
// store at all, so this runs natively; Windows itself does check.)
TEST_F(DownloadTest, UnknownCaIsRefusedByDefault) {
    DownloadSeam seam = trustingSeam();
    // With no CA file the transfer falls back to the system's CAs.
    seam.caFile.clear();
    gf_setDownloadSeam(seam);
    EXPECT_FALSE(download(folderUrl + "file.bin"));
    expectUntouched();
}
#endif

TEST_F(DownloadTest, RefusedCheckKeepsTheOldFile) {
    std::istringstream plain("<dbase/>");
    std::ostringstream encrypted;
    const DataFileKey key{};
    gf_encryptStream(key, plain, encrypted);
    writeFile(served / "dbase.enc", encrypted.str());

    // The callback gets the path of the received file. Returning false rejects it and keeps the
    // old target. file.bin is not an encrypted data file, so it is refused.
    const DownloadCheck verify = [&](const fs::path& received) { return gf_verifyDataFile(key, received); };
    EXPECT_FALSE(download(folderUrl + "file.bin", verify));
    expectUntouched();

    // dbase.enc was encrypted with the same key, so the check passes and the target takes its
    // bytes.
    ASSERT_TRUE(download(folderUrl + "dbase.enc", verify));
    EXPECT_EQ(readFile(target), encrypted.str());
}

TEST_F(DownloadTest, UnwritableTargetFails) {
    TransferHandle handle;
    // The parent folder is missing, so the output file cannot be opened. The failure is logged,
    // and the fixture's own target is not touched.
    EXPECT_FALSE(gf_downloadUrlToFile(handle, folderUrl + "file.bin", dir / "no-folder" / "x.bin", true));
    const auto lines = test::splitLines(readFile("Log.txt"));
    EXPECT_EQ(lines.back().rfind("Could not open output file: ", 0), 0u) << lines.back();
    expectUntouched();
}

TEST_F(DownloadTest, ServerSeesTheProductName) {
    target = dir / "agent.txt";
    // /user-agent sends back the request's User-Agent header as its body.
    ASSERT_TRUE(download(server.origin + "/user-agent"));
    EXPECT_EQ(readFile(target), "Corvane");
}

TEST_F(DownloadTest, DownloadFileFetchesFromTheBaseUrlAndLogs) {
    const std::string name = served.filename().string();
    // The relative name is resolved against the seam's base URL, folderUrl's parent, and the
    // success is logged with the full URL and target.
    ASSERT_TRUE(gf_downloadFile(name + "/file.bin", target));
    EXPECT_EQ(readFile(target), kNewBytes);
    EXPECT_EQ(test::splitLines(readFile("Log.txt")).back(),
              "Downloaded '" + folderUrl + "file.bin' to '" + target.string() + "'");

    writeFile(target, kOldBytes);
    EXPECT_FALSE(gf_downloadFile(name + "/missing.bin", target));
    // A failed download is logged with the full URL, and the old bytes written just before stay.
    EXPECT_EQ(test::splitLines(readFile("Log.txt")).back(), "===> Downloading '" + folderUrl + "missing.bin' failed !");
    expectUntouched();
}

TEST_F(DownloadTest, SimulatorFolderFollowsTheBaseUrl) {
    // The simulator folder is the base URL with "P3D/" appended, here the test server's downloads
    // folder.
    EXPECT_EQ(gf_simDownloadsUrl(), server.origin + "/downloads/P3D/");
    gf_resetDownloadSeam();
    // After the reset the built-in base URL applies. Only its form is checked: https and a
    // trailing /downloads/.
    const std::string base = gf_downloadsBaseUrl();
    EXPECT_EQ(base.rfind("https://", 0), 0u);
    EXPECT_TRUE(base.ends_with("/downloads/"));
    EXPECT_EQ(gf_simDownloadsUrl(), base + "P3D/");
}

}  // namespace
}  // namespace vorn
