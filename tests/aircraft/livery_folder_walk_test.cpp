/*
 * Tests lf_walkLiveryFolder and the tasks its callback starts. The walk hands the callback every
 * file named aircraft.cfg or sim.cfg, in any letter case, together with the parser to use, and
 * sends files under IVAO folders to the Ivao parser. It leaves out paths that lf_isClosedToWalk
 * closes and logs an aborted line when the directory iterator fails. ScanTasks runs each started
 * task on a thread, within the count set by gf_resetTaskLimit. Each task gives its slot back
 * through gf_workerFinished, and takeAll passes the results to the take function in start order.
 * TearDown clears stopRequested and resets the limit for the next test.
 */
#include "aircraft/livery_folder_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/log.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/scan_tasks.h"
#include "core/task_limit.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::freshDir;
using test::readFile;
using test::writeFile;

// Creates the parent folders first. The content is a single fltsim section header.
void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    writeFile(file, "[fltsim.0]\r\n");
}

// The files the walk hands on, relative to the folder (generic form), with their parser.
std::map<std::string, CfgParser> walked(const fs::path& folder) {
    // The map is keyed by path relative to the folder in generic form, so the comparison depends
    // neither on the walk's order nor on the path separator.
    std::map<std::string, CfgParser> files;
    lf_walkLiveryFolder(folder, [&](CfgParser parser, const fs::path& file) {
        files[file.lexically_relative(folder).generic_string()] = parser;
    });
    return files;
}

class LiveryFolderWalkTest : public testing::Test {
protected:
    void SetUp() override {
        dir = freshDir();
        gf_openLog();
    }
    void TearDown() override {
        stopRequested.store(false);
        gf_resetTaskLimit();
    }
    fs::path dir;
};

TEST_F(LiveryFolderWalkTest, TakesAircraftAndSimCfgFilesAndRoutesIvaoFiles) {
    // The .bak, .ini and myaircraft.cfg files are not handed on, nor is anything under the
    // lowercase airport_vehicles folder. Of the two lowercase IVAO folders, only ivao_x-csl is
    // given the Ivao parser.
    for (const char* name : {"a/Aircraft.CFG", "b/AIRCRAFT.cfg", "c/sim.cfg", "d/aircraft.cfg.bak", "e/aircraft.ini",
                             "f/myaircraft.cfg", "Airport Vehicles/tug/aircraft.cfg", "airport_vehicles/tug/aircraft.cfg",
                             "IVAO_MTL/A320/aircraft.cfg", "lower/ivao_mtl/A320/aircraft.cfg", "x/ivao_x-csl/B738/sim.cfg"})
        touch(dir / name);
    fs::create_directories(dir / "g" / "aircraft.cfg");  // a folder, not a file
    const std::map<std::string, CfgParser> expected{
        {"a/Aircraft.CFG", CfgParser::Ordinary},
        {"b/AIRCRAFT.cfg", CfgParser::Ordinary},
        {"c/sim.cfg", CfgParser::Ordinary},
        // Case-sensitive: "Airport" does not close a folder, "airport" does.
        {"Airport Vehicles/tug/aircraft.cfg", CfgParser::Ordinary},
        {"IVAO_MTL/A320/aircraft.cfg", CfgParser::Ivao},
        {"lower/ivao_mtl/A320/aircraft.cfg", CfgParser::Ordinary},
        {"x/ivao_x-csl/B738/sim.cfg", CfgParser::Ivao},
    };
    EXPECT_EQ(walked(dir), expected);
}

// The starting folder's own file is handed on. The subfolder's path text contains "my airports",
// so it is closed and its file is left out.
TEST_F(LiveryFolderWalkTest, FolderWithAirportInItsPathGivesOnlyItsOwnFiles) {
    const fs::path folder = dir / "my airports";
    touch(folder / "aircraft.cfg");
    touch(folder / "sub" / "aircraft.cfg");
    EXPECT_EQ(walked(folder), (std::map<std::string, CfgParser>{{"aircraft.cfg", CfgParser::Ordinary}}));
}

