// The learned park file: its settings, the merge into the park file's stands,
// the handmade file that replaces them, files that are not used (kept whole
// as their "0" copy, nothing changed) and the quality rating.
#include "airports/learned_park_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

#include "airports/park_file.h"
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
using test::StandBuilder;

// Every stand of the fixture is placed by offsets from this origin.
constexpr LatLon kOrigin{47.25, 8.5};

// Sets the same airline and type that kOptionR1 and kOptionR2 carry, so the existing option and
// the merged options compare alike.
StandOption typed(StandOption o) {
    o.airline = "SWR";
    o.type = "A320";
    return o;
}

// Each test writes LSZL.xml into a fresh folder. A1 starts with one option over half hours 10 and
// 11, and A2 has none.
class LearnedParkFile : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        path = test::freshDir() / "LSZL.xml";
        info.airportName = "Test Field";
        stands = {StandBuilder("A1", 20.0).at(kOrigin, 0, 0).option(typed(optionOf("R1", 1, {10, 11}, 1))),
                  StandBuilder("A2", 20.0).at(kOrigin, 100, 0)};
    }
    // Writes an airport_name parameter that matches info.airportName, adds the given parameters
    // and park positions, and includes the meta block unless withMeta is false. It returns what
    // lf_readLearned returns, that is, whether the file was used.
    bool merge(const std::string& parameters, const std::string& parkpositions, bool withMeta = true) {
        test::writeFile(path, apfText(apfParameter("airport_name", "Test Field") + parameters, parkpositions,
                                      withMeta));
        return lf_readLearned(path, info, stands, handmade);
    }
    fs::path path;
    ParkFileInfo info;
    std::vector<ParkStand> stands;
    bool handmade = false;
};

// R1 covers half hours 11 to 13 and so overlaps the existing option at 11, while R2 is a soft
// option for half hour 11 alone.
const std::string kOptionR1 = "<opt reg=\"R1\" airl=\"SWR\" type=\"A320\" day=\"1\" hh=\"11,12,13\"/>";
const std::string kOptionR2 = "<opt reg=\"R2\" airl=\"SWR\" type=\"A320\" day=\"1\" hh=\"11\" soft=\"true\"/>";
// The same id H1 appears twice; a handmade file with a repeated id is not used.
const std::string kHandmadeRepeat = "<parkpos id=\"H1\" latitude=\"47.3\" longitude=\"8.6\" radius=\"20\"/>"
                                    "<parkpos id=\"H1\" latitude=\"47.4\" longitude=\"8.6\" radius=\"20\"/>";

TEST_F(LearnedParkFile, MergeAppendsNewOptionsOnceAndDropsOnesWithACommonHalfHour) {
    const std::string learned = "<parkpos id=\"A1\">" + kOptionR1 + kOptionR2 + "</parkpos>";
    ASSERT_TRUE(merge("", learned));
    ASSERT_EQ(stands[0].options.size(), 2u) << "R1 shares half hour 11 with the stand's option";
    EXPECT_EQ(stands[0].options[1].key, "R2");
    // The merged option takes the next id after the stand's existing one.
    EXPECT_EQ(stands[0].options[1].optionId, 2u);
    EXPECT_EQ(stands[0].options[1].kind, kSoftOption);
    EXPECT_FALSE(handmade);
    // Reading the same file a second time finds R2 already there and R1 still overlapping, so
    // nothing is added.
    ASSERT_TRUE(merge("", learned));
    EXPECT_EQ(stands[0].options.size(), 2u) << "merging twice adds nothing";
}

