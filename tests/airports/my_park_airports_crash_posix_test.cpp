// A save of my_park_airports.txt killed at any moment leaves the old or the
// new file whole and sorted.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <fmt/format.h>

#include "airports/airports_list.h"
#include "airports/park_airports.h"
#include "airports/reserved_stand.h"
#include "core/paths.h"
#include "support/crash_kill.h"
#include "support/files.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

// Each of the 40 rounds lets one run of stand saves be killed.
constexpr int kKills = 40;
// The 2000 other lines make each rewrite of the file long.
constexpr int kOtherLines = 2000;

using MyParkAirportsCrash = test::ProgramFolderTest;

TEST_F(MyParkAirportsCrash, AKilledSaveLeavesTheFileWholeAndSorted) {
    // The airport list is reloaded so that EHAM is a known airport.
    gf_forgetAirports();
    ASSERT_TRUE(gf_readAirports(airportsListFile));
    std::string text = "EHAM\r\n";
    // Zero-padding to four digits keeps text order equal to numeric order, so the file starts out
    // sorted. For example, i = 7 gives "Z0007,G7".
    for (int i = 0; i < kOtherLines; ++i) text += fmt::format("Z{:04},G{}\r\n", i, i);
    std::filesystem::create_directories(myThirdpartyFolder);
    test::writeFile(myParkAirportsPath, text);
    // The read reports false because of the unknown Z codes, yet EHAM is still listed first.
    EXPECT_FALSE(lf_readMyParkAirports());  // the Z codes are unknown airports
    ASSERT_EQ(gf_firstParkAirport()->code, "EHAM");
    ASSERT_TRUE(lf_setParkAirport("EHAM"));

    std::mt19937 random(20261213);
    for (int k = 0; k < kKills; ++k) {
        SCOPED_TRACE(k);
        const test::CrashKill crash = test::gf_killDuringSteps(
            [&](int i) {
                // Each step stores a new stand for EHAM, which rewrites the whole file.
                if (!gf_rememberUserStand(fmt::format("S{}_{}", k, i))) throw std::runtime_error("not saved");
            },
            random);
        ASSERT_TRUE(crash.killed);
        const std::vector<std::string> lines = test::splitLines(test::readFile(myParkAirportsPath));
        // Whether old or new, the file must have all 2001 lines.
        ASSERT_EQ(lines.size(), static_cast<size_t>(kOtherLines + 1));
        ASSERT_TRUE(std::is_sorted(lines.begin(), lines.end()));
        ASSERT_EQ(lines.front().rfind("EHAM", 0), 0u);
        // The last Z line is compared in full, so a cut-off write would fail here.
        ASSERT_EQ(lines.back(), fmt::format("Z{:04},G{}", kOtherLines - 1, kOtherLines - 1));
    }
    // Clears the shared airport state for later tests.
    gf_clearCurrentParkAirport();
    gf_clearParkAirports();
    gf_forgetAirports();
}

}  // namespace
}  // namespace vorn
