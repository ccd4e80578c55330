#include "aircraft/livery_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <fmt/format.h>

#include "aircraft/liveries.h"
#include "aircraft/scanned_liveries.h"
#include "core/panel/panel_requests.h"
#include "core/panel/panel_state.h"
#include "core/parameters_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/user_error.h"
#include "support/files.h"
#include "support/program_folder.h"
#include "support/settings_file.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// The size categories of the test's model codes; every other code is Large.
SizeCategory testCategory(std::string_view type) {
    static const std::map<std::string, SizeCategory, std::less<>> categories{
        {"B744", SizeCategory::Heavy}, {"B77F", SizeCategory::Heavy}, {"C172", SizeCategory::Light},
        {"PA28", SizeCategory::Light}, {"C25A", SizeCategory::Buzjets}, {"EC35", SizeCategory::Rotorcraft},
        {"F16", SizeCategory::HighPerf}};
    const auto found = categories.find(type);
    if (found != categories.end()) return found->second;
    if (type.starts_with("L")) return SizeCategory::Light;  // L00 .. L24 of the model-line test
    return SizeCategory::Large;
}

LiveryData livery(std::string airl, std::string type, std::string title, bool cargo = false) {
    return LiveryData{std::move(airl), std::move(type), std::move(title), {}, 1, cargo};
}

std::vector<std::string> texts(const std::vector<TitleView>& views) {
    return std::vector<std::string>(views.begin(), views.end());
}

std::vector<std::string> titlesOf(const std::vector<ModelLivery>& liveries) {
    std::vector<std::string> titles;
    for (const ModelLivery& l : liveries) titles.emplace_back(l.title);
    return titles;
}

class LiveryTablesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        fs::create_directory("output");
        gf_clearLiveryTables();
        gf_setTypeCategoryFunction(testCategory);
        mainWindow.liveryCount = 0;
    }
    void TearDown() override {
        gf_clearLiveryTables();
        gf_setTypeCategoryFunction(nullptr);
        scannedLiveries.clear();
        ProgramFolderTest::TearDown();
    }
    // Writes the liveries to LiveriesScanned.xml the program's way.
    static void writeFile(std::vector<LiveryData> liveries) {
        gf_sortLiveries(liveries);
        scannedLiveries = std::move(liveries);
        gf_writeScannedLiveries();
        scannedLiveries.clear();
    }
    static void build(std::vector<LiveryData> liveries) {
        writeFile(std::move(liveries));
        gf_processScannedLiveries();
    }
    static std::vector<std::string> modelTitles(const ModelTitles& table, const std::string& model) {
        const auto found = table.find(model);
        return found == table.end() ? std::vector<std::string>{} : texts(found->second);
    }
    static std::vector<std::string> airlineModelTitles(const TextMap<ModelTitles>& table, const std::string& airline,
                                                       const std::string& model) {
        const auto found = table.find(airline);
        return found == table.end() ? std::vector<std::string>{} : modelTitles(found->second, model);
    }
};

