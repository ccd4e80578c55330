#include "core/parameters_file.h"
#include "core/xml_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/settings_file.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::Entries;
using test::readEntries;
using test::valueOf;
using test::readFile;
using test::writeFile;

// Every stored setting with its default, in the order of the reading lists.
const Entries kDefaultEntries{
    {"RANDOM", "true"},
    {"AEROWINX", "false"},
    {"AFG_AUTOMATIC", "true"},
    {"COLLISION_USER_AIR", "true"},
    {"COLLISION_USER_GND", "true"},
    {"COLLISION_LIVE_PARKED_GND", "false"},
    {"SUPPRESS_STUB", "true"},
    {"LOG", "true"},
    {"ALWAYS_ON_TOP", "false"},
    {"SCAN_LIVERIES", "true"},
    {"LIG_AUTOMATIC", "true"},
    {"LIG_PRIORITIZE", "false"},
    {"SCAN_AIRPORTS", "true"},
    {"LIGHT_AIRCRAFT", "true"},
    {"HELICOPTERS", "true"},
    {"HIGH_PERF_AIRCRAFT", "true"},
    {"NAV_LIGHTS_WHILE_PARKED", "true"},
    {"AUTO_RANGE", "true"},
    {"LEARN_SOFT", "true"},
    {"STRAIGHT_PBS_ONLY", "false"},
    {"PARK_SOFT", "true"},
    {"PARK_FAKE", "false"},
    {"WEEK", "false"},
    {"INITIAL_LOAD_ONLY", "false"},
    {"GUID_CHANGES", "true"},
    {"CUSTOM_PARKING_PERCENTAGE", "-1"},
    {"MAIN_WINDOW_X", "400"},
    {"MAIN_WINDOW_Y", "20"},
    {"LATERAL_RANGE", "40"},
    {"AIRPORT_RANGE", "20"},
    {"AUTO_RANGE_ABOVE_HEIGHT", "49000"},
    {"AIRPORT_HEIGHT", "18000"},
    {"LAST_EPOCH_TIME:", "0"},
    {"HOLDING_THRESHOLD_METERS", "250"},
    {"MAX_HOLDING_MINUTES", "20"},
    {"CUSTOM_MAX_PARK", "-1"},
    {"MAX_LIVE", "-1"},
    {"P3D_VERSION", "5"},
    {"MATCHING_DEPTH", "4"},
    {"RANGE", "40"},
    {"MAX_FIT", "47"},
    {"AR_ABOVE_HEIGHT", "48000"},
    {"MAX_PARK_SEL", "500"},
    {"MAX_LIVE_SEL", "500"},
    {"AIRP_RANGE", "20"},
    {"AIRP_HEIGHT", "18000"},
    {"PROGRAM_VERSION", ""},
    {"SIM_INSTALL_PATH", ""},
    {"PORT_NUMBER", "10747"},
    {"PROGRAM_INSTALL_PATH", ""},
    {"AIG_VERSION", ""},
    {"DBASE_VERSION", ""},
    {"DESTINATION", ""},
    {"BLOCK_CALLSIGN", ""},
};

const std::set<std::string> kTextKeys{"PROGRAM_VERSION",      "SIM_INSTALL_PATH", "PORT_NUMBER",
                                      "PROGRAM_INSTALL_PATH", "AIG_VERSION",      "DBASE_VERSION",
                                      "DESTINATION",          "BLOCK_CALLSIGN"};

std::string logLineOf(const std::pair<std::string, std::string>& entry) {
    return kTextKeys.count(entry.first) ? entry.first + "=\"" + entry.second + "\""
                                        : entry.first + "=" + entry.second;
}

std::string pathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::vector<std::string> namesOf(const Entries& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.first);
    return names;
}

class ParametersFileTest : public test::SettingsFileTest {};

