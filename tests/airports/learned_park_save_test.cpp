// Saving what was learned: into the learned file of the loaded park file, so
// that the next read finds it again; what is written, the status message, and
// the flags the save clears.
#include "airports/learned_park_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <pugixml.hpp>

#include "airports/learned_park_file.h"
#include "airports/park_file.h"
#include "airports/park_file_read.h"
#include "airports/park_file_sources.h"
#include "core/panel/panel_requests.h"
#include "core/panel/status_line.h"
#include "core/paths.h"
#include "core/settings.h"
#include "support/files.h"
#include "support/park_files.h"
#include "support/program_folder.h"
#include "support/stands.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::apfHeader;
using test::apfParameter;
using test::apfText;
using test::optionOf;

constexpr const char* kCode = "LSZV";
// The publisher has blanks and a two-byte UTF-8 letter, so its learned folder name comes from
// gf_safeFolderName.
const std::string kPublisherWithBlanks = "Blue Sky \xC3\xA9x Scenery";

// Three stands at indexes 0 to 2. Only A1 has an option from the park file itself.
std::string standsText() {
    return "<parkpos id=\"A1\" latitude=\"47.25\" longitude=\"8.5\" radius=\"20\">"
           "<opt reg=\"R0\" airl=\"SWR\" type=\"A320\" day=\"2\" hh=\"5\"/></parkpos>"
           "<parkpos id=\"A2\" latitude=\"47.26\" longitude=\"8.5\" radius=\"20\"/>"
           "<parkpos id=\"A3\" latitude=\"47.27\" longitude=\"8.5\" radius=\"20\"/>";
}

class LearnedParkSave : public test::ProgramFolderTest {
protected:
    // Resets the shared flags and the update counter that the save reads or clears, so no test
    // sees another test's values.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        parkFileHandmade = false;
        learnSoftSuspended = false;
        parkParamsChanged.store(false);
        standLearnedUpdates.store(0);
    }
    // Clears the member vector first so each read starts empty. Returns the read's error text,
    // which the tests expect to be empty.
    std::string load(const std::string& name) {
        stands.clear();
        return gf_readApf(kCode, name, parkFileInfo, parkQuality, stands);
    }
    // A park file in the folder; returns its name.
    static std::string parkFileIn(const fs::path& folder, const std::string& publisher) {
        // The folder is created before writing, because the generated my_ORBX case starts without
        // it.
        fs::create_directories(folder);
        test::writeFile(folder / (std::string(kCode) + ".xml"), apfText(apfHeader(publisher), standsText()));
        return gf_pathToUtf8(folder / (std::string(kCode) + ".xml"));
    }
    // Adds one option with airline EZY and type A319 and counts one learned update, which the
    // save's status message reports.
    void learnOn(size_t stand, const std::string& key) {
        StandOption o = optionOf(key, 4, {30, 31}, gf_nextOptionIdOf(stands[stand]));
        o.airline = "EZY";
        o.type = "A319";
        stands[stand].options.push_back(o);
        ++standLearnedUpdates;
    }
    // Returns one past the largest option id, so a stand with no options gets 1 and one with ids 1
    // and 3 gets 4.
    static uint32_t gf_nextOptionIdOf(const ParkStand& s) {
        uint32_t id = 0;
        for (const StandOption& o : s.options) id = std::max(id, o.optionId);
        return id + 1;
    }
    std::vector<ParkStand> stands;
};

