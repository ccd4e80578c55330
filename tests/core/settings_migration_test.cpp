#include "core/settings_migration.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/settings_file.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::Entries;
using test::hasKey;
using test::readEntries;
using test::valueOf;
using test::readFile;
using test::writeFile;

constexpr const char* kInstaller = "install_new_version.exe";

// The older keys with values of an old version, no successors, rescans off.
const Entries kOldSettings{{"CUSTOM_MAX_PARK", "30"},      {"MAX_LIVE", "300"},
                           {"LATERAL_RANGE", "7"},         {"AIRPORT_RANGE", "13"},
                           {"AUTO_RANGE_ABOVE_HEIGHT", "20000"}, {"AIRPORT_HEIGHT", "27000"},
                           {"SCAN_LIVERIES", "false"},     {"SCAN_AIRPORTS", "false"}};
const std::vector<std::string> kOldKeys{"CUSTOM_MAX_PARK", "MAX_LIVE",    "LATERAL_RANGE",
                                        "AIRPORT_RANGE",   "AUTO_RANGE_ABOVE_HEIGHT", "AIRPORT_HEIGHT"};

class SettingsMigrationTest : public test::SettingsFileTest {
protected:
    void TearDown() override {
        fs::remove(kInstaller);
        test::SettingsFileTest::TearDown();
    }
};

TEST_F(SettingsMigrationTest, ConvertsOnlyOnAVersionUpdate) {
    struct Row {
        std::optional<std::string> stored;  // none: the file has no PROGRAM_VERSION
        VersionData running;
        bool converts;
        std::string updateLine;  // the log line of a conversion
    };
    const std::vector<Row> rows{
        {std::nullopt, {11, 0, 2}, false, ""},
        {"", {11, 0, 2}, false, ""},
        {"11.0.2", {11, 0, 2}, false, ""},
        {"11.0.1", {11, 0, 2}, true, "This is a version update from 11.0.1 -> 11.0.2"},
        {"12.0.0", {11, 0, 2}, false, ""},
        {"11.10.0", {11, 9, 9}, false, ""},
        {"11.9.9", {11, 10, 0}, true, "This is a version update from 11.9.9 -> 11.10.0"},
        {"garbage", {11, 0, 2}, true, "This is a version update from 0.0.0 -> 11.0.2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored.value_or("(no entry)") + " running " + gf_versionToString(r.running));
        test::resetSettingsToDefaults();
        markLog();
        Entries stored = kOldSettings;
        if (r.stored) stored.emplace_back("PROGRAM_VERSION", *r.stored);
        writeFile(file, test::parametersFileWith(stored));
        writeFile(kInstaller, "x");

        const ParameterReading reading = gf_readParameters(gf_parameterReadingLists());
        const std::string beforeMigration = readFile(file);
        gf_migrateParameters(r.running, reading);

        const Entries entries = readEntries(file);
        const std::string runningText = gf_versionToString(r.running);
        EXPECT_EQ(PROGRAM_VERSION.value(), runningText);
        EXPECT_EQ(valueOf(entries, "PROGRAM_VERSION"), runningText);
        if (r.stored == runningText) {
            EXPECT_EQ(readFile(file), beforeMigration);  // nothing saved
        }
        if (r.converts) {
            EXPECT_TRUE(logHas(r.updateLine));
            EXPECT_EQ(MAX_PARK_SEL.value.load(), 25);
            EXPECT_EQ(MAX_LIVE_SEL.value.load(), 100);
            EXPECT_EQ(RANGE.value.load(), 8);
            EXPECT_EQ(AIRP_RANGE.value.load(), 15);
            EXPECT_EQ(AR_ABOVE_HEIGHT.value.load(), 18000);
            EXPECT_EQ(AIRP_HEIGHT.value.load(), 36000);
            EXPECT_EQ(valueOf(entries, "MAX_PARK_SEL"), "25");
            EXPECT_EQ(valueOf(entries, "RANGE"), "8");
            EXPECT_EQ(valueOf(entries, "AIRP_HEIGHT"), "36000");
            for (const std::string& key : kOldKeys) {
                EXPECT_FALSE(hasKey(entries, key)) << key;
                EXPECT_TRUE(logHas("Parameter '" + key + "' removed")) << key;
            }
            EXPECT_TRUE(SCAN_LIVERIES.value.load());
            EXPECT_TRUE(SCAN_AIRPORTS.value.load());
            EXPECT_EQ(valueOf(entries, "SCAN_LIVERIES"), "true");
            EXPECT_EQ(valueOf(entries, "SCAN_AIRPORTS"), "true");
            EXPECT_FALSE(fs::exists(kInstaller));
        } else {
            const auto lines = newLogLines();
            EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("version update") != std::string::npos;
            }));
            EXPECT_EQ(RANGE.value.load(), 40);
            EXPECT_EQ(MAX_LIVE_SEL.value.load(), 500);
            for (const std::string& key : kOldKeys) EXPECT_TRUE(hasKey(entries, key)) << key;
            EXPECT_FALSE(SCAN_LIVERIES.value.load());
            EXPECT_TRUE(fs::exists(kInstaller));
        }
    }
}

