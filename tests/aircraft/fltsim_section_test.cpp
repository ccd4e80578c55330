// One [fltsim.N] section to one livery record, or to the report lines that
// say why not; the title taken once per scan; the task for a whole file.
#include "aircraft/fltsim_section.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <functional>
#include <thread>
#include <tuple>

#include "aircraft/cfg_scan_fixture.h"
#include "aircraft/file_probe.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The files the fixture's aircraft folder holds.
const std::string kFiles = "sim=Boeing737\nmodel=\ntexture=1\n";

struct SectionCase {
    const char* name;
    std::string type;
    std::string text;  // the section, header first
    Strings records;
    Strings reports;
};

class FltsimSectionTest : public test::CfgScanTest {
protected:
    Strings process(const std::string& type, const std::string& text) {
        std::vector<std::string> lines = test::linesOf(text);
        return test::recordTexts(lf_procesFltSimSection(3, lines, type, cfgPath, aircraftDir));
    }
    // Each case in a scan of its own, or all in one scan (titles stay taken).
    void expectCases(const std::vector<SectionCase>& cases, bool oneScan = false) {
        for (const SectionCase& c : cases) {
            SCOPED_TRACE(c.name);
            if (oneScan)
                clearReports();
            else
                gf_clearScanTaskLists();
            EXPECT_EQ(process(c.type, c.text), c.records);
            EXPECT_EQ(reports(), c.reports);
        }
    }
};

const std::string kMissingAirline = "section: {P} [fltsim.0] icao_airline is missing, or it has invalid info ";

TEST_F(FltsimSectionTest, AirlineFromTheParkingCodes) {
    expectCases({
        {"first code, its X cut", "B738", "[fltsim.0]\ntitle=BA 1\natc_parking_codes=BAWX, BAW\n" + kFiles,
         {"BAW|B738|BA 1||pax"}, {}},
        {"C cut too, blanks normalised", "B738", "[fltsim.0]\ntitle=BA 2\natc_parking_codes = DLHC\n" + kFiles,
         {"DLH|B738|BA 2||pax"}, {}},
        {"lower case is unknown", "B738", "[fltsim.0]\ntitle=BA 3\natc_parking_codes=baw\n" + kFiles,
         {"PVT|B738|BA 3||pax"},
         {"airline: baw          in {P} [fltsim.0]", kMissingAirline}},
        {"empty first code", "B738", "[fltsim.0]\ntitle=BA 4\natc_parking_codes=,BAW\n" + kFiles,
         {"PVT|B738|BA 4||pax"},
         {"airline: " + std::string(12, ' ') + " in {P} [fltsim.0]", kMissingAirline}},
        {"a later code once the first was unknown", "B738",
         "[fltsim.0]\ntitle=BA 5\natc_parking_codes=XXX\natc_parking_codes=KLM\n" + kFiles, {"KLM|B738|BA 5||pax"},
         {"airline: XXX          in {P} [fltsim.0]"}},
        {"RFO drops the section silently", "B738", "[fltsim.0]\ntitle=BA 6\natc_parking_codes=RFO\n" + kFiles, {},
         {}},
    });
}

TEST_F(FltsimSectionTest, RepeatedKeysRejectTheSection) {
    const std::string start = "[fltsim.0]\ntitle=A\natc_parking_codes=BAW\n";
    expectCases({
        {"second title, even an equal one", "B738", start + "Title = A\n" + kFiles, {},
         {"section: {F} [fltsim.0] has more than one title key"}},
        {"second parking codes", "B738", start + kFiles + "atc_parking_codes=KLM\n", {},
         {"section: {F} [fltsim.0] has more than one atc_parking_codes key"}},
        {"second parking types", "B738", start + "atc_parking_types=GATE\n//atc_parking_types=CARGO\n" + kFiles, {},
         {"section: {F} [fltsim.0] has more than one atc_parking_types key"}},
        {"second atc_id in a comment in the middle", "B738", start + "atc_id=G-EUPT\n//atc_id=G-XXXX\n" + kFiles, {},
         {"section: {F}, [fltsim.0], has more than one atc_id key"}},
        {"second atc_id in a comment at the end", "B738",
         start + "atc_id=G-EUPT\n" + kFiles + "//atc_id=G-XXXX\n\n//\n", {"BAW|B738|A|G-EUPT|pax"}, {}},
        {"second atc_id with a blank before '='", "B738", start + "atc_id=G-EUPT\natc_id =G-XXXX\n" + kFiles,
         {"BAW|B738|A|G-EUPT|pax"}, {}},
        {"a rejected section without airline says so too", "B738", "[fltsim.0]\ntitle=A\ntitle=B\n", {},
         {"section: {F} [fltsim.0] has more than one title key", kMissingAirline}},
    });
}

