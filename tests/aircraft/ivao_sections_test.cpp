// The model set's aircraft.cfg files: the type from the folder's name, the
// airline from the title, and the path and title matchers against std::regex
// with the patterns they stand for.
#include "aircraft/ivao_sections.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>

#include "aircraft/cfg_scan_fixture.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

std::string regexGroup1(const std::string& text, const std::string& pattern) {
    static std::map<std::string, std::regex> compiled;
    auto entry = compiled.find(pattern);
    if (entry == compiled.end())
        entry = compiled.emplace(pattern, std::regex(pattern, std::regex::ECMAScript | std::regex::icase)).first;
    std::smatch match;
    return std::regex_match(text, match, entry->second) ? match[1].str() : std::string();
}

const std::string kPathPattern = ".+\\\\IVAO_MTL\\\\IVAO_(\\w+)\\\\aircraft.cfg$";

TEST(IvaoMatchersTest, AgreeWithThePatterns) {
    const Strings paths{"D:\\P3D\\IVAO_MTL\\IVAO_B738w\\aircraft.cfg", "d:\\ivao_mtl\\ivao_a320\\AIRCRAFT.CFG",
                        "x\\IVAO_MTL\\IVAO_GLID_KA8\\aircraft.cfg", "\\IVAO_MTL\\IVAO_B738\\aircraft.cfg",
                        "IVAO_MTL\\IVAO_B738\\aircraft.cfg",      "x\\IVAO_MTL\\IVAO_\\aircraft.cfg",
                        "x\\IVAO_MTL\\IVAO_B 38\\aircraft.cfg",   "x\\IVAO_MTL\\IVAO_B738\\aircraftXcfg",
                        "x\\IVAO_MTL\\IVAO_B738\\aircraft.cfg.bak", "x\\ivao_x-csl\\B738\\aircraft.cfg",
                        "x\r\\IVAO_MTL\\IVAO_B738\\aircraft.cfg", "x\\IVAO_MTL\\IVAO_IVAO_B738\\aircraft.cfg",
                        "x/IVAO_MTL/IVAO_B738/aircraft.cfg",      "x\\IVAO_MTL\\IVAO_B738\\aircraft\rcfg"};
    for (const std::string& path : paths)
        EXPECT_EQ(std::string(lf_matchIvaoPath(path)), regexGroup1(path, kPathPattern)) << path;
    const std::vector<std::pair<std::string, std::string>> titles{
        {"B744 BAW Speedbird", "B744"}, {"b744baw", "B744"},  {"B744  baw x", "B744"}, {"B744 BA", "B744"},
        {"B744 B-AW", "B744"},          {"BAW B744", "B744"}, {"B744\tKLM\r", "B744"}, {"B744 KLM\rx", "B744"},
        {"GLID_KA8", "GLID"},           {"B744_AB x", "B744"}, {"A320", "A320"}};
    for (const auto& [title, model] : titles)
        EXPECT_EQ(std::string(lf_matchIvaoTitle(title, model)), regexGroup1(title, model + "\\s*(\\w\\w\\w).*$"))
            << title;

    std::mt19937 engine(7);
    const Strings pathPieces{"\\", "IVAO_MTL", "ivao_mtl", "IVAO_", "B738", "w", "aircraft", ".", "cfg", "x", " ", "\r"};
    const Strings titlePieces{"B744", "b744", " ", "\t", "BAW", "ba", "-", "_", "1", "\r", "x"};
    for (int i = 0; i < 3000; ++i) {
        std::string path;
        std::string title;
        for (int n = static_cast<int>(engine() % 9); n > 0; --n) path += pathPieces[engine() % pathPieces.size()];
        for (int n = static_cast<int>(engine() % 6); n > 0; --n) title += titlePieces[engine() % titlePieces.size()];
        ASSERT_EQ(std::string(lf_matchIvaoPath(path)), regexGroup1(path, kPathPattern)) << path;
        ASSERT_EQ(std::string(lf_matchIvaoTitle(title, "B744")), regexGroup1(title, "B744\\s*(\\w\\w\\w).*$"))
            << title;
    }
}

using IvaoSectionsTest = test::CfgScanTest;

TEST_F(IvaoSectionsTest, TypeFromTheFolderName) {
    const std::vector<std::tuple<std::string, std::string, Strings>> cases{
        {"D:\\P3D\\IVAO_MTL\\IVAO_B738w\\aircraft.cfg", "B738", {}},
        {"D:\\P3D\\IVAO_MTL\\IVAO_B744F\\aircraft.cfg", "B744", {}},
        {"D:\\P3D\\IVAO_MTL\\IVAO_GLID_KA8\\aircraft.cfg", "GLID", {}},
        {"D:\\P3D\\IVAO_MTL\\IVAO_B744W\\aircraft.cfg", "",
         {"model: B744W            in D:/P3D/IVAO_MTL/IVAO_B744W/aircraft.cfg"}},
        {"D:\\P3D\\IVAO_MTL\\IVAO_C172N\\aircraft.cfg", "C172",
         {"fix: Model fix: C172N found in D:/P3D/IVAO_MTL/IVAO_C172N/aircraft.cfg changed into C172"}},
        {"D:\\P3D\\ivao_x-csl\\B738\\aircraft.cfg", "", {}},
    };
    for (const auto& [path, model, expected] : cases) {
        clearReports();
        EXPECT_EQ(lf_fixIvaoModel(gf_pathFromUtf8(path)), model) << path;
        EXPECT_EQ(reports(), expected) << path;
    }
}