TEST_F(SettingsMigrationTest, AChoiceAlreadyStoredForTheSuccessorIsKept) {
    writeFile(file, test::parametersFileWith({{"PROGRAM_VERSION", "11.0.1"}, {"LATERAL_RANGE", "7"}, {"RANGE", "20"},
                              {"MAX_LIVE", "-1"}, {"MAX_LIVE_SEL", "50"}, {"AIRPORT_HEIGHT", "3000"}}));
    const ParameterReading reading = gf_readParameters(gf_parameterReadingLists());
    gf_migrateParameters(VersionData{11, 0, 2}, reading);
    const Entries entries = readEntries(file);
    EXPECT_EQ(RANGE.value.load(), 20);
    EXPECT_EQ(MAX_LIVE_SEL.value.load(), 50);
    EXPECT_EQ(AIRP_HEIGHT.value.load(), 4000);  // no successor in the file: converted
    EXPECT_EQ(valueOf(entries, "RANGE"), "20");
    EXPECT_FALSE(hasKey(entries, "LATERAL_RANGE"));
    EXPECT_FALSE(hasKey(entries, "MAX_LIVE"));
}

TEST_F(SettingsMigrationTest, LoadingSetsTheRangeAndStoresTheRunningVersion) {
    writeFile(file, test::parametersFileWith({{"RANGE", "65"}}));
    gf_loadParameters();
    EXPECT_EQ(rangeNm.load(), 65.0);
    EXPECT_EQ(rangeMeters.load(), 65 * 1852);
    EXPECT_EQ(valueOf(readEntries(file), "PROGRAM_VERSION"), gf_versionToString(programVersion));
    RANGE.value.store(RANGE.defaultValue);
    gf_updateRangeFromSetting();
}

TEST(SnapTest, RadiusMovesToARangeChoice) {
    const std::vector<std::pair<int32_t, int32_t>> rows{
        {-5, 2}, {2, 2},   {3, 3},   {6, 6},   {7, 8},   {8, 8},   {9, 10},  {12, 12}, {13, 14},
        {16, 16}, {17, 18}, {19, 20}, {22, 20}, {23, 25}, {27, 25}, {28, 30}, {32, 30}, {33, 35},
        {37, 35}, {38, 40}, {44, 40}, {45, 50}, {56, 50}, {57, 65}, {72, 65}, {73, 80}, {89, 80},
        {90, 100}, {99, 100}, {5000, 100}};
    for (const auto& [n, expected] : rows) EXPECT_EQ(gf_snapRadiusNm(n), expected) << n;
}

TEST(SnapTest, HeightMovesToAnAirportHeightChoice) {
    const std::vector<std::pair<int32_t, int32_t>> rows{
        {0, 2000},      {2999, 2000},   {3000, 4000},   {6999, 6000},   {7000, 8000},   {10999, 10000},
        {11000, 12000}, {14999, 14000}, {15000, 16000}, {17000, 18000}, {26999, 18000}, {27000, 36000},
        {46999, 36000}, {47000, 48000}, {49000, 48000}};
    for (const auto& [h, expected] : rows) EXPECT_EQ(gf_snapHeightFt(h), expected) << h;
}

}  // namespace
}  // namespace vorn