TEST_F(ParametersFileTest, FirstStartWritesEveryStoredSettingWithItsDefault) {
    LOG.value.store(false);  // left over from an earlier run of the worker
    lfolder[2].assign("C:\\old");
    const ParameterReading reading = gf_readParameters(gf_parameterReadingLists());

    EXPECT_FALSE(reading.fromFile);
    EXPECT_TRUE(reading.wasMissing(RANGE));
    EXPECT_EQ(readEntries(file), kDefaultEntries);
    EXPECT_TRUE(LOG.value.load());
    EXPECT_EQ(lfolder[2].value(), "");

    const auto lines = newLogLines();
    const auto notFound = std::find(lines.begin(), lines.end(), pathText(file) + " not found, default values taken:");
    ASSERT_NE(notFound, lines.end());
    ASSERT_GT(lines.end() - notFound, static_cast<long>(kDefaultEntries.size()));
    for (size_t i = 0; i < kDefaultEntries.size(); ++i) EXPECT_EQ(notFound[i + 1], logLineOf(kDefaultEntries[i]));
    EXPECT_TRUE(logHas("'" + pathText(file) + "' saved"));
    EXPECT_TRUE(logHas(std::string(34, '*') + " parameters " + std::string(34, '*')));
    EXPECT_TRUE(logHas(std::string(80, '*')));
}

TEST_F(ParametersFileTest, ReadingClampsNumbers) {
    struct Row {
        IntParameter* setting;
        const char* stored;  // nullptr: entry without a value attribute
        int32_t expected;
    };
    const std::vector<Row> rows{
        {&RANGE, "7", 7},  // between two choices: kept
        {&RANGE, "500", 100},
        {&RANGE, "abc", 2},
        {&RANGE, "-5", 2},
        {&MAX_FIT, "0x20", 32},
        {&LAST_EPOCH_TIME, "1700000000", 1700000000},
        {&CUSTOM_PARKING_PERCENTAGE, " 12", 12},
        {&P3D_VERSION, nullptr, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setting->name + "=" + (r.stored ? r.stored : "(none)"));
        const std::string entry = r.stored ? "<parameter name=\"" + r.setting->name + "\" value=\"" + r.stored + "\"/>"
                                           : "<parameter name=\"" + r.setting->name + "\"/>";
        writeFile(file, "<parameters>" + entry + "</parameters>");
        const ParameterReading reading = gf_readParameters(gf_parameterReadingLists());
        EXPECT_TRUE(reading.fromFile);
        EXPECT_FALSE(reading.wasMissing(*r.setting));
        EXPECT_EQ(r.setting->value.load(), r.expected);
        EXPECT_TRUE(logHas(r.setting->name + "=" + std::to_string(r.expected)));
    }
    RANGE.value.store(7);
    EXPECT_EQ(RANGE.selectionIndex(), std::nullopt);
}

TEST_F(ParametersFileTest, ReadingSwitchesAndTexts) {
    struct Row {
        const char* stored;
        bool expected;
    };
    const std::vector<Row> rows{{"yes", true},  {"Yes", true},  {"1", true}, {"true", true}, {"T", true},
                                {"no", false},  {"0", false},   {"false", false}, {"", false}, {"x", false}};
    for (BoolParameter* setting : {static_cast<BoolParameter*>(&AEROWINX), static_cast<BoolParameter*>(&LOG)}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(setting->name + "=" + r.stored);
            writeFile(file, test::parametersFileWith({{setting->name, r.stored}, {"PORT_NUMBER", " 12 34 "}}));
            gf_readParameters(gf_parameterReadingLists());
            EXPECT_EQ(setting->value.load(), r.expected);
            EXPECT_EQ(PORT_NUMBER.value(), " 12 34 ");
        }
    }
    EXPECT_TRUE(logHas("PORT_NUMBER=\" 12 34 \""));
}

TEST_F(ParametersFileTest, EmptyFolderSettingsAreRemovedAndMissingKeysAppended) {
    const Entries stored{{"lfolder3", ""},
                         {"RANDOM", "false"},
                         {"UNKNOWN_KEY", "kept"},
                         {"lfolder1", "D:\\Liveries"},
                         {"RANGE", "65"}};
    writeFile(file, test::parametersFileWith(stored));
    const ParameterReading reading = gf_readParameters(gf_parameterReadingLists());

    EXPECT_FALSE(RANDOM.value.load());
    EXPECT_EQ(RANGE.value.load(), 65);
    EXPECT_EQ(lfolder[1].value(), "D:\\Liveries");
    EXPECT_EQ(lfolder[3].value(), "");
    EXPECT_TRUE(reading.wasMissing(STRAIGHT_PBS_ONLY));
    EXPECT_FALSE(reading.wasMissing(RANGE));

    std::vector<std::string> expected{"RANDOM", "UNKNOWN_KEY", "lfolder1", "RANGE"};
    for (const auto& entry : kDefaultEntries)
        if (entry.first != "RANDOM" && entry.first != "RANGE") expected.push_back(entry.first);
    const Entries entries = readEntries(file);
    EXPECT_EQ(namesOf(entries), expected);
    EXPECT_EQ(entries[2].second, "D:\\Liveries");
    EXPECT_TRUE(logHas("Parameter 'lfolder3' removed"));
    EXPECT_TRUE(logHas("lfolder1=\"D:\\Liveries\""));
    EXPECT_TRUE(logHas("from '" + pathText(file) + "'"));
    EXPECT_FALSE(logHas("lfolder2=\"\""));
}