TEST_F(FltsimSectionTest, Registrations) {
    const std::string start = "[fltsim.0]\ntitle=A\natc_parking_codes=BAW\n";
    expectCases({
        {"comment after ';'", "B738", start + "atc_id=D-AIBL ; my own\n" + kFiles, {"BAW|B738|A|D-AIBL|pax"}, {}},
        {"two registrations", "B738", start + "atc_id=G-AAAA, G-BBBB\n" + kFiles, {"BAW|B738|A||pax"}, {}},
        {"twelve characters", "B738", start + "atc_id=ABCDEFGHIJKL\n" + kFiles, {"BAW|B738|A|ABCDEFGHIJKL|pax"}, {}},
        {"thirteen characters", "B738", start + "atc_id=ABCDEFGHIJKLM\n" + kFiles, {"BAW|B738|A||pax"},
         {"section: invalid atc_id=ABCDEFGHIJKLM in: A"}},
        {"a star", "B738", start + "atc_id=G-AB*C;x\n" + kFiles, {"BAW|B738|A||pax"},
         {"section: invalid atc_id=G-AB*C in: A"}},
        {"an empty field", "B738", start + "atc_id=G-ABCD,\n" + kFiles, {"BAW|B738|A||pax"},
         {"section: invalid atc_id=G-ABCD, in: A"}},
        {"ZZZ drops the registration", "B738", "[fltsim.0]\ntitle=A\natc_parking_codes=ZZZ\natc_id=D-AIBL\n" + kFiles,
         {"ZZZ|B738|A||pax"}, {}},
    });
}

TEST_F(FltsimSectionTest, SectionsWithoutAirline) {
    expectCases({
        {"Heavy without registration", "B744", "[fltsim.0]\ntitle=A\n" + kFiles, {},
         {kMissingAirline, "section: '{F}' '[fltsim.0]' has no airline and no regcode info"}},
        {"Heavy with a registration the database lacks", "B744", "[fltsim.0]\ntitle=A\natc_id=N999ZZ\n" + kFiles,
         {}, {kMissingAirline, "section: '{F}' '[fltsim.0]' has no airline and regcode not in dbase"}},
        {"Heavy with a registration of the database", "B744", "[fltsim.0]\ntitle=A\natc_id=N1CX\n" + kFiles,
         {"UPS|B744|A|N1CX|pax"}, {kMissingAirline}},
        {"Heavy whose database record has no airline", "B744", "[fltsim.0]\ntitle=A\natc_id=G-ABC\n" + kFiles, {},
         {kMissingAirline, "section: '{F}' '[fltsim.0]' has no airline and regcode not in dbase"}},
        {"no airline in the database record: private", "B738", "[fltsim.0]\ntitle=A\natc_id=G-ABC\n" + kFiles,
         {"PVT|B738|A|G-ABC|pax"}, {kMissingAirline}},
        {"registration without dash found", "B738", "[fltsim.0]\ntitle=A\natc_id=DAIBL\n" + kFiles,
         {"DLH|B738|A|DAIBL|pax"}, {kMissingAirline}},
        {"private with the title's short registration", "C172", "[fltsim.0]\ntitle=Cessna G-ABC N1CX\n" + kFiles,
         {"PVT|C172|Cessna G-ABC N1CX|G-ABC|pax"}, {kMissingAirline}},
        {"private without any registration", "C172", "[fltsim.0]\ntitle=Cessna\n" + kFiles, {"PVT|C172|Cessna||pax"},
         {kMissingAirline}},
    });
}