TEST_F(IvaoSectionsTest, SectionsToLiveries) {
    dontUseTitles = {"B744 KLM do not use"};
    const std::string files = "sim=Boeing737\nmodel=\ntexture=1\n";
    const std::string text =
        "[fltsim.0]\ntitle=B744 BAW Speedbird\natc_id=G-CIVA\natc_parking_types=CARGO\n" + files +  // never cargo
        "[fltsim.1]\ntitle=B744 baw lower\n" + files +                                              // refused
        "[fltsim.2]\ntitle=Lufthansa B744\natc_id=DAIBL\n" + files +                                // registration
        "[fltsim.3]\ntitle=Jumbo\n" + files +                                                       //
        "[fltsim.4]\ntitle=Jumbo two\natc_id=N999ZZ\n" + files +                                    //
        "[fltsim.5]\ntitle=B744 ZZZ plain\natc_id=G-CIVB\n" + files +                               // ZZZ
        "[fltsim.6]\n" + files + "title=B744 KLM [old]\n" +                                         // '[' ends
        "[fltsim.7]\ntitle=B744 KLM do not use\n" + files +                                         //
        "[fltsim.8]\ntitle=B744 KLM 1\natc_id=G-AB*\n" + files +                                    //
        "[fltsim.9]\ntitle=B744 BAW Speedbird\n" + files +                                          // taken
        "[fltsim.10]\ntitle=B744 KLM 2\nsim=Airbus\nmodel=\ntexture=1\n" +                          //
        "[fltsim.11]\ntitle=B744 KLM 3\nsim=Boeing737\nmodel=\ntexture=9\n" +                       //
        "[fltsim.12]\ntitle=B744 KLM 4\natc_id=G-ABC\n" + files +                                   // no airl
        "[fltsim.13]\ntitle=B744 KLM 5\ntitle=B744 KLM 6\n";
    const std::vector<LiveryData> liveries =
        lf_splitIvaoFltSimSections(2, test::linesOf(text), "B744", cfgPath, aircraftDir);
    EXPECT_EQ(test::recordTexts(liveries), (Strings{"BAW|B744|B744 BAW Speedbird|G-CIVA|pax",
                                                    "DLH|B744|Lufthansa B744|DAIBL|pax", "ZZZ|B744|B744 ZZZ plain||pax",
                                                    "KLM|B744|B744 KLM 1||pax", "KLM|B744|B744 KLM 4|G-ABC|pax"}));
    EXPECT_EQ(reports(),
              (Strings{"airline: baw          in {P} [fltsim.1]",
                       "section: {F} [fltsim.3] misses airlinecode in title: Jumbo, and no regcode",
                       "section: {F} [fltsim.4] misses airlinecode in title: Jumbo two, and regcode unknown N999ZZ",
                       "section: {F} [fltsim.6] misses title", "section: invalid atc_id=G-AB* in B744 KLM 1",
                       "section: {F} [fltsim.9] title already exists: B744 BAW Speedbird",
                       "section: {F}/Airbus.air [fltsim.10] does not exist",
                       "section: {F}/texture.9 [fltsim.11] does not exist",
                       "section: {F} [fltsim.13] has more than one title key"}));
}

TEST_F(IvaoSectionsTest, TheTaskReadsAFileOfTheModelSet) {
    const fs::path folder = programDir / "IVAO_MTL" / "IVAO_B738w";
    fs::create_directories(folder / "model");
    fs::create_directories(folder / "texture.BAW");
    test::writeFile(folder / "Boeing737.air", "air");
    test::writeFile(folder / "aircraft.cfg",
                    "[fltsim.0]\ntitle=B738 BAW 1\nsim=Boeing737\nmodel=\ntexture=BAW\n[General]\natc_model=A320\n");
    runningTasks = 1;
    const Strings records = test::recordTexts(lf_searchIvaoLiveriesinFile(5, folder / "aircraft.cfg"));
    EXPECT_EQ(runningTasks.load(), 0);
    // The path pattern knows only backslashes: Windows paths.
#ifdef _WIN32
    EXPECT_EQ(records, Strings{"BAW|B738|B738 BAW 1||pax"});
#else
    EXPECT_EQ(records, Strings{});
#endif
    EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace vorn