TEST_F(LiveryTablesTest, BuildsTheTablesFromTheFile) {
    build({
        livery("KLM", "B738", "KLM 737 b"),
        livery("KLM", "B738", "KLM 737 a"),
        livery("TRA", "B738", "Transavia 737"),
        livery("", "", "no airline no type"),
        livery("", "C172", "Cessna"),
        livery("MPH", "B744", "Martinair cargo", true),
        livery("KLM", "B744", "KLM 747 combi", true),
        livery("KLM", "B744", "KLM 747"),
        livery("ABCD", "B738", "four letters"),
        livery("AB", "B738", "two letters"),
    });
    EXPECT_EQ(mainWindow.liveryCount.load(), 10);
    EXPECT_TRUE(liveriesProcessed.load());
    EXPECT_TRUE(scannedLiveries.empty());

    // airline -> model -> liveries, titles ascending; "" groups like any other text.
    EXPECT_EQ(airlineModelLiveries.size(), 6u);
    EXPECT_EQ(titlesOf(airlineModelLiveries.at("KLM").at("B738")), (std::vector<std::string>{"KLM 737 a", "KLM 737 b"}));
    EXPECT_EQ(titlesOf(airlineModelLiveries.at("TRA").at("B738")), (std::vector<std::string>{"Transavia 737"}));
    EXPECT_EQ(titlesOf(airlineModelLiveries.at("").at("")), (std::vector<std::string>{"no airline no type"}));
    EXPECT_EQ(titlesOf(airlineModelLiveries.at("").at("C172")), (std::vector<std::string>{"Cessna"}));
    EXPECT_TRUE(gf_airlineHasModel("KLM", "B744"));
    EXPECT_FALSE(gf_airlineHasModel("TRA", "B744"));
    EXPECT_FALSE(gf_airlineHasModel("XXX", "B738"));

    // Split by cargo; a cargo-only model is no key of the pax tables.
    EXPECT_EQ(airlineModelTitles(paxAirlineModelTitles, "KLM", "B744"), (std::vector<std::string>{"KLM 747"}));
    EXPECT_EQ(airlineModelTitles(cargoAirlineModelTitles, "KLM", "B744"), (std::vector<std::string>{"KLM 747 combi"}));
    EXPECT_FALSE(paxAirlineModelTitles.contains("MPH"));
    EXPECT_EQ(airlineModelTitles(cargoAirlineModelTitles, "MPH", "B744"), (std::vector<std::string>{"Martinair cargo"}));
    EXPECT_FALSE(cargoAirlineModelTitles.contains("TRA"));

    // Every airline per model, in one defined order: airline, then title.
    EXPECT_EQ(modelTitles(paxModelTitles, "B738"),
              (std::vector<std::string>{"two letters", "four letters", "KLM 737 a", "KLM 737 b", "Transavia 737"}));
    EXPECT_EQ(modelTitles(cargoModelTitles, "B744"), (std::vector<std::string>{"KLM 747 combi", "Martinair cargo"}));
    EXPECT_EQ(modelTitles(paxModelTitles, "B744"), (std::vector<std::string>{"KLM 747"}));
    EXPECT_FALSE(cargoModelTitles.contains("B738"));
    EXPECT_EQ(modelTitles(paxModelTitles, ""), (std::vector<std::string>{"no airline no type"}));
    EXPECT_TRUE(logHas("0 registration codes"));
    EXPECT_TRUE(logHas("6 airlines, 4 pax aircraft models and 1 cargo aircraft models"));

    std::vector<std::string> codes = gf_liveryAirlineCodes();
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"", "AB", "ABC", "KLM", "MPH", "TRA"}));

    // A found title is the stored text itself, the one the other tables view.
    const TitleView found = lf_findTitleView("KLM 737 b");
    EXPECT_EQ(found, "KLM 737 b");
    EXPECT_EQ(found.data(), airlineModelLiveries.at("KLM").at("B738")[1].title.data());
    EXPECT_TRUE(lf_findTitleView("KLM 737").empty());
    EXPECT_TRUE(lf_findTitleView("").empty());
}

TEST_F(LiveryTablesTest, RandomModelPickers) {
    EXPECT_EQ(lf_randomLightModel(), "");
    EXPECT_EQ(lf_randomBizjetModel(), "");
    EXPECT_EQ(lf_randomRotorcraftModel(), "");
    build({livery("", "PA28", "Piper"), livery("", "C172", "Cessna"), livery("", "C25A", "Citation"),
           livery("", "EC35", "Eurocopter")});
    EXPECT_EQ(lightModels, (std::vector<std::string>{"C172", "PA28"}));
    EXPECT_EQ(bizjetModels, (std::vector<std::string>{"C25A"}));
    EXPECT_EQ(rotorcraftModels, (std::vector<std::string>{"EC35"}));
    RANDOM.value = false;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(lf_randomLightModel(), "C172");
    RANDOM.value = true;
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) seen.insert(lf_randomLightModel());
    EXPECT_EQ(seen, (std::set<std::string>{"C172", "PA28"}));
    EXPECT_EQ(lf_randomBizjetModel(), "C25A");
    EXPECT_EQ(lf_randomRotorcraftModel(), "EC35");
}