TEST_F(LearnedParkFile, ChangesAndManualStands) {
    ASSERT_TRUE(merge("", "<parkpos id=\"A2\" radius_change=\"true\" radius=\"27.8\" cargo_change=\"true\" "
                          "cargo=\"true\"/>"
                          "<parkpos id=\"A1\" manual=\"true\" latitude=\"47.3\" longitude=\"8.6\" radius=\"20\">" +
                              kOptionR2 +
                              "</parkpos>"
                              "<parkpos id=\"M1\" manual=\"true\" latitude=\"47.3\" longitude=\"8.6\" radius=\"15\"/>"
                              "<parkpos id=\"M2\" manual=\"true\" latitude=\"0\" longitude=\"0\" radius=\"15\"/>"
                              "<parkpos id=\"Z9\"/>"));
    // Radii are held in nautical miles, so the 27.8 m from the file is checked by multiplying back
    // by 1852.
    EXPECT_NEAR(stands[1].radiusNm * 1852.0, 27.8, 1e-9);
    EXPECT_TRUE(stands[1].radiusChanged);
    EXPECT_TRUE(stands[1].cargo);
    EXPECT_TRUE(stands[1].cargoChanged);
    // A1 is declared manual under a name that already exists, so it is logged and its R2 option is
    // not merged.
    EXPECT_EQ(stands[0].options.size(), 1u) << "a manual stand at a taken name merges nothing";
    ASSERT_EQ(stands.size(), 3u);
    EXPECT_EQ(stands[2].name, "M1");
    // M2 at 0,0 is rejected and Z9 names no known stand, so M1 is the only stand added.
    EXPECT_TRUE(stands[2].manual);
    EXPECT_TRUE(logHas("===> manually created standid A1 already exists in " + gf_pathToUtf8(path)));
    EXPECT_TRUE(logHas("===> manually created standid M2 misses correct attributes in " + gf_pathToUtf8(path)));
    EXPECT_TRUE(logHas("learned stand Z9 in " + gf_pathToUtf8(path) + " not found?"));
}

TEST_F(LearnedParkFile, AnUnusableRadiusChangeIsSkippedAloneAndTheOptionsStillMerge) {
    // 1e-321 m and 5e-324 m are above 0 but 0 in nautical miles.
    for (const std::string radius : {"0", "-5", "250", "nan", "inf", "", "1e-321", "5e-324"}) {
        SCOPED_TRACE(radius);
        markLog();
        // Resets A2 on each pass, because the previous pass merged R2 into it and may have changed
        // its radius.
        stands[1] = StandBuilder("A2", 20.0).at(kOrigin, 100, 0);
        const std::string radiusAttribute = radius.empty() ? "" : " radius=\"" + radius + "\"";
        ASSERT_TRUE(merge("", "<parkpos id=\"A2\" radius_change=\"true\"" + radiusAttribute + ">" + kOptionR2 +
                                  "</parkpos>"));
        EXPECT_NEAR(stands[1].radiusNm * 1852.0, 20.0, 1e-9);
        EXPECT_FALSE(stands[1].radiusChanged);
        const std::vector<std::string> lines = newLogLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("stand 'A2': radius change skipped: radius ") != std::string::npos;
        }));
        // The rejected radius change does not stop the stand's options from merging.
        ASSERT_EQ(stands[1].options.size(), 1u);
        EXPECT_EQ(stands[1].options[0].key, "R2");
    }
}

// The handmade parameter replaces the stands even when its value is "false", and it sets handmade
// to true.
TEST_F(LearnedParkFile, HandmadeFileReplacesTheStandsWhateverItsValue) {
    ASSERT_TRUE(merge(apfParameter("handmade", "false"),
                      "<parkpos id=\"H1\" latitude=\"47.3\" longitude=\"8.6\" radius=\"20\"/>"));
    EXPECT_TRUE(handmade);
    ASSERT_EQ(stands.size(), 1u);
    EXPECT_EQ(stands[0].name, "H1");
}

// Each case gives parameter text for the file and a check that runs after the merge.
struct SettingsCase {
    const char* what;
    std::string parameters;
    std::function<void()> check;
};