TEST_F(ParametersFileTest, ControlsAreRefreshedAfterTheFileLockIsReleased) {
    static std::vector<uint16_t> refreshed;
    static bool lockWasFree;
    refreshed.clear();
    lockWasFree = false;
    gf_setControlRefreshHook([](OptionControl& control) {
        if (refreshed.empty()) {
            // Another thread must get at the file while the controls are refreshed.
            auto done = std::make_shared<std::promise<void>>();
            std::future<void> finished = done->get_future();
            std::thread([done] {
                gf_readIntParametersQuietly({});
                done->set_value();
            }).detach();
            lockWasFree = finished.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        }
        refreshed.push_back(control.controlId);
    });
    gf_readParameters(gf_parameterReadingLists());
    EXPECT_TRUE(lockWasFree);
    ASSERT_EQ(refreshed.size(), 24u + 8u + 1u);
    EXPECT_EQ(refreshed.front(), AEROWINX.controlId);
    EXPECT_EQ(refreshed[24], MATCHING_DEPTH.controlId);
    EXPECT_EQ(refreshed.back(), BLOCK_CALLSIGN.controlId);
}

TEST_F(ParametersFileTest, UnreadableFileIsKeptAsBadAtStart) {
    const std::string broken = "<parameters><parameter name=\"LOG\" value=";
    writeFile(file, broken);
    gf_readParameters(gf_parameterReadingLists());

    fs::path bad = file;
    bad += ".bad";
    EXPECT_EQ(readFile(bad), broken);
    EXPECT_EQ(readEntries(file), kDefaultEntries);
    EXPECT_TRUE(logHas(pathText(file) + " not found, default values taken:"));
    const auto lines = newLogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("cannot be read") != std::string::npos && line.find(".bad") != std::string::npos;
    }));
}

TEST_F(ParametersFileTest, SavingSetsOrAppendsOneEntry) {
    writeFile(file, test::parametersFileWith({{"RANDOM", "true"}, {"LOG", "true"}}));
    LOG.value.store(false);
    LOG.save();
    MAX_HOLDING_MINUTES.value.store(33);
    MAX_HOLDING_MINUTES.save();
    DESTINATION.set("EDDF");
    EXPECT_EQ(readEntries(file),
              (Entries{{"RANDOM", "true"}, {"LOG", "false"}, {"MAX_HOLDING_MINUTES", "33"}, {"DESTINATION", "EDDF"}}));
    EXPECT_EQ(DESTINATION.value(), "EDDF");
    EXPECT_TRUE(logHas("LOG=false"));
    EXPECT_TRUE(logHas("MAX_HOLDING_MINUTES=33"));
    EXPECT_TRUE(logHas("DESTINATION=\"EDDF\""));
}

TEST_F(ParametersFileTest, SavingAnEntryWithoutValueAddsTheValue) {
    writeFile(file, "<parameters><parameter name=\"PORT_NUMBER\"/></parameters>");
    PORT_NUMBER.set("4711");
    EXPECT_EQ(readEntries(file), (Entries{{"PORT_NUMBER", "4711"}}));
}

TEST_F(ParametersFileTest, SavingRecreatesADeletedFile) {
    gf_readParameters(gf_parameterReadingLists());
    fs::remove(file);
    PORT_NUMBER.set("12345");
    EXPECT_EQ(readEntries(file), (Entries{{"PORT_NUMBER", "12345"}}));
}