TEST_F(LiveryTablesTest, LogsEachCategoryAndSwitchesOffTheEmptyOnes) {
    std::vector<LiveryData> liveries{livery("KLM", "B744", "KLM 747")};
    for (int i = 0; i < 12; ++i) liveries.push_back(livery("MPH", i % 2 ? "B744" : "B77F", fmt::format("F{}", i), true));
    liveries.push_back(livery("KLM", "B738", "KLM 737"));
    liveries.push_back(livery("KLM", "A333", "KLM A330"));
    liveries.push_back(livery("", "EC35", "Helicopter cargo", true));
    build(liveries);

    const std::vector<std::string> expected{
        "Category Light: No livery found",
        "LIGHT_AIRCRAFT=false",
        "LIGHT_AIRCRAFT temporarily switched off because you do not have light aircraft installed",
        "Category Buzjets: No livery found",
        "Category Large: 2 pax liveries",
        "  A333,B738",
        "Category Heavy: 1 pax liverie and 12 cargo liveries",
        "  B744,B77F",
        "Category HighPerf: No livery found",
        "HIGH_PERF_AIRCRAFT=false",
        "HIGH_PERF_AIRCRAFT temporarily switched off because you do not have High Perf aircraft installed",
        "Category Rotorcraft: 0 pax liveries and 1 cargo liverie",
        "  EC35",
    };
    const std::vector<std::string> lines = newLogLines();
    const auto first = std::find(lines.begin(), lines.end(), expected.front());
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(std::vector<std::string>(first, first + std::min<ptrdiff_t>(lines.end() - first, expected.size())),
              expected);

    EXPECT_FALSE(LIGHT_AIRCRAFT.value.load());
    EXPECT_FALSE(HIGH_PERF_AIRCRAFT.value.load());
    EXPECT_TRUE(HELICOPTERS.value.load());
    const test::Entries saved = test::readEntries(file);
    EXPECT_EQ(test::valueOf(saved, "LIGHT_AIRCRAFT"), "false");
    EXPECT_EQ(test::valueOf(saved, "HIGH_PERF_AIRCRAFT"), "false");
    EXPECT_FALSE(test::hasKey(saved, "HELICOPTERS"));
    EXPECT_FALSE(enabled(LIGHT_AIRCRAFT));
    EXPECT_FALSE(enabled(HIGH_PERF_AIRCRAFT));
    EXPECT_TRUE(enabled(HELICOPTERS));
    EXPECT_GE(refreshCount(LIGHT_AIRCRAFT), 1);
    EXPECT_EQ(rotorcraftModels, (std::vector<std::string>{"EC35"}));
    EXPECT_TRUE(lightModels.empty());
}

TEST_F(LiveryTablesTest, AnAlreadyOffSwitchIsOnlyDisabled) {
    LIGHT_AIRCRAFT.value = false;
    build({livery("KLM", "B738", "KLM 737")});
    EXPECT_TRUE(logHas("Category Light: No livery found"));
    EXPECT_EQ(logCount("LIGHT_AIRCRAFT temporarily switched off because you do not have light aircraft installed"), 0);
    EXPECT_FALSE(test::hasKey(test::readEntries(file), "LIGHT_AIRCRAFT"));
    EXPECT_FALSE(enabled(LIGHT_AIRCRAFT));
}

TEST_F(LiveryTablesTest, CategoryModelsAreLoggedTwentyToALine) {
    std::vector<LiveryData> liveries;
    for (int i = 0; i < 25; ++i) liveries.push_back(livery("", fmt::format("L{:02}", i), fmt::format("Light {}", i)));
    build(liveries);
    EXPECT_TRUE(logHas("Category Light: 25 pax liveries"));
    EXPECT_TRUE(logHas("  L00,L01,L02,L03,L04,L05,L06,L07,L08,L09,L10,L11,L12,L13,L14,L15,L16,L17,L18,L19"));
    EXPECT_TRUE(logHas("  L20,L21,L22,L23,L24"));
    EXPECT_EQ(lightModels.size(), 25u);
    EXPECT_TRUE(enabled(LIGHT_AIRCRAFT));

    // Exactly twenty give one line and no empty one.
    lightModels.clear();
    markLog();
    lf_addCategoryModel(true, false, false, std::vector<std::string>(20, "X"));
    const std::vector<std::string> lines = newLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "  X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X,X");
}

TEST_F(LiveryTablesTest, ASecondStartUpKeepsTheTables) {
    build({livery("KLM", "B738", "KLM 737"), livery("KLM", "B738", "KLM 737 new")});
    const TitleView view = paxModelTitles.at("B738").front();
    writeFile({livery("TRA", "A320", "other file")});
    mainWindow.resetPanel();  // as before a restart
    scannedLiveries.push_back(livery("X", "Y", "a fresh scan result"));
    markLog();
    gf_processScannedLiveries();
    EXPECT_TRUE(logHas("Processing scanned liveries skipped; already done in previous start-up"));
    EXPECT_FALSE(logHas("1 liveries read from " + gf_pathToUtf8(liveriesScannedPath)));
    EXPECT_TRUE(scannedLiveries.empty());
    EXPECT_EQ(paxModelTitles.at("B738").front().data(), view.data());
    EXPECT_EQ(view, "KLM 737");
    EXPECT_FALSE(airlineModelLiveries.contains("TRA"));
    EXPECT_EQ(mainWindow.liveryCount.load(), 2) << "the panel shows the liveries in force";
}

