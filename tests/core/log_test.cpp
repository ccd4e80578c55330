#include "core/log.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include "core/run_flags.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::freshDir;
using test::readFile;
using test::splitLines;

const std::regex kBanner(R"(^(Mon|Tue|Wed|Thu|Fri|Sat|Sun) \w{3} \d\d \d\d:\d\d:\d\d \d{4} \(utc\) Corvane_P3D version \d+\.\d+\.\d+ for Prepar3D v5/v6$)");

void runOnce(const fs::path& path, std::string_view line) {
    LogFile log;
    log.open(path);
    log.writeLine({}, line);
}

TEST(LogFileTest, KeepsTwoPreviousGenerations) {
    const fs::path dir = freshDir();
    const fs::path log = dir / "Log.txt";

    runOnce(log, "run 1");
    EXPECT_FALSE(fs::exists(dir / "Log0.txt"));
    runOnce(log, "run 2");
    runOnce(log, "run 3");

    const auto current = splitLines(readFile(log));
    const auto previous = splitLines(readFile(dir / "Log0.txt"));
    const auto oldest = splitLines(readFile(dir / "Log00.txt"));
    ASSERT_EQ(current.size(), 2u);
    EXPECT_TRUE(std::regex_match(current[0], kBanner)) << current[0];
    EXPECT_EQ(current[1], "run 3");
    EXPECT_EQ(previous.at(1), "run 2");
    EXPECT_EQ(oldest.at(1), "run 1");
    EXPECT_TRUE(std::regex_match(oldest[0], kBanner));

    runOnce(log, "run 4");
    EXPECT_EQ(splitLines(readFile(dir / "Log00.txt")).at(1), "run 2");
}

TEST(LogFileTest, LinesEndInCrLfAndClosedLogDropsLines) {
    const fs::path dir = freshDir();
    LogFile log;
    log.writeLine({}, "before open");  // lost without error
    log.open(dir / "Log.txt");
    log.writeLine("===> ", "x");
    const std::string text = readFile(dir / "Log.txt");
    EXPECT_EQ(text.find("before open"), std::string::npos);
    EXPECT_NE(text.find("\r\n===> x\r\n"), std::string::npos);
}

TEST(LogFileTest, NameWithoutDotIsNotBackedUp) {
    const fs::path dir = freshDir();
    runOnce(dir / "Logfile", "a");
    runOnce(dir / "Logfile", "b");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(LogFileTest, UnwritableLogThrowsWithPath) {
    const fs::path dir = freshDir();
    fs::create_directories(dir / "Log.txt");  // a folder where the file should be
    LogFile log;
    try {
        log.open(dir / "Log.txt");
        FAIL() << "no exception";
    } catch (const fs::filesystem_error&) {
        // the backup step already trips over the folder
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Failed to write file ", 0), 0u) << e.what();
    }
}

// The program's own writers on Log.txt in the test's working folder.
class ProgramLogTest : public testing::Test {
protected:
    static void SetUpTestSuite() { gf_openLog(); }
    void SetUp() override {
        stopRequested = false;
        windowClosed = false;
    }
    void TearDown() override { SetUp(); }
    static std::vector<std::string> lines() { return splitLines(readFile("Log.txt")); }
};

TEST_F(ProgramLogTest, WritersAddTheirPrefixes) {
    gf_logLine("plain x");
    gf_logMarked("marked x");
    gf_logIndented("indented x");
    gf_logUnlessStopping("unless x");
    const auto all = lines();
    ASSERT_GE(all.size(), 5u);
    EXPECT_TRUE(std::regex_match(all[0], kBanner)) << all[0];
    const std::vector<std::string> tail(all.end() - 4, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"plain x", "===> marked x", "          indented x", "unless x"}));
}

TEST_F(ProgramLogTest, UnlessStoppingIsSilentWhileStoppingOrClosed) {
    stopRequested = true;
    gf_logUnlessStopping("hidden while stopping");
    gf_logLine("shown while stopping");
    stopRequested = false;
    windowClosed = true;
    gf_logUnlessStopping("hidden while closed");
    const std::string text = readFile("Log.txt");
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_NE(text.find("shown while stopping\r\n"), std::string::npos);
}

TEST_F(ProgramLogTest, LinesFromEightThreadsNeverInterleave) {
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 500;
    const std::string payload(200, 'p');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &payload] {
            for (int i = 0; i < kLinesEach; ++i) gf_logLine("T" + std::to_string(t) + " " + payload);
        });
    for (auto& th : threads) th.join();

    int counted = 0;
    const std::regex whole("^T[0-7] p{200}$");
    for (const auto& line : lines()) {
        // The banner begins with the weekday, which may begin with a T too.
        if (line.size() < 2 || line[0] != 'T' || line[1] < '0' || line[1] > '9') continue;
        EXPECT_TRUE(std::regex_match(line, whole)) << line.substr(0, 40);
        ++counted;
    }
    EXPECT_EQ(counted, kThreads * kLinesEach);
}

}  // namespace
}  // namespace vorn
