#include "aircraft/livery_folder_walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/paths.h"
#include "core/scan_tasks.h"
#include "core/task_limit.h"
#include "support/files.h"
#include "support/unprivileged_posix.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// A subfolder without permission ends the walk with the iterator line; every
// task started before it is still taken.
TEST(LiveryFolderWalkPosixTest, LockedSubfolderEndsTheWalkAfterTakingTheStartedTasks) {
    const fs::path dir = test::freshDir();
    // Many files in one folder, so that some are walked before the locked one.
    for (int i = 0; i < 40; ++i) test::writeFile(dir / fmt::format("aircraft{}.cfg", i), "");
    for (int i = 0; i < 40; ++i) {
        fs::create_directories(dir / fmt::format("p{:02}", i));
        test::writeFile(dir / fmt::format("p{:02}", i) / "aircraft.cfg", "");
    }
    fs::create_directories(dir / "locked" / "inner");
    test::writeFile(dir / "locked" / "inner" / "aircraft.cfg", "");
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0), 0);
    gf_openLog();
    gf_resetTaskLimit(3);

    int started = 0;
    int taken = 0;
    {
        const test::ScopedUnprivileged unprivileged;
        ASSERT_TRUE(unprivileged.active());
        ScanTasks<int> tasks([&](int&&) { ++taken; }, [](bool, const std::exception& e) { ADD_FAILURE() << e.what(); });
        lf_walkLiveryFolder(dir, [&](CfgParser, const fs::path&) {
            ++started;
            tasks.start([] {
                gf_workerFinished();
                return 1;
            });
        });
        tasks.takeAll();
    }
    chmod((dir / "locked").c_str(), 0755);
    EXPECT_EQ(taken, started);
    EXPECT_LT(started, 81);  // the file in the locked folder is never reached
    EXPECT_NE(test::readFile("Log.txt").find("===> liveries search in folder " + gf_pathToUtf8(dir) +
                                             " aborted because of iterator problem: Permission denied\r\n"),
              std::string::npos);
    gf_resetTaskLimit();
}

}  // namespace
}  // namespace vorn