// 249 one-byte letters stay open and 250 are closed. 248 letters plus the two-byte umlaut make
// only 249 letters but 250 bytes, and that text is closed too, so the limit counts bytes.
TEST_F(LiveryFolderWalkTest, LongPathTextsAreClosedCountingUtf8Bytes) {
    const std::string umlaut = "\xC3\xBC";  // one letter, two bytes
    EXPECT_FALSE(lf_isClosedToWalk(std::string(249, 'a')));
    EXPECT_TRUE(lf_isClosedToWalk(std::string(250, 'a')));
    EXPECT_TRUE(lf_isClosedToWalk(std::string(248, 'a') + umlaut));
    EXPECT_TRUE(lf_isClosedToWalk("C:\\airport"));
    EXPECT_FALSE(lf_isClosedToWalk("C:\\Airport Vehicles"));
}

// A folder that does not exist gives no files; the iterator's failure is logged with its error
// text after the colon.
TEST_F(LiveryFolderWalkTest, MissingFolderIsAnIteratorProblem) {
    EXPECT_TRUE(walked(dir / "gone").empty());
    EXPECT_NE(readFile("Log.txt").find("===> liveries search in folder " + gf_pathToUtf8(dir / "gone") +
                                       " aborted because of iterator problem: "),
              std::string::npos);
}

// Records that know which file they came from, to see what arrives in which order.
struct FileRecords {
    std::vector<std::string> names;
};

