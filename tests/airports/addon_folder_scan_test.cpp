// The walk of one scenery folder: which files start a task, how many tasks
// run at once, what their failures and their messages become, and that no
// task is left when the walk returns.
#include "airports/addon_folder_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "airports/archive_links.h"
#include "airports/bgl_airports.h"
#include "airports/scan_messages.h"
#include "airports/scan_written.h"
#include "bgl_writer.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/run_flags.h"
#include "core/task_limit.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr int kLimit = 8;
constexpr int kFiles = 20;

void writeAirport(const fs::path& path, const std::string& code) {
    bglw::Airport airport;
    airport.code = code;
    for (uint32_t i = 1; i <= 3; ++i) {
        bglw::Parking parking;
        parking.number = i;
        parking.latitude = 47.0 + 0.001 * i;
        airport.parking.push_back(parking);
    }
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(bglw::writeBglFile(bglw::oneAirport(airport), path));
}

// Tasks running at once, counted inside the body around the scan's own reading
// of the file, before the body gives its slot back.
struct Instrumented {
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> bodies{0};
    std::mutex namesMutex;
    std::set<std::string> names;

    BglTaskBody body() {
        return [this](const fs::path& file) {
            const int now = running.fetch_add(1) + 1;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::yield();  // widens the overlap of the tasks
            {
                std::lock_guard lock(namesMutex);
                names.insert(gf_pathToUtf8(file.filename()));
            }
            std::vector<uint8_t> bytes;
            if (lf_readBGLbytes(file, bytes)) lf_processBGLbytes(bytes, gf_pathToUtf8(file), gf_linkOrGenerateAirport);
            ++bodies;
            running.fetch_sub(1);
            gf_workerFinished();
        };
    }
};

class AddonFolderScan : public testing::Test {
protected:
    void SetUp() override {
        current.emplace(test::freshDir());
        gf_openLog();
        fs::create_directories(myThirdpartyFolder);
        gf_emptyLinkFolders();
        gf_takeScanMessages();
    }
    void TearDown() override {
        stopRequested.store(false);
        gf_resetTaskLimit();
        current.reset();
    }
    std::optional<test::ScopedCurrentFolder> current;
};

TEST_F(AddonFolderScan, OnlyBglFilesWithAnAirportSectionStartATask) {
    const fs::path dir = fs::absolute("scenery");
    writeAirport(dir / "a.bgl", "KAAA");
    writeAirport(dir / "sub" / "e.BGL", "KEEE");
    writeAirport(dir / "m.Bgl", "KMMM");
    writeAirport(dir / "statics" / "s.bgl", "KSSS");
    writeAirport(dir / "my_heliports" / "h.bgl", "KHHH");
    writeAirport(dir / "a.bglx", "KXXX");
    bglw::BglFile other;
    other.sections = {bglw::Section{.type = 5, .subsections = {}}};
    ASSERT_TRUE(bglw::writeBglFile(other, dir / "objects.bgl"));
    test::writeFile(dir / "short.bgl", "tiny");
    gf_resetTaskLimit(kLimit);
    Instrumented tasks;
    lf_scanFolderForAirports(dir, tasks.body());
    EXPECT_EQ(tasks.names, (std::set<std::string>{"a.bgl", "e.BGL"}));
    EXPECT_EQ(gf_takeScanMessages().front(), "Scanning for addon airports in " + gf_pathToUtf8(dir));
}

// Twenty files on eight slots: never more than eight tasks at once, every
// airport's message arrives, and nothing runs when the walk has returned.
TEST_F(AddonFolderScan, TasksKeepToTheLimitAndAllReportBeforeTheWalkReturns) {
    const fs::path dir = fs::absolute("scenery");
    for (int i = 0; i < kFiles; ++i) writeAirport(dir / fmt::format("f{:02}.bgl", i), fmt::format("K{:03}", i));
    gf_resetTaskLimit(kLimit);
    Instrumented tasks;
    lf_scanFolderForAirports(dir, tasks.body());
    EXPECT_EQ(tasks.running.load(), 0);
    EXPECT_EQ(runningTasks.load(), 0);
    EXPECT_EQ(tasks.bodies.load(), kFiles);
    EXPECT_LE(tasks.most.load(), kLimit);
    EXPECT_GE(tasks.most.load(), 1);
    const std::vector<std::string> messages = gf_takeScanMessages();
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(std::count(messages.begin(), messages.end(), fmt::format("Generated K{:03}.xml: 3 positions", i)), 1)
            << i;
}

// A stop during the walk starts no further task; the started ones have ended.
TEST_F(AddonFolderScan, AStopEndsTheWalkAfterTheStartedTasks) {
    const fs::path dir = fs::absolute("scenery");
    for (int i = 0; i < kFiles; ++i) writeAirport(dir / fmt::format("f{:02}.bgl", i), fmt::format("K{:03}", i));
    gf_resetTaskLimit(2);
    Instrumented tasks;
    const BglTaskBody counted = tasks.body();
    lf_scanFolderForAirports(dir, [&](const fs::path& file) {
        stopRequested.store(true);
        counted(file);
    });
    EXPECT_EQ(tasks.running.load(), 0);
    EXPECT_EQ(runningTasks.load(), 0);
    EXPECT_GE(tasks.bodies.load(), 1);
    EXPECT_LT(tasks.bodies.load(), kFiles);
}

// A task that fails becomes a scan message, taken inside the walk or at its end.
TEST_F(AddonFolderScan, FailedTasksBecomeScanMessages) {
    const fs::path dir = fs::absolute("scenery");
    for (const char* name : {"a.bgl", "b.bgl", "c.bgl"}) writeAirport(dir / name, "KAAA");
    const std::string folder = gf_pathToUtf8(dir);
    const struct {
        int limit;
        std::string expected;
    } cases[] = {
        {1, "===>  airports search aborted, futs inner, \nbroken\n1\n" + folder},
        {kLimit, "===>  airports search in " + folder + " aborted, futs outer error: broken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        gf_resetTaskLimit(c.limit);
        gf_takeScanMessages();
        std::atomic<bool> first{true};  // the first task started fails
        lf_scanFolderForAirports(dir, [&first](const fs::path&) {
            gf_workerFinished();
            if (first.exchange(false)) throw std::runtime_error("broken");
        });
        const std::vector<std::string> messages = gf_takeScanMessages();
        const auto found = std::find_if(messages.begin(), messages.end(), [&](const std::string& m) {
            return m.starts_with(c.expected);
        });
        EXPECT_NE(found, messages.end()) << fmt::format("{}", fmt::join(messages, " | "));
        EXPECT_EQ(runningTasks.load(), 0);
    }
}

}  // namespace
}  // namespace vorn
