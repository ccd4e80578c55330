// The asker of the main loop: a question never waits for the server, not even
// for one that accepts and never answers; the answer is there later, a retry
// is asked the same way, and a stopped asker leaves no question open.
#include "airports/server_answers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "airports/park_file_sources.h"
#include "core/download.h"
#include "core/log.h"
#include "support/files.h"
#include "support/https_server.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ServerAskerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        curl = new CurlGlobal;
        gf_openLog();
        logPath = fs::absolute("Log.txt");
    }
    static void TearDownTestSuite() {
        gf_resetDownloadSeam();
        delete curl;
        curl = nullptr;
    }
    void SetUp() override {
        server = test::httpsServer();
        serverFolder = test::serveTestSimFolder(server);
        gf_forgetServerAnswers();
        current.emplace(test::freshDir());
    }
    void TearDown() override {
        current.reset();
        gf_resetDownloadSeam();
        gf_forgetServerAnswers();
    }

    // Downloads go to the server's port that accepts and never answers.
    void stallServer() const {
        DownloadSeam stalled;
        stalled.baseUrl = "https://localhost:" + std::to_string(server.stallPort) + "/downloads/";
        stalled.caFile = server.caFile;
        gf_setDownloadSeam(stalled);
    }
    void serveStock(const std::string& code) const {
        test::writeFile(serverFolder / "archive" / "stock" / (code + ".xml"), "<parameters/>");
    }

    inline static CurlGlobal* curl = nullptr;
    inline static fs::path logPath;
    test::HttpsServer server;
    fs::path serverFolder;
    std::optional<test::ScopedCurrentFolder> current;
};

TEST_F(ServerAskerTest, AQuestionNeverWaitsForAHangingServerAndItsAnswerComesLater) {
    const auto now = std::chrono::steady_clock::now();
    const std::string name = gf_stockParkFileName("HANG");
    stallServer();
    const std::string waitLine = "The server is asked for '" + gf_serverUrl(name) + "' again in 60 s";
    const ServerAsker asker;
    const uint64_t notKnownBefore = gf_serverAnswersNotKnownYet();
    EXPECT_FALSE(lf_stockFileOnServer("HANG", now));
    EXPECT_EQ(gf_serverAnswersNotKnownYet(), notKnownBefore + 1);
    // Meanwhile the request waits for its connection on the asker's thread.
    EXPECT_FALSE(gf_serverFile(name, now).known);
    EXPECT_EQ(lf_downloadParkFile(name, "park_airport.xml"), "failed to download: '" + gf_serverUrl(name) + "'");
    EXPECT_FALSE(fs::exists("park_airport.xml"));

    // Its failure comes and stands; the file is asked again after 60 s, also on the asker.
    ASSERT_TRUE(test::gf_waitUntil([&] { return gf_serverFile(name, now).known; }));
    EXPECT_FALSE(gf_serverFile(name, now + 59s).file);
    EXPECT_NE(test::readFile(logPath).find(waitLine), std::string::npos);
    serverFolder = test::serveTestSimFolder(server);
    serveStock("HANG");
    EXPECT_FALSE(gf_serverFile(name, now + 60s).known);
    ASSERT_TRUE(test::gf_waitUntil([&] { return gf_serverFile(name, now + 60s).known; }));
    EXPECT_TRUE(lf_stockFileOnServer("HANG", now + 60s));
    EXPECT_EQ(lf_downloadParkFile(name, "park_airport.xml"), "");
    EXPECT_EQ(test::readFile("park_airport.xml"), "<parameters/>");
}

TEST_F(ServerAskerTest, AStoppedAskerLeavesNoQuestionOpen) {
    const auto now = std::chrono::steady_clock::now();
    stallServer();
    {
        const ServerAsker asker;
        EXPECT_FALSE(gf_serverFile(gf_stockParkFileName("STOP"), now).known);
        EXPECT_FALSE(gf_serverFile(gf_stockParkFileName("NEXT"), now).known);
    }
    // Without an asker a question waits for the server's answer.
    serverFolder = test::serveTestSimFolder(server);
    serveStock("STOP");
    serveStock("NEXT");
    EXPECT_TRUE(lf_stockFileOnServer("STOP", now));
    EXPECT_TRUE(lf_stockFileOnServer("NEXT", now));
}

}  // namespace
}  // namespace vorn