TEST_F(ParametersFileTest, SavingNeverOverwritesAnUnreadableFile) {
    const std::string broken = "<parameters><parameter name=\"RANGE\" value=\"20\"/>";
    writeFile(file, broken);
    AEROWINX.value.store(true);
    AEROWINX.save();
    gf_removeParameter(LATERAL_RANGE);
    EXPECT_EQ(readFile(file), broken);
    EXPECT_TRUE(AEROWINX.value.load());
    const auto lines = newLogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind("Saving '" + pathText(file) + "' failed", 0) == 0;
    }));
}

TEST_F(ParametersFileTest, RemovingAnEntry) {
    writeFile(file, test::parametersFileWith({{"MAX_LIVE", "30"}, {"RANDOM", "true"}}));
    gf_removeParameter(MAX_LIVE);
    gf_removeParameter(CUSTOM_MAX_PARK);  // not in the file: nothing happens
    EXPECT_EQ(readEntries(file), (Entries{{"RANDOM", "true"}}));
    EXPECT_TRUE(logHas("Parameter 'MAX_LIVE' removed"));
    EXPECT_FALSE(logHas("Parameter 'CUSTOM_MAX_PARK' removed"));
}

TEST_F(ParametersFileTest, TwoThreadsSavingDifferentSettingsKeepBothLastValues) {
    constexpr int kSaves = 200;
    gf_readParameters(gf_parameterReadingLists());
    std::thread gui([] {
        for (int i = 0; i < kSaves; ++i) {
            ALWAYS_ON_TOP.value.store(i % 2 == 0);
            ALWAYS_ON_TOP.save();
        }
    });
    std::thread worker([] {
        for (int i = 0; i < kSaves; ++i) {
            HOLDING_THRESHOLD_METERS.value.store(10 + i);
            HOLDING_THRESHOLD_METERS.save();
        }
    });
    gui.join();
    worker.join();
    const Entries entries = readEntries(file);
    EXPECT_EQ(entries.size(), kDefaultEntries.size());
    EXPECT_EQ(valueOf(entries, "ALWAYS_ON_TOP"), "false");
    EXPECT_EQ(valueOf(entries, "HOLDING_THRESHOLD_METERS"), std::to_string(10 + kSaves - 1));
}

TEST_F(ParametersFileTest, FolderNamesBeyondAscii) {
    const fs::path folder = dir / fs::path(u8"J\u00fcrgen \u65e5\u672c");
    fs::create_directories(folder);
    const fs::path unusual = folder / "parameters.xml";
    gf_setParametersPath(unusual);
    PORT_NUMBER.set("4242");
    PORT_NUMBER.assign("");
    gf_readParameters(gf_parameterReadingLists());
    EXPECT_EQ(PORT_NUMBER.value(), "4242");
    EXPECT_TRUE(logHas("from '" + pathText(unusual) + "'"));
}

TEST_F(ParametersFileTest, QuietReadingOfNumbers) {
    EXPECT_FALSE(gf_readIntParametersQuietly({&MAIN_WINDOW_X}));
    EXPECT_FALSE(fs::exists(file));
    writeFile(file, test::parametersFileWith({{"MAIN_WINDOW_X", "99999"}}));
    EXPECT_TRUE(gf_readIntParametersQuietly({&MAIN_WINDOW_X, &MAIN_WINDOW_Y}));
    EXPECT_EQ(MAIN_WINDOW_X.value.load(), 30000);
    EXPECT_EQ(MAIN_WINDOW_Y.value.load(), 20);
    EXPECT_FALSE(logHas("MAIN_WINDOW_X=30000"));
}

TEST_F(ParametersFileTest, NodeHelpers) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    EXPECT_TRUE(gf_appendParameterNode(root, "A", "1"));
    EXPECT_TRUE(gf_setBoolAttribute(root, "flag", true));
    EXPECT_FALSE(gf_appendParameterNode(pugi::xml_node(), "B", "2"));
    const pugi::xml_node entry = root.child("parameter");
    EXPECT_STREQ(entry.first_attribute().name(), "name");
    EXPECT_STREQ(entry.first_attribute().value(), "A");
    EXPECT_STREQ(entry.last_attribute().name(), "value");
    EXPECT_STREQ(root.attribute("flag").value(), "true");
}

}  // namespace
}  // namespace vorn