TEST_F(LearnedParkSave, SaveThenLoadRestoresLearnedOptions) {
    struct Case {
        const char* what;
        fs::path folder;
        std::string publisher;
        fs::path learnedFolder;
    };
    // Each case pairs a park-file folder with the learned folder the save must use: under
    // thirdparty and the safe publisher name, or under my_ORBX.
    const std::vector<Case> cases = {
        {"thirdparty, a publisher with blanks and a non-ASCII letter", myThirdpartyFolder, kPublisherWithBlanks,
         learnedFolder / "thirdparty" / gf_pathFromUtf8(gf_safeFolderName(kPublisherWithBlanks))},
        {"generated my_ORBX file", myOrbxFolder, "ORBX", learnedFolder / "my_ORBX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = parkFileIn(c.folder, c.publisher);
        ASSERT_EQ(load(name), "");
        learnOn(1, "HBNEW");
        ASSERT_TRUE(gf_saveApf(kCode, stands));
        EXPECT_TRUE(fs::exists(c.learnedFolder / (std::string(kCode) + ".xml")));
        ASSERT_EQ(load(name), "");
        // A2 learned exactly one option, and the reload must bring back that option alone.
        ASSERT_EQ(stands[1].options.size(), 1u);
        EXPECT_EQ(stands[1].options[0].key, "HBNEW");
        // A1's option from the park file must appear once, not once from the park file and again
        // from the learned file.
        EXPECT_EQ(stands[0].options.size(), 1u) << "the park file's own option once";
    }
}

TEST_F(LearnedParkSave, MessagesAndTheFlagsTheSaveClears) {
    const std::string name = parkFileIn(myThirdpartyFolder, "P");
    ASSERT_EQ(load(name), "");
    const std::string path = gf_pathToUtf8(lf_learnedFilePath(name, "P"));
    struct Case {
        int updates;
        bool params;
        std::string ending;
    };
    // The message says "update" for 1 and "updates" otherwise, and it mentions parameter changes
    // only when that flag is set.
    for (const Case& c : std::vector<Case>{{1, false, " saved with 1 update "},
                                           {2, false, " saved with 2 updates "},
                                           {0, true, " saved with 0 updates and one or more parameter changes"}}) {
        SCOPED_TRACE(c.ending);
        gf_resetStatusLine();
        standLearnedUpdates.store(c.updates);
        parkParamsChanged.store(c.params);
        ASSERT_TRUE(gf_saveApf(kCode, stands));
        const std::string text = gf_statusLineView().text;
        // The first eight characters of the status line are skipped, so only the text from the
        // quoted path onward is compared.
        EXPECT_EQ(text.substr(8), " '" + path + "'" + c.ending);
        // Every successful save resets the counter and both flags, whatever they held before.
        EXPECT_EQ(standLearnedUpdates.load(), 0u);
        EXPECT_FALSE(parkParamsChanged.load());
        EXPECT_FALSE(learnSoftSuspended);
    }
}

TEST_F(LearnedParkSave, WrittenStandsAndDroppedScheduledOptions) {
    const std::string name = parkFileIn(myThirdpartyFolder, "P");
    ASSERT_EQ(load(name), "");
    // 26 metres in nautical miles, since one nautical mile is 1852 m. radiusChanged is set so the
    // save writes this stand.
    stands[2].radiusNm = 26.0 / 1852.0;
    stands[2].radiusChanged = true;
    ASSERT_TRUE(gf_saveApf(kCode, stands));
    EXPECT_TRUE(stands[0].options.empty()) << "the park file's scheduled option is dropped in memory too";
    pugi::xml_document d;
    ASSERT_TRUE(d.load_file(lf_learnedFilePath(name, "P").c_str()));
    const pugi::xml_node positions = d.child("parkpositions");
    // A1 and A2 have nothing learned to keep, so neither is written. A3's radius is written back
    // in metres with one decimal, "26.0".
    EXPECT_FALSE(positions.find_child_by_attribute("parkpos", "id", "A1"));
    EXPECT_FALSE(positions.find_child_by_attribute("parkpos", "id", "A2"));
    EXPECT_STREQ(positions.find_child_by_attribute("parkpos", "id", "A3").attribute("radius").value(), "26.0");
}

TEST_F(LearnedParkSave, WeekOnSurvivesSaveAndLoad) {
    const std::string name = parkFileIn(myThirdpartyFolder, "P");
    ASSERT_EQ(load(name), "");
    // WEEK is set only before the save and cleared before the reload, so a true value afterwards
    // can only come from the saved file.
    WEEK.value.store(true);
    ASSERT_TRUE(gf_saveApf(kCode, stands));
    WEEK.value.store(false);
    ASSERT_EQ(load(name), "");
    EXPECT_TRUE(WEEK.value.load());
}

TEST_F(LearnedParkSave, UnusedLearnedFilesSurviveTheUnloadWholeAsTheirZeroCopy) {
    const std::string name = parkFileIn(myThirdpartyFolder, "P");
    const fs::path learned = lf_learnedFilePath(name, "P");
    fs::create_directories(learned.parent_path());
    // repeated is marked handmade but holds stand H twice. noMeta is built with apfText's third
    // argument set to false. Neither file is taken as handmade (see the check below), and so
    // neither is used.
    const std::string repeated =
        apfText(apfParameter("handmade", "true") + apfParameter("altitude", "1"),
                "<parkpos id=\"H\" latitude=\"47\" longitude=\"8\" radius=\"9\"/>"
                "<parkpos id=\"H\" latitude=\"47.1\" longitude=\"8\" radius=\"9\"/>");
    const std::string noMeta = apfText(apfParameter("handmade", "true"), "<parkpos id=\"H\"/>", false);
    // The second file is kept beside the first one's copy, which stays.
    for (const auto& [text, further] : {std::pair{repeated, 0u}, std::pair{noMeta, 1u}}) {
        test::writeFile(learned, text);
        ASSERT_EQ(load(name), "");
        EXPECT_FALSE(parkFileHandmade);
        // Only the park file's three stands are loaded, since the unused file adds none.
        ASSERT_EQ(stands.size(), 3u);
        learnOn(0, "HBNEW");
        ASSERT_TRUE(gf_saveApf(kCode, stands));
        EXPECT_EQ(test::readFile(gf_unusedLearnedCopyPath(learned, further)), text);
        EXPECT_EQ(test::readFile(gf_unusedLearnedCopyPath(learned)), repeated);
        // The learned file itself is rewritten with the save's own content.
        EXPECT_NE(test::readFile(learned), text);
    }
}

TEST_F(LearnedParkSave, FakeAircraftOptionsAreNeverWritten) {
    const std::string name = parkFileIn(myThirdpartyFolder, "P");
    const fs::path learned = lf_learnedFilePath(name, "P");
    fs::create_directories(learned.parent_path());
    const std::string handmade =
        apfText(apfParameter("handmade", "true") + apfParameter("altitude", "1"),
                "<parkpos id=\"H1\" latitude=\"47\" longitude=\"8\" radius=\"30\">"
                "<opt reg=\"HBOWN\" airl=\"SWR\" type=\"A320\" day=\"2\" hh=\"5\"/></parkpos>"
                "<parkpos id=\"H2\" latitude=\"47.01\" longitude=\"8\" radius=\"30\"/>");
    // A learned file with no parameters and one stand, A2, that has an option.
    const std::string learnedOnly = apfText("", "<parkpos id=\"A2\"><opt reg=\"HBOLD\" airl=\"EZY\" type=\"A319\" "
                                                "day=\"3\" hh=\"7\"/></parkpos>");
    for (const std::string& text : {handmade, learnedOnly}) {
        SCOPED_TRACE(text.substr(text.find("<parkpositions")));
        test::writeFile(learned, text);
        // With PARK_FAKE set, the read gives fake aircraft options whose keys begin with REGFAKE.
        PARK_FAKE.value.store(true);
        ASSERT_EQ(load(name), "");
        bool anyFake = false;
        for (const ParkStand& s : stands)
            for (const StandOption& o : s.options) anyFake = anyFake || o.key.rfind("REGFAKE", 0) == 0;
        ASSERT_TRUE(anyFake) << "the fake aircraft got their options";
        learnOn(1, "HBNEW");
        // Switched off before the save: the next read adds no fake aircraft of its own.
        PARK_FAKE.value.store(false);
        ASSERT_TRUE(gf_saveApf(kCode, stands));
        const std::string saved = test::readFile(learned);
        EXPECT_EQ(saved.find("REGFAKE"), std::string::npos) << saved;
        EXPECT_NE(saved.find("HBNEW"), std::string::npos);
        if (text == handmade)
            EXPECT_NE(saved.find("name=\"Qf_soft\" value=\"0\""), std::string::npos) << "no soft option but the fakes'";
        ASSERT_EQ(load(name), "");
        for (const ParkStand& s : stands)
            for (const StandOption& o : s.options) EXPECT_EQ(o.key.find("FAKE"), std::string::npos) << s.name;
    }
    // PARK_FAKE is a shared setting, so it is reset for the tests that follow.
    PARK_FAKE.value.store(false);
}

TEST_F(LearnedParkSave, AHandmadeFileWithPartsNotReadIsKeptBeforeItIsRewritten) {
    const std::string name = parkFileIn(myThirdpartyFolder, "P");
    const fs::path learned = lf_learnedFilePath(name, "P");
    const fs::path copy = gf_unusedLearnedCopyPath(learned);
    fs::create_directories(learned.parent_path());
    const std::string good = "<parkpos id=\"H1\" latitude=\"47\" longitude=\"8\" radius=\"30\"/>";
    struct Case {
        const char* what;
        std::string stands;
        bool kept;
    };
    // The first three cases each hold a part the read rejects: a missing radius, a 0/0 position,
    // or day 9. The last case is read in full and must leave no copy.
    const std::vector<Case> cases = {
        {"a stand without radius", good + "<parkpos id=\"H2\" latitude=\"47.1\" longitude=\"8\"/>", true},
        {"a stand at 0/0", good + "<parkpos id=\"H2\" latitude=\"0\" longitude=\"0\" radius=\"30\"/>", true},
        {"an option of day 9",
         "<parkpos id=\"H1\" latitude=\"47\" longitude=\"8\" radius=\"30\">"
         "<opt reg=\"HBOWN\" airl=\"SWR\" type=\"A320\" day=\"9\" hh=\"5\"/></parkpos>",
         true},
        {"everything read", good, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the copy makes the kept and not-kept checks depend on this case alone.
        fs::remove(copy);
        const std::string text = apfText(apfParameter("handmade", "true") + apfParameter("altitude", "1"), c.stands);
        test::writeFile(learned, text);
        gf_resetStatusLine();
        ASSERT_EQ(load(name), "");
        ASSERT_TRUE(parkFileHandmade);
        EXPECT_EQ(gf_statusLineView().text.find("could not be read, the file is kept as") != std::string::npos,
                  c.kept);
        learnOn(0, "HBNEW");
        ASSERT_TRUE(gf_saveApf(kCode, stands));
        EXPECT_NE(test::readFile(learned).find("HBNEW"), std::string::npos);
        // The copy keeps the handmade text as it was before the save overwrote the learned file.
        if (c.kept)
            EXPECT_EQ(test::readFile(copy), text);
        else
            EXPECT_FALSE(fs::exists(copy));
    }
}

TEST_F(LearnedParkSave, AHandmadeStandKeepsItsRadiusThroughSaveAndLoadOrIsRefusedWithALogLine) {
    const std::string name = parkFileIn(myThirdpartyFolder, "P");
    const fs::path learned = lf_learnedFilePath(name, "P");
    const fs::path copy = gf_unusedLearnedCopyPath(learned);
    struct Case {
        const char* radius;
        bool taken;
    };
    // Radii are in metres and are stored divided by 1852, with valid values above 0 up to 200.
    // 1e-320 / 1852 ≈ 5.4e-324 rounds to the smallest subnormal, about 4.9e-324, and is kept.
    // 1e-321 / 1852 ≈ 5.4e-325 rounds to 0 and is refused.
    const std::vector<Case> cases = {
        {"20", true},
        {"200", true},
        {"0.04", true},
        {"2.2250738585072014e-308", true},  // the smallest normal number
        {"1e-310", true},                   // a subnormal number, still one in nautical miles
        {"1e-320", true},                   // the smallest that is not 0 in nautical miles
        {"1e-321", false},
        {"5e-324", false},
        {"0", false},
        {"-5", false},
        {"200.0001", false},
        {"nan", false},
        {"inf", false},
    };
    // Returns H2 from the current stands, or null when the load refused it.
    const auto h2 = [this]() -> const ParkStand* {
        for (const ParkStand& s : stands)
            if (s.name == "H2") return &s;
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        // The whole folder is removed so that no copy or learned file from an earlier case
        // remains.
        fs::remove_all(learned.parent_path());
        fs::create_directories(learned.parent_path());
        const std::string text =
            apfText(apfParameter("handmade", "true") + apfParameter("altitude", "1"),
                    "<parkpos id=\"H1\" latitude=\"47\" longitude=\"8\" radius=\"30\"/>"
                    "<parkpos id=\"H2\" latitude=\"47.1\" longitude=\"8\" radius=\"" + std::string(c.radius) + "\"/>");
        test::writeFile(learned, text);
        // Marks the log so that newLogLines returns only the lines of this load.
        markLog();
        ASSERT_EQ(load(name), "");
        ASSERT_TRUE(parkFileHandmade);
        const std::vector<std::string> lines = newLogLines();
        const bool refusalLogged = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("stand 'H2': stand skipped: radius ") != std::string::npos;
        });
        EXPECT_EQ(refusalLogged, !c.taken);
        ASSERT_EQ(h2() != nullptr, c.taken);
        // The radius from the first load is kept to compare with the one after the round trip.
        const double radiusNm = c.taken ? h2()->radiusNm : 0.0;
        EXPECT_EQ(radiusNm > 0.0, c.taken);
        learnOn(0, "HBNEW");
        ASSERT_TRUE(gf_saveApf(kCode, stands));
        ASSERT_EQ(load(name), "");
        ASSERT_EQ(h2() != nullptr, c.taken) << "the same stand after the round trip, or refused at the first load";
        if (c.taken) {
            EXPECT_GT(h2()->radiusNm, 0.0);
            // The tolerance is relative. For the subnormal radii it rounds to zero, so those
            // values must come back exactly.
            EXPECT_NEAR(h2()->radiusNm, radiusNm, radiusNm * 1e-12);
        } else {
            // A refused stand never reaches memory, so the save cannot write it, and only the copy
            // still holds it.
            EXPECT_EQ(test::readFile(copy), text) << "the refused stand is kept in the handmade file's copy";
        }
    }
}