TEST_F(LiveryTablesTest, AFileThatCannotBeReadBuildsNothing) {
    const struct {
        const char* content;  // nullptr: no file
        const char* code;
    } cases[] = {
        {nullptr, "51: "},
        {"<liveries><liv", "51: "},
        {"<meta/>", "52: "},
        {"<liveries><liv airl=\"A\" type=\"T\" title=\"x\"/><liv airl=\"A\" title=\"y\"/></liveries>",
         "999: Missing required attribute 'type' in <liv>"},
        {"<liveries></liveries>", "533: "},
    };
    for (const auto& c : cases) {
        fs::remove(liveriesScannedPath);
        if (c.content != nullptr) test::writeFile(liveriesScannedPath, c.content);
        try {
            gf_processScannedLiveries();
            ADD_FAILURE() << "no error for " << (c.content ? c.content : "no file");
        } catch (const UserErrorException& e) {
            EXPECT_TRUE(std::string_view(e.what()).starts_with(c.code)) << e.what();
        }
        EXPECT_FALSE(liveriesProcessed.load());
        EXPECT_TRUE(airlineModelLiveries.empty());
        EXPECT_TRUE(paxModelTitles.empty());
        EXPECT_EQ(mainWindow.liveryCount.load(), 0);
    }
}

TEST_F(LiveryTablesTest, ClearedTablesAreBuiltAgainFromAnotherFile) {
    std::vector<LiveryData> first;
    for (int i = 0; i < 300; ++i) first.push_back(livery(fmt::format("A{}", i % 7), "B738", fmt::format("first {}", i)));
    build(first);
    const TitleView old = lf_findTitleView("first 17");
    ASSERT_EQ(old, "first 17");

    clearLiveryTablesRequest = true;
    SCAN_LIVERIES.value = false;
    writeFile({livery("KLM", "B744", "KLM 747"), livery("KLM", "B744", "KLM 747 cargo", true)});
    gf_scanLiveries();  // serves the request on the worker, then builds again
    EXPECT_FALSE(clearLiveryTablesRequest.load());
    EXPECT_TRUE(liveriesProcessed.load());
    EXPECT_TRUE(lf_findTitleView("first 17").empty());
    EXPECT_EQ(texts(paxModelTitles.at("B744")), (std::vector<std::string>{"KLM 747"}));
    EXPECT_EQ(texts(cargoAirlineModelTitles.at("KLM").at("B744")), (std::vector<std::string>{"KLM 747 cargo"}));
    EXPECT_EQ(lf_findTitleView("KLM 747 cargo"), "KLM 747 cargo");
    EXPECT_FALSE(paxModelTitles.contains("B738"));
    EXPECT_EQ(mainWindow.liveryCount.load(), 2);
}

TEST_F(LiveryTablesTest, ScanSwitchedOnServesTheRequestBeforeItScans) {
    build({livery("KLM", "B738", "KLM 737")});
    // A manual scan without folders: the scan fails at once (error 48).
    LIG_AUTOMATIC.value = false;
    clearLiveryTablesRequest = true;
    SCAN_LIVERIES.value = true;
    EXPECT_THROW(gf_scanLiveries(), UserErrorException);
    EXPECT_FALSE(clearLiveryTablesRequest.load());
    EXPECT_FALSE(liveriesProcessed.load());
    EXPECT_TRUE(airlineModelLiveries.empty());
    EXPECT_TRUE(lf_findTitleView("KLM 737").empty());

    // Without a request a failed scan leaves the tables alone.
    SCAN_LIVERIES.value = false;
    gf_scanLiveries();
    SCAN_LIVERIES.value = true;
    EXPECT_THROW(gf_scanLiveries(), UserErrorException);
    EXPECT_TRUE(liveriesProcessed.load());
    EXPECT_EQ(lf_findTitleView("KLM 737"), "KLM 737");
    LIG_AUTOMATIC.value = true;
}

TEST_F(LiveryTablesTest, ReservesOnlyOnce) {
    const bool wasReserved = liveryTablesReserved.load();
    gf_reserveLiveryTables();
    EXPECT_TRUE(liveryTablesReserved.load());
    if (!wasReserved) {
        EXPECT_GE(specialTitles.capacity(), 4096u);
        EXPECT_GE(lightModels.capacity(), 64u);
        EXPECT_GE(bizjetModels.capacity(), 128u);
        EXPECT_GE(rotorcraftModels.capacity(), 32u);
    }
    gf_reserveLiveryTables();
    EXPECT_TRUE(liveryTablesReserved.load());
}

}  // namespace
}  // namespace vorn
