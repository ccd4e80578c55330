// A folder walk that meets a subfolder it may not open reports it, leaves it
// out and goes on; no task it started runs on after it returns.
#include "airports/addon_folder_scan.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <fmt/format.h>

#include "airports/bgl_airports.h"
#include "airports/scan_messages.h"
#include "bgl_writer.h"
#include "core/paths.h"
#include "core/task_limit.h"
#include "support/files.h"
#include "support/unprivileged_posix.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 40;

void writeAirport(const fs::path& path) {
    bglw::Airport airport;
    airport.code = "KAAA";
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(bglw::writeBglFile(bglw::oneAirport(airport), path));
}

TEST(AddonFolderScanPosix, AClosedSubfolderIsReportedAndSkippedAndTheWalkGoesOn) {
    const fs::path dir = test::freshDir();
    // Many files in the folder itself, so that tasks are running when the walk reaches the locked one.
    for (int i = 0; i < kFiles; ++i) writeAirport(dir / fmt::format("f{:02}.bgl", i));
    for (int i = 0; i < kFiles; ++i) writeAirport(dir / fmt::format("p{:02}", i) / "a.bgl");
    writeAirport(dir / "locked" / "inner" / "a.bgl");
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0), 0);
    gf_resetTaskLimit(3);
    gf_takeScanMessages();
    std::atomic<int> running{0};
    std::atomic<int> started{0};
    {
        const test::ScopedUnprivileged unprivileged;
        ASSERT_TRUE(unprivileged.active());
        lf_scanFolderForAirports(dir, [&](const fs::path& file) {
            ++started;
            ++running;
            std::vector<uint8_t> bytes;
            if (lf_readBGLbytes(file, bytes)) lf_processBGLbytes(bytes, gf_pathToUtf8(file), {});
            --running;
            gf_workerFinished();
        });
        EXPECT_EQ(running.load(), 0);
        EXPECT_EQ(runningTasks.load(), 0);
    }
    chmod((dir / "locked").c_str(), 0755);
    EXPECT_EQ(started.load(), 2 * kFiles);  // every file but the one in the locked folder
    const std::vector<std::string> messages = gf_takeScanMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "===>  airports search skipped folder " + gf_pathToUtf8(dir / "locked") +
                            ": Permission denied"),
              messages.end());
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.find("aborted") != std::string::npos; }),
              0);
    gf_resetTaskLimit();
}

}  // namespace
}  // namespace vorn