TEST_F(LiveryFolderWalkTest, LimitOfFourTasksAndEveryRecordArrivesInStartOrder) {
    // With 100 files and a limit of 4, tasks must wait for free slots many times during the walk.
    for (int i = 0; i < 100; ++i) touch(dir / fmt::format("pkg{:03}", i) / "aircraft.cfg");
    gf_resetTaskLimit(4);
    std::atomic<int> running{0};
    std::atomic<int> highWater{0};
    std::vector<std::string> started;
    std::vector<std::string> taken;
    {
        ScanTasks<FileRecords> tasks([&](FileRecords&& records) { taken.push_back(records.names.at(0)); },
                                     [](bool, const std::exception& e) { ADD_FAILURE() << e.what(); });
        lf_walkLiveryFolder(dir, [&](CfgParser, const fs::path& file) {
            started.push_back(gf_pathToUtf8(file));
            tasks.start([&running, &highWater, file] {
                // running counts the tasks inside their bodies at once, and highWater keeps the
                // largest such count seen.
                const int now = running.fetch_add(1) + 1;
                int seen = highWater.load();
                // On failure compare_exchange_weak reloads seen, so the loop ends once highWater
                // is at least now, whichever thread wrote it.
                while (now > seen && !highWater.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::yield();
                running.fetch_sub(1);
                gf_workerFinished();
                return FileRecords{{gf_pathToUtf8(file)}};
            });
            // After each start, no more than the limit of tasks are still waiting to be taken.
            EXPECT_LE(tasks.pendingCount(), 4u);
        });
        tasks.takeAll();
    }
    EXPECT_EQ(started.size(), 100u);
    // Results arrive in the order the files were started, even though threads may finish in
    // another order.
    EXPECT_EQ(taken, started);
    EXPECT_LE(highWater.load(), 4);
    EXPECT_GE(highWater.load(), 1);
    // Every slot has been given back once takeAll returns.
    EXPECT_EQ(runningTasks.load(), 0);
}

// The tasks' threads sleep between files and are woken only for a backlog; a
// task queued behind a running one still gets a thread of its own once the
// scan waits. Here the running task ends only after the queued one has run.
TEST_F(LiveryFolderWalkTest, QueuedTaskRunsWhileTheScanWaitsForAnEarlierOne) {
    gf_resetTaskLimit(2);
    std::vector<int> taken;
    std::atomic<bool> laterRan{false};
    ScanTasks<int> tasks([&](int&& n) { taken.push_back(n); },
                         [](bool, const std::exception& e) { ADD_FAILURE() << e.what(); });
    for (int n = 1; n <= 2; ++n)
        tasks.start([n] {
            gf_workerFinished();
            return n;
        });
    // Both threads exist and have nothing left to do.
    while (runningTasks.load() != 0) std::this_thread::yield();
    // The third task spins until the fourth has run. If the fourth only ran after the third
    // finished, takeAll would never return; the test passing shows the queued task gets a thread
    // of its own.
    tasks.start([&laterRan] {
        while (!laterRan.load()) std::this_thread::yield();
        gf_workerFinished();
        return 3;
    });
    tasks.start([&laterRan] {
        laterRan.store(true);
        gf_workerFinished();
        return 4;
    });
    tasks.takeAll();
    // Results still arrive in start order, although the fourth task finished before the third.
    EXPECT_EQ(taken, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(runningTasks.load(), 0);
}

// The slots may be held by another scan's tasks: the scan then waits for them
// to be given back, not for tasks of its own.
TEST_F(LiveryFolderWalkTest, SlotsHeldByAnotherScanAreWaitedFor) {
    gf_resetTaskLimit(1);
    // With a limit of 1 and this count, no slot is free when the scan begins.
    runningTasks.store(1);  // another scan's task
    std::atomic<bool> starting{false};
    // Stands for the other scan: it gives the slot back once the test is about to start its own
    // task.
    std::thread otherScan([&starting] {
        while (!starting.load()) std::this_thread::yield();
        gf_workerFinished();
    });
    int taken = 0;
    {
        ScanTasks<int> tasks([&](int&&) { ++taken; }, [](bool, const std::exception& e) { ADD_FAILURE() << e.what(); });
        // Set before start, so that start waits on a slot the other thread is about to free.
        starting.store(true);
        tasks.start([] {
            gf_workerFinished();
            return 1;
        });
        tasks.takeAll();
    }
    otherScan.join();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(runningTasks.load(), 0);
}

TEST_F(LiveryFolderWalkTest, StopFlagStartsNoFurtherTaskButTakesTheStartedOnes) {
    for (int i = 0; i < 30; ++i) touch(dir / fmt::format("pkg{:02}", i) / "aircraft.cfg");
    int started = 0;
    int taken = 0;
    ScanTasks<int> tasks([&](int&&) { ++taken; }, [](bool, const std::exception& e) { ADD_FAILURE() << e.what(); });
    lf_walkLiveryFolder(dir, [&](CfgParser, const fs::path&) {
        tasks.start([] {
            gf_workerFinished();
            return 1;
        });
        // The flag is set after the tenth start. The walk hands on no further file, and the ten
        // started tasks are still all taken.
        if (++started == 10) stopRequested.store(true);
    });
    tasks.takeAll();
    EXPECT_EQ(started, 10);
    EXPECT_EQ(taken, 10);
}

TEST_F(LiveryFolderWalkTest, FailedTasksAndEntriesAreLoggedAndTheWalkGoesOn) {
    for (int i = 0; i < 6; ++i) touch(dir / fmt::format("pkg{}", i) / "aircraft.cfg");
    gf_resetTaskLimit(2);
    std::vector<std::pair<bool, std::string>> failures;
    int taken = 0;
    ScanTasks<int> tasks([&](int&&) { ++taken; },
                         [&](bool inner, const std::exception& e) { failures.emplace_back(inner, e.what()); });
    int files = 0;
    lf_walkLiveryFolder(dir, [&](CfgParser, const fs::path& file) {
        ++files;
        // The callback fails for the second file. The walk logs the aborted line with the
        // exception's text and goes on with the next file, so no task is started for it.
        if (files == 2) throw std::runtime_error("no thread");
        tasks.start([files] {
            gf_workerFinished();
            // The first and sixth tasks throw inside their bodies. They reach the failure function
            // with true and false respectively, and nothing of theirs is taken.
            if (files == 1 || files == 6) throw std::runtime_error(fmt::format("bad {}", files));
            return files;
        });
    });
    tasks.takeAll();
    EXPECT_EQ(files, 6);
    // Six files were walked, five tasks were started and two of them failed, which leaves the
    // three results of files 3, 4 and 5.
    EXPECT_EQ(taken, 3);
    EXPECT_EQ(failures, (std::vector<std::pair<bool, std::string>>{{true, "bad 1"}, {false, "bad 6"}}));
    EXPECT_NE(readFile("Log.txt").find(" aborted, cause: no thread\r\n"), std::string::npos);
}

}  // namespace
}  // namespace vorn