TEST_F(FltsimSectionTest, CargoFilesTitleAndDontUse) {
    const std::string start = "[fltsim.0]\natc_parking_codes=BAW\n";
    dontUseTitles = {"Do not use"};
    expectCases({
        {"gate,cargo", "B738", start + "title=C1\natc_parking_types=gate,cargo\n" + kFiles, {"BAW|B738|C1||cargo"},
         {}},
        {"spaced cargo", "B738", start + "title=C2\natc_parking_types = Gate , Cargo \n" + kFiles,
         {"BAW|B738|C2||cargo"}, {}},
        {"no cargo", "B738", start + "title=C3\natc_parking_types=GATE,RAMP\n" + kFiles, {"BAW|B738|C3||pax"}, {}},
        {"model value 2", "B738", start + "title=C4\nsim=Boeing737\nmodel=2\ntexture=\n", {"BAW|B738|C4||pax"}, {}},
        {"sim before model", "B738", start + "title=C5\nsim=Boeing737\ntexture=1\nmodel=\n", {"BAW|B738|C5||pax"},
         {}},
        {"no model folder", "B738", start + "title=C6\nsim=Boeing737\nmodel=3\ntexture=1\n", {},
         {"section: {F}/model.3 or related path does not exist: [fltsim.0]"}},
        {"no texture folder", "B738", start + "title=C7\nsim=Boeing737\ntexture=9\n", {},
         {"section: {F}/model. or related path does not exist: [fltsim.0]"}},
        {"no air file", "B738", start + "title=C8\nsim=Airbus\ntexture=1\n", {},
         {"section: {F}/model. or related path does not exist: [fltsim.0]"}},
        {"no title", "B738", start + kFiles, {}, {"section: {F} [fltsim.0] misses title"}},
        {"a title that is not to be used", "B738", start + "title=Do not use\n" + kFiles, {}, {}},
        {"a title taken before", "B738", start + "title=C1\n" + kFiles, {},
         {"section: {F} [fltsim.0] title 'C1' already exists"}},
    }, true);
}

// A probe that fails for one folder as a file system without access does.
class FailingProbe : public FileProbe {
public:
    std::filesystem::file_status status(const fs::path& path) const override {
        if (path.filename() == "model.9")
            throw fs::filesystem_error("status", path, std::make_error_code(std::errc::permission_denied));
        return FileProbe::status(path);
    }
};

TEST_F(FltsimSectionTest, AFailedStatusQueryLosesOnlyItsSection) {
    const FailingProbe probe;
    gf_setFileProbe(&probe);
    test::writeFile(cfgPath, "[General]\natc_model=B738\n[fltsim.0]\ntitle=One\natc_parking_codes=BAW\nmodel=9\n" +
                                 kFiles + "[fltsim.1]\ntitle=Two\natc_parking_codes=BAW\n" + kFiles);
    runningTasks = 1;
    const Strings records = test::recordTexts(lf_searchLiveriesinFile(2, cfgPath));
    gf_setFileProbe(nullptr);
    EXPECT_EQ(records, Strings{"BAW|B738|Two||pax"});
    EXPECT_EQ(runningTasks.load(), 0);
    ASSERT_EQ(newLogLines().size(), 1u);
    EXPECT_EQ(placeholders(newLogLines()[0]).rfind("Exception in lf_procesFltSimSection: ", 0), 0u);
    EXPECT_NE(placeholders(newLogLines()[0]).find("model.9"), std::string::npos);
    EXPECT_TRUE(placeholders(newLogLines()[0]).ends_with(", file: {P}"));
}

TEST_F(FltsimSectionTest, TheFilesTypeFromItsFirstAtcModel) {
    const std::vector<std::tuple<std::string, std::string, Strings>> cases{
        {"[fltsim.0]\natc_model=B738\n[General]\natc_model=A320\n", "B738", {}},
        {"[General]\natc_model=777-300ER\n", "B77W", {"fix: Model fix: 777-300ER found in {P} changed into B77W"}},
        {"[General]\natc_model=\"TT:ATCCOM.AC_MODEL BA46.0.text\"\n", "",
         {"model: \"TT:ATCCOM.AC_MODEL BA46.0.text\" in {P}"}},
        {"[General]\natc_model=B7\n", "", {"model: B7               in {P}"}},
        {"[General]\natc_model=\natc_type=Boeing\n", "",
         {"cfg: Line atc_model= is missing in [General] section of {P}"}},
    };
    for (const auto& [text, type, expected] : cases) {
        clearReports();
        EXPECT_EQ(lf_fixAtcModel(cfgPath, test::linesOf(text)), type) << text;
        EXPECT_EQ(reports(), expected) << text;
    }
}

TEST_F(FltsimSectionTest, TheTaskReadsTheFileInItsOwnEncoding) {
    // A legacy code page: the title keeps the file's bytes.
    test::writeFile(cfgPath, "[fltsim.0]\r\ntitle=Caf\xe9 Cr\xe8me\r\natc_parking_codes=BAW\r\n" + kFiles +
                                 "[GENERAL]\r\natc_model=B738\r\n");
    runningTasks = 1;
    EXPECT_EQ(test::recordTexts(lf_searchLiveriesinFile(2, cfgPath)), Strings{"BAW|B738|Caf\xe9 Cr\xe8me||pax"});
    EXPECT_EQ(runningTasks.load(), 0);

    // A missing file gives nothing, and still gives the slot back.
    runningTasks = 1;
    EXPECT_TRUE(lf_searchLiveriesinFile(2, aircraftDir / "none.cfg").empty());
    EXPECT_EQ(runningTasks.load(), 0);
    EXPECT_TRUE(reports().empty());
}