TEST_F(LearnedParkFile, SettingsTable) {
    // MAX_LIVE 30 becomes 50, 100 stays 100, -1 becomes 500, and a missing value gives -1.
    // LATERAL_RANGE 500 is cut to 100 and leaves RANGE disabled, and MAX_FIT 7 sets the float
    // value to 4.
    const std::vector<SettingsCase> cases = {
        {"MAX_LIVE 30 gives 50", apfParameter("MAX_LIVE", "30"), [] { EXPECT_EQ(MAX_LIVE_SEL.value.load(), 50); }},
        {"MAX_LIVE 100 gives 100", apfParameter("MAX_LIVE", "100"), [] { EXPECT_EQ(MAX_LIVE_SEL.value.load(), 100); }},
        {"MAX_LIVE -1 gives 500", apfParameter("MAX_LIVE", "-1"), [] { EXPECT_EQ(MAX_LIVE_SEL.value.load(), 500); }},
        {"no MAX_LIVE gives -1", "", [] { EXPECT_EQ(MAX_LIVE_SEL.value.load(), -1); }},
        {"LATERAL_RANGE beyond the choices", apfParameter("LATERAL_RANGE", "500") + apfParameter("AUTO_RANGE", "true"),
         [] {
             EXPECT_EQ(RANGE.value.load(), 100);
             EXPECT_EQ(rangeNm.load(), 100.0);
             EXPECT_EQ(manualRange.load(), 100);
             EXPECT_FALSE(enabled(RANGE));
         }},
        {"parking_percentage clamped", apfParameter("parking_percentage", "250"),
         [] { EXPECT_EQ(parking_percentage.value.load(), 100); }},
        {"no parking_percentage gives 30", "", [] { EXPECT_EQ(parking_percentage.value.load(), 30); }},
        {"MAX_FIT sets the hours", apfParameter("MAX_FIT", "7"),
         [] {
             EXPECT_EQ(MAX_FIT.value.load(), 7);
             EXPECT_EQ(MAX_FIT_FL.floatValue(), 4.0f);
         }},
        {"WEEK true and the integer 27", apfParameter("WEEK", "true") + apfParameter("PARK_SOFT", "27"),
         [] {
             EXPECT_TRUE(WEEK.value.load());
             EXPECT_FALSE(PARK_SOFT.value.load());
         }},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting before each case stops one case's settings from carrying into the next.
        // PARK_SOFT starts out true, so the non-boolean 27 can be seen turning it false.
        test::resetSettingsToDefaults();
        PARK_SOFT.value.store(true);
        // An empty park-position list means only the parameters are read.
        ASSERT_TRUE(merge(c.parameters, ""));
        c.check();
    }
}

struct UnusedCase {
    const char* what;
    std::string text;
};

TEST_F(LearnedParkFile, FileNotUsedChangesNothingAndIsKeptWhole) {
    const std::string stand = "<parkpos id=\"A1\">" + kOptionR2 + "</parkpos>";
    // Each case sets WEEK to true in its file, so a WEEK that is still false shows that no setting
    // of an unused file was applied.
    const std::vector<UnusedCase> cases = {
        {"XML error", apfText(apfParameter("WEEK", "true"), stand) + "<broken"},
        {"no meta", apfText(apfParameter("WEEK", "true"), stand, false)},
        {"handmade with a repeated id", apfText(apfParameter("WEEK", "true") + apfParameter("handmade", "true"),
                                                kHandmadeRepeat)},
    };
    for (const UnusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        WEEK.value.store(false);
        const auto before = stands;
        test::writeFile(path, c.text);
        // Removing the copy means each case makes its own, and the content check below sees this
        // case's text.
        fs::remove(gf_unusedLearnedCopyPath(path));
        // What a run killed while it made the copy left beside it.
        const fs::path stale = path.parent_path() / "LSZL0.xml.32-1418.tmp";
        test::writeFile(stale, "<half");
        EXPECT_FALSE(lf_readLearned(path, info, stands, handmade));
        EXPECT_FALSE(fs::exists(stale));
        EXPECT_FALSE(WEEK.value.load());
        EXPECT_FALSE(handmade);
        ASSERT_EQ(stands.size(), before.size());
        EXPECT_EQ(stands[0].options.size(), before[0].options.size());
        EXPECT_EQ(test::readFile(gf_unusedLearnedCopyPath(path)), c.text);
        EXPECT_EQ(gf_unusedLearnedCopyPath(path).filename(), fs::path("LSZL0.xml"));
    }
}

