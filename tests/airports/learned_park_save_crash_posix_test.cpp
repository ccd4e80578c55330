// A save of the learned park file killed at any moment leaves the old or the
// new file whole, which reads back; temporary files of killed saves are gone
// after the next save.
#include <gtest/gtest.h>

#include <random>

#include "airports/learned_park_file.h"
#include "airports/learned_park_save.h"
#include "airports/park_file.h"
#include "airports/park_file_read.h"
#include "airports/park_file_sources.h"
#include "airports/stand_options.h"
#include "core/paths.h"
#include "support/crash_kill.h"
#include "support/files.h"
#include "support/park_files.h"
#include "support/program_folder.h"
#include "support/stands.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Each of the 100 rounds lets one run of saves be killed, then checks that the file reads back and
// that a clean save follows.
constexpr int kKills = 100;
constexpr const char* kCode = "LSZC";

class LearnedParkSaveCrash : public test::ProgramFolderTest {};

// Counts only the direct entries of the path's folder ending in .tmp. A count above zero right
// after a kill marks a round killed during a write, and the count must be zero after the next
// whole save.
size_t tempFilesBeside(const fs::path& path) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        if (entry.path().extension() == ".tmp") ++n;
    return n;
}

TEST_F(LearnedParkSaveCrash, AKilledSaveLeavesAWholeFileThatReadsBack) {
    std::string stands;
    // Forty stands S0 to S39 at distinct latitudes, for example i = 5 gives latitude "47.105".
    for (int i = 0; i < 40; ++i)
        stands += "<parkpos id=\"S" + std::to_string(i) + "\" latitude=\"47." + std::to_string(100 + i) +
                  "\" longitude=\"8.5\" radius=\"20\"/>";
    const std::string name = test::writeThirdparty(kCode, test::apfText(test::apfHeader("Crash Pub"), stands));
    std::vector<ParkStand> loaded;
    parkFileHandmade = false;
    ASSERT_EQ(gf_readApf(kCode, name, parkFileInfo, parkQuality, loaded), "");
    const fs::path learned = lf_learnedFilePath(name, "Crash Pub");
    // This first save creates the learned file, so every later kill has an old whole file to fall
    // back on.
    ASSERT_TRUE(gf_saveApf(kCode, loaded));

    // A fixed seed gives the same sequence of random values on every run.
    std::mt19937 random(20261213);
    int killedMidway = 0;
    for (int k = 0; k < kKills; ++k) {
        SCOPED_TRACE(k);
        const test::CrashKill crash = test::gf_killDuringSteps(
            [&](int i) {
                // Each step adds one option to every stand, keyed by round and step, so each save
                // differs from the one before. The hour 1 + i % 7 gives 3 for i = 9, and {i % 48}
                // gives {2} for i = 50.
                for (ParkStand& s : loaded)
                    s.options.push_back(test::optionOf("K" + std::to_string(k) + "_" + std::to_string(i), 1 + i % 7,
                                                       {i % 48}, gf_nextOptionId(s.options)));
                // Throwing makes a failed save visible to the kill helper instead of passing
                // silently.
                if (!gf_saveApf(kCode, loaded)) throw std::runtime_error("save failed");
            },
            random);
        ASSERT_TRUE(crash.killed);
        if (tempFilesBeside(learned) > 0) ++killedMidway;
        std::vector<ParkStand> read;
        ASSERT_EQ(gf_readApf(kCode, name, parkFileInfo, parkQuality, read), "");
        // The unused copy is checked to be absent after the read, which means the learned file
        // left by the kill was taken as it stood.
        ASSERT_FALSE(fs::exists(gf_unusedLearnedCopyPath(learned))) << "the learned file was whole and used";
        ASSERT_EQ(read.size(), 40u);
        // This save runs to the end and must clear every .tmp file left by killed saves.
        ASSERT_TRUE(gf_saveApf(kCode, read));
        ASSERT_EQ(tempFilesBeside(learned), 0u);
    }
    // Records how many rounds left a temporary file, which shows how often a kill hit during a
    // write.
    RecordProperty("killed_during_write", killedMidway);
}

}  // namespace
}  // namespace vorn
