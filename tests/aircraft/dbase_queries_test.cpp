// The lookups in the loaded sample database: size categories, wingspans,
// known codes and the records of real aircraft by registration.
#include <gtest/gtest.h>

#include <random>

#include <fmt/format.h>

#include "aircraft/aircraft_database.h"
#include "aircraft/dbase_regcodes.h"
#include "aircraft/type_data.h"
#include "core/paths.h"
#include "support/dbase_sample.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

using Strings = std::vector<std::string>;

class DbaseQueriesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(gf_readDbase());
    }
    static double average(SizeCategory category) {
        return categoryHalfWingspanNm[static_cast<size_t>(category)];
    }
};

TEST_F(DbaseQueriesTest, SizeCategoryIsTheFirstSetThatHoldsTheType) {
    const std::vector<std::pair<const char*, SizeCategory>> cases{
        {"A320", SizeCategory::Large},     {"B752", SizeCategory::Large},  // also Heavy: Large comes first
        {"B744", SizeCategory::Heavy},     {"C56X", SizeCategory::Buzjets},   {"EC35", SizeCategory::Rotorcraft},
        {"F16", SizeCategory::HighPerf},   {"C172", SizeCategory::Light},     {"GLID", SizeCategory::Light},
        {"XB70", SizeCategory::Light},     {"", SizeCategory::Light},         {"a320", SizeCategory::Light}};
    for (const auto& [type, category] : cases) EXPECT_EQ(gf_getTypeCategory(type), category) << '"' << type << '"';
}

TEST_F(DbaseQueriesTest, WingspanOfTheTypeElseOfItsCategory) {
    EXPECT_DOUBLE_EQ(gf_getWingspan("C172"), 5.5 / 1852);
    EXPECT_DOUBLE_EQ(gf_getWingspan("A321"), 18.0 / 1852);
    const std::vector<std::pair<const char*, SizeCategory>> withoutEntry{
        {"PA28", SizeCategory::Light}, {"GLID", SizeCategory::Light},  // in no category set
        {"XB70", SizeCategory::Light}, {"", SizeCategory::Light},       {"B77W", SizeCategory::Heavy},
        {"B752", SizeCategory::Large}, {"GLF5", SizeCategory::Buzjets}, {"AS50", SizeCategory::Rotorcraft},
        {"FA18", SizeCategory::HighPerf}};
    for (const auto& [type, category] : withoutEntry) {
        EXPECT_DOUBLE_EQ(gf_getWingspan(type), average(category)) << '"' << type << '"';
        EXPECT_GT(gf_getWingspan(type), 0.0) << '"' << type << '"';
    }
}

TEST_F(DbaseQueriesTest, KnownTypesAndAirlines) {
    EXPECT_TRUE(gf_isKnownType("GLID"));
    EXPECT_TRUE(gf_isKnownType("B752"));
    EXPECT_FALSE(gf_isKnownType("XB70"));
    EXPECT_FALSE(gf_isKnownType("b752"));
    EXPECT_FALSE(gf_isKnownType(""));
    EXPECT_TRUE(gf_isKnownAirline("ZZZ"));
    EXPECT_TRUE(gf_isKnownAirline("PVT"));
    EXPECT_TRUE(gf_isKnownAirline("GEC"));
    EXPECT_FALSE(gf_isKnownAirline("dlh"));
    EXPECT_FALSE(gf_isKnownAirline(""));
}

TEST_F(DbaseQueriesTest, RegistrationCandidates) {
    const std::vector<std::pair<const char*, Strings>> cases{
        {"DAIBL", {"DA-IBL", "D-AIBL", "DAIBL"}},
        {"HBJCA", {"HB-JCA", "H-BJCA", "HBJCA"}},
        {"N123AB", {"N123AB"}},  // an N number never had a dash
        {"D-AIBL", {"D-AIBL"}},
        {"G-ABC", {"G-ABC"}},
        {"ABCD", {"ABCD"}},  // too short
        {"", {""}}};
    for (const auto& [registration, keys] : cases) {
        const RegcodeCandidates candidates = gf_regcodeCandidates(registration);
        EXPECT_EQ(Strings(candidates.begin(), candidates.end()), keys) << registration;
    }
}