// The files of a folder by name, with their content.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    // Returns every entry of the folder, so a leftover temporary file or an extra copy shows up as
    // a difference.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        files.emplace(gf_pathToUtf8(entry.path().filename()), test::readFile(entry.path()));
    return files;
}

TEST_F(LearnedParkFile, AKeptCopyOfOtherContentIsNeverReplacedAndOneOfTheSameIsNotMadeAgain) {
    // H2 has no radius: the reader skips it.
    const std::string handmadeSkipped = apfText(apfParameter("handmade", "true"),
                                                "<parkpos id=\"H1\" latitude=\"47.3\" longitude=\"8.6\" radius=\"20\"/>"
                                                "<parkpos id=\"H2\" latitude=\"47.4\" longitude=\"8.6\"/>");
    const std::string unreadable = apfText("", "<parkpos id=\"A1\"/>") + "<broken";
    const std::string noMeta = apfText("", "<parkpos id=\"A1\"/>", false);
    const std::string repeatedId = apfText(apfParameter("handmade", "true"), kHandmadeRepeat);
    const std::string mended = apfText(apfParameter("handmade", "true"),
                                       "<parkpos id=\"H2\" latitude=\"47.4\" longitude=\"8.6\" radius=\"30\"/>");
    const std::string file = gf_pathToUtf8(path);
    struct Case {
        const char* what;
        std::string text;
        std::map<std::string, std::string> before;  // the copies there before the load
        std::string copy;                           // the name the file is kept as
        std::string notUsed;                        // how the log line of a file not used starts
    };
    // The copy is named LSZL0.xml when that name is free or already holds the same content.
    // Otherwise the first LSZL0-N holding the same content is reused; only then is the first free
    // LSZL0-N made. In the gap case LSZL0-2 already matches, so it is kept as is and no LSZL0-1 is
    // created.
    const std::vector<Case> cases = {
        {"no copy yet", handmadeSkipped, {}, "LSZL0.xml", ""},
        {"a copy of the same content", handmadeSkipped, {{"LSZL0.xml", handmadeSkipped}}, "LSZL0.xml", ""},
        {"a copy the user mended", handmadeSkipped, {{"LSZL0.xml", mended}}, "LSZL0-1.xml", ""},
        {"a mended copy and a further one of the same content", handmadeSkipped,
         {{"LSZL0.xml", mended}, {"LSZL0-1.xml", handmadeSkipped}}, "LSZL0-1.xml", ""},
        {"a mended copy, a gap, and one of the same content", handmadeSkipped,
         {{"LSZL0.xml", mended}, {"LSZL0-2.xml", handmadeSkipped}}, "LSZL0-2.xml", ""},
        {"an unreadable file beside a mended copy", unreadable, {{"LSZL0.xml", mended}}, "LSZL0-1.xml",
         file + " found, but could not be loaded, "},
        {"a file without meta beside a mended copy", noMeta, {{"LSZL0.xml", mended}}, "LSZL0-1.xml",
         "===> " + file + " has no complete meta block: not used, "},
        {"a repeated handmade id beside a mended copy and one of the same content", repeatedId,
         {{"LSZL0.xml", mended}, {"LSZL0-1.xml", repeatedId}}, "LSZL0-1.xml", "===> " + file + " not used, "},
    };
    const fs::path folder = path.parent_path();
    // An hour in the past, so that any rewrite of an existing copy would show up as a changed
    // time.
    const auto oldTime = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case keeps one case's copies out of the next case.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The times as the file system holds them (its resolution may be coarser).
        std::map<std::string, fs::file_time_type> times;
        for (const auto& [name, text] : c.before) {
            test::writeFile(folder / name, text);
            fs::last_write_time(folder / name, oldTime);
            times.emplace(name, fs::last_write_time(folder / name));
        }
        test::writeFile(path, c.text);
        // Afterwards the folder should hold the earlier copies unchanged, plus the file itself and
        // its copy.
        std::map<std::string, std::string> after = c.before;
        after.emplace("LSZL.xml", c.text);
        after.emplace(c.copy, c.text);
        const std::string copy = gf_pathToUtf8(folder / c.copy);
        // Three loads: the first may make the copy, and the later ones must find it without making
        // another.
        for (int load = 0; load < 3; ++load) {
            SCOPED_TRACE(load);
            // Resets the status line so the check below sees only this load's message.
            gf_resetStatusLine();
            markLog();
            lf_readLearned(path, info, stands, handmade);
            EXPECT_EQ(filesIn(folder), after) << "no copy replaced, none made twice, no temporary file left";
            for (const auto& [name, time] : times)
                EXPECT_EQ(fs::last_write_time(folder / name), time) << name << " is not written again";
            if (c.text == handmadeSkipped)
                EXPECT_EQ(gf_statusLineView().text, gf_pathToUtf8(path) + ": 1 of its stands and options could not be "
                                                                           "read, the file is kept as '" + copy + "'");
            if (!c.notUsed.empty()) {
                // Made by the first load unless it was there; found by the later ones.
                const bool there = load > 0 || c.before.contains(c.copy);
                // "already " is inserted once the copy exists, whether an earlier load made it or
                // it was there before.
                const std::string start = c.notUsed + (there ? "already " : "") + "saved as '" + copy + "'";
                const std::vector<std::string> lines = newLogLines();
                // Each load logs the not-used line exactly once.
                EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return line.starts_with(start); }),
                          1)
                    << start;
            }
        }
        // This line is written only when LSZL0.xml holds other content, which is every case whose
        // copy has another name.
        EXPECT_EQ(logHas("===> '" + gf_pathToUtf8(folder / "LSZL0.xml") + "' holds other content and is kept as it "
                         "is; " + gf_pathToUtf8(path) + " is kept as '" + copy + "'"),
                  c.copy != "LSZL0.xml");
    }
}

