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
    void stallServer() const { test::downloadFromPort(server, server.stallPort); }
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

TEST_F(ServerAskerTest, AnAnswerThatTricklesOrIsLargerThanAParkFileFailsWithinTheBound) {
    const auto now = std::chrono::steady_clock::now();
    const struct {
        const char* route;  // of the test server, in place of the downloads' base
        const char* why;    // in the failure's log line
    } cases[] = {
        {"trickle", "timed out"},
        {"large", "Maximum file size exceeded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        gf_forgetServerAnswers();
        DownloadSeam seam;
        seam.baseUrl = server.origin + "/" + c.route + "/downloads/";
        seam.caFile = server.caFile;
        // Far below the wait for the answer (15 s), long enough for a handshake on a busy machine.
        seam.totalTime = std::chrono::seconds{5};
        gf_setDownloadSeam(seam);
        const std::string name = gf_stockParkFileName("SLOW");
        const ServerAsker asker;
        EXPECT_FALSE(gf_serverFile(name, now).known);
        // The request ends as a failure, and the next question is asked after the usual wait.
        ASSERT_TRUE(test::gf_waitUntil([&] { return gf_serverFile(name, now).known; }));
        const ServerReply reply = gf_serverFile(name, now);
        EXPECT_FALSE(reply.file);
        EXPECT_TRUE(reply.failed);
        const std::string log = test::readFile(logPath);
        const std::string failed = "Download of '" + gf_serverUrl(name) + "' failed: ";
        const size_t at = log.find(failed);
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(log.substr(at, log.find('\r', at) - at).find(c.why), std::string::npos) << log.substr(at, 200);
        EXPECT_NE(log.find("The server is asked for '" + gf_serverUrl(name) + "' again in 60 s"), std::string::npos);
    }
}

// Each file waits by its own failures, counted from the traffic run's start:
// failures of the scan before it and of other files do not lengthen the wait.
TEST_F(ServerAskerTest, EachFileWaitsByItsOwnFailuresOfTheTrafficRun) {
    using namespace std::chrono_literals;
    const auto start = std::chrono::steady_clock::now();
    test::downloadFromPort(server, server.closedPort);
    const auto lastWait = [&](const std::string& name) {
        const std::string line = "The server is asked for '" + gf_serverUrl(name) + "' again in ";
        const std::string log = test::readFile(logPath);
        const size_t at = log.rfind(line);
        if (at == std::string::npos) return std::string();
        return log.substr(at + line.size(), log.find('\r', at) - at - line.size());
    };
    // A question at that time, and the wait logged after its failure ("" when
    // the failure stands and the server is not asked).
    struct Step {
        const char* code;
        std::chrono::seconds at;
        const char* wait;
    };
    const Step scan[] = {{"DOWN", 0s, "60 s"}, {"DOWN", 60s, "120 s"}, {"DOWN", 180s, "240 s"}};
    const Step run[] = {
        {"DOWN", 200s, "60 s"},  {"NEXT", 200s, "60 s"},  {"DOWN", 259s, ""},       {"NEXT", 259s, ""},
        {"DOWN", 260s, "120 s"}, {"NEXT", 260s, "120 s"}, {"NEXT", 379s, ""},       {"DOWN", 380s, "240 s"},
        {"NEXT", 380s, "240 s"}, {"DOWN", 619s, ""},      {"DOWN", 620s, "480 s"},  {"NEXT", 620s, "480 s"},
    };
    const auto ask = [&](const Step& step, bool asker) {
        SCOPED_TRACE(std::string(step.code) + " at " + std::to_string(step.at.count()) + " s");
        const std::string name = gf_stockParkFileName(step.code);
        const std::string before = lastWait(name);
        const ServerReply reply = gf_serverFile(name, start + step.at);
        if (*step.wait == '\0') {
            EXPECT_TRUE(reply.known);
            EXPECT_TRUE(reply.failed);
            EXPECT_EQ(lastWait(name), before);
            return;
        }
        if (asker) {
            EXPECT_FALSE(reply.known);
            ASSERT_TRUE(test::gf_waitUntil([&] { return gf_serverFile(name, start + step.at).known; }));
        }
        EXPECT_TRUE(gf_serverFile(name, start + step.at).failed);
        EXPECT_EQ(lastWait(name), step.wait);
    };
    // The start-up's scan asks without an asker.
    for (const Step& step : scan) ask(step, false);
    const ServerAsker asker;
    for (const Step& step : run) ask(step, true);
}

}  // namespace
}  // namespace vorn
