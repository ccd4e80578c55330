/*
 * Finds the local HTTPS test server through its state JSON and points the program's downloads at
 * it by calling gf_setDownloadSeam with a fresh seam. Folders and URLs are kept apart per test by
 * the running test's name.
 */
#include "support/https_server.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "core/download.h"
#include "support/files.h"

namespace vorn::test {

namespace fs = std::filesystem;

namespace {

// Per-test folders and URLs use only the test's own name, without the suite name.
std::string lf_testName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

}  // namespace

// The server runs on the build machine; under Wine its paths are on drive Z:.
HttpsServer httpsServer() {
    // A sandboxed test's own server (tools/wine-sandbox), else the fixture's.
    const char* sandboxState = std::getenv("CORVANE_HTTPS_SERVER_STATE");
    const std::string fixtureState = CORVANE_BINARY_DIR "/testrun/https_server/state.json";
    // An empty variable counts as unset. Either path goes through hostPath, so on Windows builds a
    // Unix path lands on drive Z:.
    const fs::path state = hostPath(sandboxState && *sandboxState ? sandboxState : fixtureState);
    std::ifstream in(state, std::ios::binary);
    if (!in)
        throw std::runtime_error("the test HTTPS server is not running (no " + state.string() +
                                 "); run this test through ctest");
    // parse and at throw on a malformed file or a missing key, so an incomplete state fails the
    // test instead of yielding zeros.
    const nlohmann::json json = nlohmann::json::parse(in);
    HttpsServer server;
    server.origin = "https://localhost:" + std::to_string(json.at("port").get<int>());
    server.downloads = hostPath(json.at("root").get<std::string>()) / "downloads";
    // make_preferred turns the separators into the platform's own, which are backslashes on
    // Windows.
    server.caFile = hostPath(json.at("ca_file").get<std::string>()).make_preferred().string();
    server.otherCaFile = hostPath(json.at("other_ca_file").get<std::string>()).make_preferred().string();
    server.closedPort = json.at("closed_port").get<int>();
    server.stallPort = json.at("stall_port").get<int>();
    return server;
}

std::string downloadFromPort(const HttpsServer& server, int port) {
    DownloadSeam seam;
    // Only the base URL and the CA are set, and the seam's other fields keep their defaults.
    seam.baseUrl = "https://localhost:" + std::to_string(port) + "/downloads/";
    seam.caFile = server.caFile;
    gf_setDownloadSeam(seam);
    return seam.baseUrl;
}

std::string testDownloadsUrl(const HttpsServer& server) { return server.origin + "/downloads/" + lf_testName() + "/"; }

fs::path serveTestSimFolder(const HttpsServer& server) {
    // Short limits make a stalling or unreachable server fail within seconds.
    constexpr auto kConnectTimeout = std::chrono::milliseconds{2000};
    constexpr auto kLowSpeedTime = std::chrono::seconds{2};
    const std::string name = lf_testName();
    // The test's whole folder is removed, not just P3D, so files left from an earlier run cannot
    // be served.
    fs::remove_all(server.downloads / name);
    const fs::path folder = server.downloads / name / "P3D";
    fs::create_directories(folder / "archive" / "stock");
    DownloadSeam seam;
    seam.baseUrl = testDownloadsUrl(server);
    seam.connectTimeout = kConnectTimeout;
    seam.lowSpeedTime = kLowSpeedTime;
    seam.caFile = server.caFile;
    gf_setDownloadSeam(seam);
    return folder;
}

}  // namespace vorn::test