TEST_F(LearnedParkSave, PublisherCannotLeaveTheLearnedFolder) {
    // The publisher contains backslash-separated ".." parts.
    const std::string name = parkFileIn(myThirdpartyFolder, "..\\..\\x");
    ASSERT_EQ(load(name), "");
    learnOn(0, "HBNEW");
    ASSERT_TRUE(gf_saveApf(kCode, stands));
    // weakly_canonical resolves any ".." parts, so the prefix check compares the real locations.
    const fs::path saved = fs::weakly_canonical(lf_learnedFilePath(name, "..\\..\\x"));
    const fs::path inside = fs::weakly_canonical(learnedFolder / "thirdparty");
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_EQ(gf_pathToUtf8(saved).rfind(gf_pathToUtf8(inside), 0), 0u) << gf_pathToUtf8(saved);
    // The saved file must sit exactly one folder below thirdparty, in the publisher's own folder.
    EXPECT_EQ(saved.parent_path().parent_path(), inside);
}

// A time of day is taken in HH:MM:SS form from the text. Text without one, including empty text,
// gives --:--:--.
TEST(TimeOfDayText, IsTakenSafely) {
    EXPECT_EQ(gf_timeOfDayFromText("Tue Dec 08 08:46:02 2026"), "08:46:02");
    EXPECT_EQ(gf_timeOfDayFromText("Invalid time"), "--:--:--");
    EXPECT_EQ(gf_timeOfDayFromText(""), "--:--:--");
}

}  // namespace
}  // namespace vorn