// The expected ratings fit 63 times the share of stands with an option, rounded. Two of 4 stands
// gives 31.5, so 32; two of 8 gives 15.75, so 16. With no stands or no options the result is -1.
TEST(QualityFactor, RatesHowWellOptionsCoverTheStands) {
    const auto row = [](uint32_t count) { return gf_standRow(kOrigin, count, "S"); };
    std::vector<ParkStand> half = row(4);
    half[0].options = {optionOf("R1", 3, {20}, 1)};
    half[1].options = {optionOf("R2", 3, {20}, 1)};
    std::vector<ParkStand> allSoft = row(2);
    for (ParkStand& s : allSoft) s.options = {optionOf("R1", 3, {20}, 1, kSoftOption)};
    std::vector<ParkStand> diluted = half;
    // Appends four stands without options, doubling the count while keeping two covered stands.
    for (ParkStand& s : row(4)) diluted.push_back(s);
    std::vector<ParkStand> freeOnly = row(1);
    // Passing 0 as the last argument makes this option free, and free options count toward neither
    // rating.
    freeOnly[0].options = {optionOf("R1", 3, {20}, 0)};
    struct Case {
        const char* what;
        std::vector<ParkStand> stands;
        int32_t real, soft;
    };
    const std::vector<Case> cases = {
        {"no stands", {}, -1, -1},
        {"no options", row(3), -1, -1},
        {"half the stands with one option", half, 32, 0},
        {"every stand with one soft option", allSoft, 0, 63},
        {"empty stands lower the rating", diluted, 16, 0},
        {"free options do not count", freeOnly, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QualityFactors q = gf_qualityFactor(c.stands);
        EXPECT_EQ(q.real, c.real);
        EXPECT_EQ(q.soft, c.soft);
    }
}

}  // namespace
}  // namespace vorn