TEST_F(DbaseQueriesTest, RecordsAreFoundThroughTheCandidates) {
    const std::optional<RegcodeRecord> dlh = gf_findDbaseRegcode("DAIBL");
    ASSERT_TRUE(dlh);
    EXPECT_EQ(*dlh, (RegcodeRecord{"DLH", "A320", "Lufthansa", false}));
    EXPECT_EQ(gf_findDbaseRegcode("D-AIBL"), dlh);
    EXPECT_EQ(gf_findDbaseRegcode("N401FE")->airl, "FDX");
    EXPECT_TRUE(gf_findDbaseRegcode("N1CX")->cargo);
    EXPECT_FALSE(gf_findDbaseRegcode("NAIBL"));  // an N number gets no dash
    EXPECT_FALSE(gf_findDbaseRegcode("d-aibl"));
    EXPECT_FALSE(gf_findDbaseRegcode(""));
    EXPECT_EQ(gf_getDbaseRegcodeAirline("DAIBL"), "DLH");
    EXPECT_EQ(gf_getDbaseRegcodeOperator("DAIBL"), "Lufthansa");
    EXPECT_EQ(gf_getDbaseRegcodeAirline("G-ABC"), "");
    EXPECT_EQ(gf_getDbaseRegcodeOperator("G-ABC"), "private");
    EXPECT_EQ(gf_getDbaseRegcodeAirline("XX-XXX"), "");
    EXPECT_EQ(gf_getDbaseRegcodeOperator(""), "");
}

TEST_F(DbaseQueriesTest, ShortRegistrationInTitleLongestFirstThenByteOrder) {
    EXPECT_EQ(dbaseShortRegcodes, (std::vector<std::string_view>{"G-ABC", "N1CX"}));
    EXPECT_EQ(gf_findRegcodeInTitle("UPS 747 N1CX ex G-ABC"), "G-ABC");
    EXPECT_EQ(gf_findRegcodeInTitle("UPS 747 N1CX"), "N1CX");
    EXPECT_EQ(gf_findRegcodeInTitle("Lufthansa D-AIBL"), std::nullopt);  // six characters are not short
    EXPECT_EQ(gf_findRegcodeInTitle(""), std::nullopt);

    // Keys of one length in byte order, whatever order the map keeps them in.
    std::string records = "<dbase>";
    for (const char* reg : {"ZB12", "AB12", "AB11", "XYZ", "QQQQQ1"}) records += fmt::format("<db reg='{}' airl='DLH'/>", reg);
    std::string xml = test::dbaseSampleXml();
    xml.replace(xml.find("<dbase>"), xml.find("</dbase>") - xml.find("<dbase>"), records);
    test::writeEncryptedDbase(dbaseEncPath, xml);
    ASSERT_TRUE(gf_readDbase());
    EXPECT_EQ(dbaseShortRegcodes, (std::vector<std::string_view>{"AB11", "AB12", "ZB12", "XYZ"}));
    EXPECT_EQ(gf_findRegcodeInTitle("XYZ ZB12 AB12 AB11"), "AB11");
    EXPECT_EQ(gf_findRegcodeInTitle("XYZ ZB12 QQQQQ1"), "ZB12");

    // Whatever the title, the answer is the first key of that order that
    // stands in it.
    const auto firstKeyInText = [](std::string_view text) -> std::optional<std::string> {
        for (const std::string_view key : dbaseShortRegcodes)
            if (text.find(key) != std::string_view::npos) return std::string(key);
        return std::nullopt;
    };
    std::mt19937 engine(42);
    const std::string alphabet = "ABZXYQ12 -";
    for (int i = 0; i < 5000; ++i) {
        std::string title(engine() % 24, ' ');
        for (char& c : title) c = alphabet[engine() % alphabet.size()];
        ASSERT_EQ(gf_findRegcodeInTitle(title), firstKeyInText(title)) << '"' << title << '"';
    }
}

}  // namespace
}  // namespace vorn