TEST(CfgFolderTest, FolderIsThePathUpToTheLastSeparator) {
    EXPECT_EQ(lf_cfgFolder(fs::path("a") / "b c" / "aircraft.cfg"), fs::path("a") / "b c");
    EXPECT_EQ(lf_cfgFolder("aircraft.cfg"), fs::path());
#ifdef _WIN32
    EXPECT_EQ(gf_pathToUtf8(lf_cfgFolder("D:/P3D/SimObjects\\B738\\aircraft.cfg")), "D:/P3D/SimObjects\\B738");
#endif
}

TEST(FileProbeTest, TrailingDotsAndBlanksOfTheLastNameAreDropped) {
    EXPECT_EQ(gf_windowsNamePath(fs::path("a") / "model."), fs::path("a") / "model");
    EXPECT_EQ(gf_windowsNamePath(fs::path("a") / "texture. ."), fs::path("a") / "texture");
    EXPECT_EQ(gf_windowsNamePath(fs::path("a.") / "model.2"), fs::path("a.") / "model.2");
    EXPECT_EQ(gf_windowsNamePath(fs::path("a") / ".."), fs::path("a") / "..");
    EXPECT_EQ(gf_windowsNamePath(fs::path("model.")), fs::path("model"));
}

TEST_F(FltsimSectionTest, OneTitleInTwoFilesGivesOneLiveryWhicheverTaskComesFirst) {
    constexpr int kFolders = 12;
    std::vector<fs::path> files;
    for (int i = 0; i < kFolders; ++i) {
        const fs::path dir = programDir / "SimObjects" / fmt::format("Copy {}", i);
        fs::create_directories(dir / "model");
        fs::create_directories(dir / "texture.1");
        test::writeFile(dir / "Boeing737.air", "air");
        test::writeFile(dir / "aircraft.cfg",
                        fmt::format("[fltsim.0]\ntitle=Shared\natc_parking_codes=BAW\n{}[fltsim.1]\ntitle=Own {}\n"
                                    "atc_parking_codes=KLM\n{}[General]\natc_model=B738\n",
                                    kFiles, i, kFiles));
        files.push_back(dir / "aircraft.cfg");
    }
    runningTasks = kFolders;
    std::vector<std::vector<LiveryData>> results(kFolders);
    std::atomic<bool> go{false};
    {
        std::vector<std::jthread> tasks;
        for (int i = 0; i < kFolders; ++i)
            tasks.emplace_back([&, i] {
                while (!go.load()) std::this_thread::yield();
                results[i] = lf_searchLiveriesinFile(i % 10 + 1, files[i]);
            });
        go = true;
    }
    EXPECT_EQ(runningTasks.load(), 0);
    int shared = 0;
    for (int i = 0; i < kFolders; ++i) {
        for (const LiveryData& livery : results[i]) shared += livery.title == "Shared" ? 1 : 0;
        EXPECT_EQ(results[i].back().title, fmt::format("Own {}", i));
    }
    EXPECT_EQ(shared, 1);
    int taken = 0;
    for (const std::string& line : incompleteFltsimSectionsList.lines())
        taken += line.ends_with("[fltsim.0] title 'Shared' already exists") ? 1 : 0;
    EXPECT_EQ(taken, kFolders - 1);
}

// Runs the body on a thread with a stack of 1 MB, the Windows default of the
// scan's threads.
void runOnSmallStack(const std::function<void()>& body) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1 << 20), 0);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST_F(FltsimSectionTest, LinesOfTwoHundredThousandCharactersOnAOneMegabyteStack) {
    const std::string longText(200000, 'x');
    test::writeFile(cfgPath, "[General]\natc_model=B738\natc_model=" + longText + "\n[fltsim." + longText +
                                 "\ntitle=" + longText + "\natc_parking_codes=BAW\n" + kFiles);
    runningTasks = 1;
    std::vector<LiveryData> liveries;
    runOnSmallStack([&] { liveries = lf_searchLiveriesinFile(1, cfgPath); });
    ASSERT_EQ(liveries.size(), 1u);
    EXPECT_EQ(liveries[0].title, longText);
    EXPECT_EQ(runningTasks.load(), 0);
}

}  // namespace
}  // namespace vorn
