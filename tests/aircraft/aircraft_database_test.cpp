// Loading the aircraft database: the sample database, the sections that may
// be missing, the errors, and the plain file that never stays behind.
#include "aircraft/aircraft_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "aircraft/dbase_regcodes.h"
#include "aircraft/type_data.h"
#include "core/datafile_key.h"
#include "core/paths.h"
#include "core/stream_encrypt.h"
#include "core/user_error.h"
#include "support/dbase_sample.h"
#include "support/files.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Meters per nautical mile; the database gives spans in meters and the tables hold half spans in
// nautical miles.
constexpr double kNm = 1852.0;

// Every required section with one entry, and whatever else is given.
std::string requiredSections(const std::string& more = {}) {
    // The aircraft list names six types, one for each category list plus C172, which has no list
    // and falls to Light. That is why a database of these sections alone knows six types.
    return "<aircrafts><aircraft types='C172,A320,B744,C56X,EC35,F16'/></aircrafts>"
           "<high_performance><hpf types='F16'/></high_performance>"
           "<heavy><hvy types='B744'/></heavy>"
           "<large><lar types='A320'/></large>"
           "<buzjet><bzj types='C56X'/></buzjet>"
           "<rotorcraft><rot types='EC35'/></rotorcraft>"
           "<cargo_types><cargo_type types='B744'/></cargo_types>"
           "<ICAO_airlines><ICAO codes='DLH'/></ICAO_airlines>"
           "<cargo_operators><ICAO codes='GEC'/></cargo_operators>"
           "<simaddonsP3D><simaddonP3D arpts='EHAM'/></simaddonsP3D>" +
           more;
}

// ReadsTheSampleDatabase reads without any preparation, so each test starts with the sample in
// place. useDatabase overwrites the encrypted file, so the next gf_readDbase reads the given XML
// instead.
class DbaseTest : public test::ProgramFolderTest {
protected:
    void useDatabase(const std::string& xml) { test::writeEncryptedDbase(dbaseEncPath, xml); }
    static std::string pathText(const fs::path& path) { return gf_pathToUtf8(path); }
};

TEST_F(DbaseTest, ReadsTheSampleDatabase) {
    ASSERT_TRUE(gf_readDbase());
    // gf_readDbase parses the decrypted text from dbaseXmlPath, and a successful read must not
    // leave that plain file behind.
    EXPECT_FALSE(fs::exists(dbaseXmlPath));

    // Wingspans: half the span in nautical miles; the first of two entries
    // stays, the larger enters the maximum; invalid ones count nowhere.
    EXPECT_DOUBLE_EQ(wingspanHalfNm.at("A321"), 0.00971922246220302);
    // 79.75 m halved is 39.875 m, about 0.02153 nm.
    EXPECT_DOUBLE_EQ(wingspanHalfNm.at("A388"), 79.75 * 0.5 / kNm);
    EXPECT_DOUBLE_EQ(gf_largestHalfWingspan(), 40.0 / kNm);
    EXPECT_EQ(wingspanHalfNm.size(), 10u);
    EXPECT_FALSE(wingspanHalfNm.contains("XB70"));
    EXPECT_FALSE(wingspanHalfNm.contains(""));
    // Each category gets the mean of its spans, halved. Light's 11.00 and 10.11 m give (11.00 +
    // 10.11) / 2 / 2 = 5.2775 m, which is then divided by kNm.
    const std::array<double, kSizeCategoryCount> averages{
        (11.00 + 10.11) / 4 / kNm, 15.91 / 2 / kNm, (35.80 + 36 + 35.79) / 6 / kNm,
        (64.44 + 79.75) / 4 / kNm, 9.96 / 2 / kNm,  10.20 / 2 / kNm};
    for (size_t category = 0; category < kSizeCategoryCount; ++category)
        EXPECT_DOUBLE_EQ(categoryHalfWingspanNm[category], averages[category]) << category;

    EXPECT_EQ(typeFixes.size(), 1u);
    EXPECT_EQ(typeFixes.at("B737-800"), "B738");
    EXPECT_EQ(similarTypeGroups, (std::vector<Strings>{{"A320", "B737", "B738"}, {"B744", "B748"}}));
    EXPECT_EQ(publisherNames, (std::vector<Strings>{{"FlyTampa"}, {"ORBX", "Orbx Simulation Systems"}}));
    EXPECT_EQ(simAddonAirports, (CodeSet{"EHAM", "KMSP", "LSZH"}));
    ASSERT_EQ(thirdPartyAirports.size(), 1u);
    EXPECT_EQ(thirdPartyAirports[0].publisher, "FlyTampa");
    EXPECT_EQ(thirdPartyAirports[0].airports, (Strings{"EHAM", "LOWW"}));
    // Room for at least 200 publishers is kept even though the sample holds one.
    EXPECT_GE(thirdPartyAirports.capacity(), 200u);
    EXPECT_TRUE(dbaseCargoOperators.contains("GEC"));
    EXPECT_TRUE(dbaseCargoTypes.contains("B763"));

    // Registrations: the first of two records stays; an empty one is skipped.
    EXPECT_EQ(dbaseRegcodes.size(), 7u);
    EXPECT_EQ(dbaseRegcodes.at("D-AIBL"), (RegcodeRecord{"DLH", "A320", "Lufthansa", false}));
    // A regcode record may have an empty first field, as G-ABC does.
    EXPECT_EQ(dbaseRegcodes.at("G-ABC"), (RegcodeRecord{"", "C172", "private", false}));
    EXPECT_FALSE(dbaseRegcodes.contains(""));

    // The doubled blank in the second line is the empty type name between 'model' and 'is'.
    for (const char* line : {"===> wingspan model XB70 is not valid, skipped",
                             "===> wingspan model  is not valid, skipped",
                             "===> wrong part of fix: 'B737-800', already exists, skipped",
                             "===> wrong fix A320neo -> A20N, the latter is not valid",
                             "===> regcode D-AIBL already exists",
                             "===> regcode is empty, skipped: airl KLM type B738 opr KLM",
                             "   2 publishers",
                             "7 dbase records read"})
        EXPECT_EQ(logCount(line), 1) << line;
    // Every category of the sample has at least one wingspan, so the fallback message never
    // appears.
    for (const std::string& line : newLogLines())
        EXPECT_EQ(line.find("no wingspan of size category"), std::string::npos) << line;
}

TEST_F(DbaseTest, CargoIsTrueForAFirstCharacterOfYesTrueOrOne) {
    ASSERT_TRUE(gf_readDbase());
    const std::vector<std::pair<const char*, bool>> sample{{"N401FE", true},  {"D-ALFA", true},  {"N1CX", true},
                                                           {"D-AIBL", false}, {"N123AB", false}, {"G-EUPT", false}};
    for (const auto& [reg, cargo] : sample) EXPECT_EQ(dbaseRegcodes.at(reg).cargo, cargo) << reg;

    std::string records = "<dbase>";
    // Only the first character counts, and only Y, T or 1 in either case. So '10' is true, while '
    // yes' is false because of its leading blank, and '-1' and an empty value are false.
    const std::vector<std::pair<std::string, bool>> values{
        {"Y", true},     {"y", true},      {"T", true},    {"t", true},   {"1", true},   {"yes", true},
        {"True", true},  {"10", true},     {"no", false},  {"N", false},  {"0", false},  {"false", false},
        {"", false},     {" yes", false},  {"-1", false}};
    for (size_t i = 0; i < values.size(); ++i)
        records += fmt::format("<db reg='R{}' airl='DLH' cargo='{}'/>", i, values[i].first);
    // A record without any cargo attribute must read as false too.
    records += "<db reg='MISSING' airl='DLH'/></dbase>";
    useDatabase(requiredSections(records));
    ASSERT_TRUE(gf_readDbase());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(dbaseRegcodes.at(fmt::format("R{}", i)).cargo, values[i].second) << '"' << values[i].first << '"';
    EXPECT_FALSE(dbaseRegcodes.at("MISSING").cargo);
}

TEST_F(DbaseTest, OptionalSectionsMayBeMissing) {
    ASSERT_TRUE(gf_readDbase());  // the sample first: a second reading starts afresh
    // markLog makes logCount see only the lines of the second read, so the sample's own log lines
    // don't count.
    markLog();
    useDatabase(requiredSections());
    ASSERT_TRUE(gf_readDbase());
    EXPECT_TRUE(similarTypeGroups.empty());
    EXPECT_TRUE(publisherNames.empty());
    EXPECT_TRUE(wingspanHalfNm.empty());
    EXPECT_EQ(gf_largestHalfWingspan(), 0.0);
    EXPECT_TRUE(typeFixes.empty());
    EXPECT_TRUE(thirdPartyAirports.empty());
    EXPECT_TRUE(dbaseRegcodes.empty());
    EXPECT_FALSE(gf_findRegcodeInTitle("N1CX G-ABC"));
    // These are the six types of the aircraft list in requiredSections.
    EXPECT_EQ(dbaseKnownTypes.size(), 6u);
    EXPECT_EQ(logCount("   0 publishers"), 1);
    EXPECT_EQ(logCount("0 dbase records read"), 1);
    // No wingspan at all: every category is 0, and says so.
    for (const char* name : {"Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft"})
        EXPECT_EQ(logCount(fmt::format("===> no wingspan of size category {}, the mean of all wingspans is used: 0 nm",
                                       name)),
                  1)
            << name;
    // With no wingspans the mean of all is 0, so every category ends at 0.
    for (const double average : categoryHalfWingspanNm) EXPECT_EQ(average, 0.0);
    EXPECT_FALSE(fs::exists(dbaseXmlPath));
}

TEST_F(DbaseTest, CategoryWithoutWingspanTakesTheMeanOfAll) {
    // Light has C172, Heavy has B744, and Large has A320 with a zero entry. Buzjets (C56X) and
    // Rotorcraft (EC35) have no entry and take the mean.
    useDatabase(requiredSections("<wingspans><wingspan type='C172' meters='10'/><wingspan type='B744' meters='60'/>"
                                 "<wingspan type='A320' meters='abc'/><wingspan type='F16'/></wingspans>"));
    ASSERT_TRUE(gf_readDbase());
    // Unreadable and missing meters are 0, and valid entries all the same.
    EXPECT_EQ(wingspanHalfNm.at("A320"), 0.0);
    EXPECT_EQ(wingspanHalfNm.at("F16"), 0.0);
    // Half spans 5 and 30 m plus the two zero entries: (5 + 30 + 0 + 0) / 4 = 8.75 m, then divided
    // by kNm.
    const double mean = (5.0 + 30.0) / kNm / 4;
    EXPECT_DOUBLE_EQ(categoryHalfWingspanNm[static_cast<size_t>(SizeCategory::Buzjets)], mean);
    EXPECT_DOUBLE_EQ(categoryHalfWingspanNm[static_cast<size_t>(SizeCategory::Rotorcraft)], mean);
    // A type without its own wingspan gets its category's value, here the mean given to
    // Rotorcraft.
    EXPECT_DOUBLE_EQ(gf_getWingspan("EC35"), mean);
    EXPECT_DOUBLE_EQ(categoryHalfWingspanNm[static_cast<size_t>(SizeCategory::Light)], 5.0 / kNm);
    // Large has an entry, even though it is zero, so it keeps 0 and logs no fallback line.
    EXPECT_EQ(categoryHalfWingspanNm[static_cast<size_t>(SizeCategory::Large)], 0.0);
    EXPECT_EQ(logCount(fmt::format("===> no wingspan of size category Buzjets, the mean of all wingspans is used: {} nm",
                                   mean)),
              1);
    EXPECT_EQ(logCount(fmt::format("===> no wingspan of size category Large, the mean of all wingspans is used: {} nm",
                                   mean)),
              0);
}

TEST_F(DbaseTest, EmptyFieldsOfTypeListsMakeNoType) {
    useDatabase("<aircrafts><aircraft types='A320,,B744'/></aircrafts>"
                "<high_performance><hpf types=','/></high_performance>"
                "<heavy><hvy types='B744,'/></heavy><large><lar types=',A320'/></large>"
                "<buzjet><bzj types=','/></buzjet><rotorcraft><rot types=','/></rotorcraft>"
                "<cargo_types><cargo_type types=','/></cargo_types>"
                "<ICAO_airlines><ICAO codes='DLH,'/></ICAO_airlines><cargo_operators><ICAO codes=','/></cargo_operators>"
                "<simaddonsP3D><simaddonP3D arpts='EHAM'/></simaddonsP3D>"
                "<wingspans><wingspan type='' meters='30'/></wingspans><fixes><fx wro='A20N' cor=''/></fixes>");
    ASSERT_TRUE(gf_readDbase());
    EXPECT_TRUE(dbaseLargeTypes.contains(""));  // the list's empty field is kept ...
    EXPECT_EQ(gf_getTypeCategory(""), SizeCategory::Light);  // ... but is no type
    EXPECT_FALSE(gf_isKnownType(""));
    EXPECT_FALSE(gf_isKnownAirline(""));
    EXPECT_TRUE(wingspanHalfNm.empty());
    EXPECT_TRUE(typeFixes.empty());
    EXPECT_EQ(logCount("===> wingspan model  is not valid, skipped"), 1);
    // An empty corrected type is rejected, so no fix is stored.
    EXPECT_EQ(logCount("===> wrong fix A20N -> , the latter is not valid"), 1);
}

// userError says which exception the case must raise, UserErrorException when true and
// std::runtime_error otherwise; message gives the expected what() text.
struct FailureCase {
    const char* name;
    std::function<void()> prepare;  // runs in the program folder
    std::function<std::string()> message;
    bool userError;
};

TEST_F(DbaseTest, FailuresSayWhyAndLeaveNoPlainFile) {
    const std::string malformed = requiredSections("<dbase><db reg='D-AIBL'></dbase>");
    // The expected text embeds pugixml's own description of parsing the same malformed text, so
    // the check does not hang on that library's wording.
    const auto expectedParseError = [malformed] {
        pugi::xml_document document;
        return fmt::format("60: '{}' not read because of {}", gf_pathToUtf8(dbaseXmlPath),
                           document.load_string(malformed.c_str()).description());
    };
    const auto write = [](const std::string& xml) {
        return [xml] { test::writeEncryptedDbase(dbaseEncPath, xml); };
    };
    // Cuts from the simaddonsP3D section to the end, where it is the last section of
    // requiredSections() with nothing added.
    const std::string noSimAddons =
        std::string(requiredSections()).replace(requiredSections().find("<simaddonsP3D>"), std::string::npos, "");
    // Replaces everything before </aircrafts> with one aircraft whose types is empty and one with
    // no types at all.
    const std::string emptyTypes = std::string(requiredSections()).replace(
        0, requiredSections().find("</aircrafts>"), "<aircrafts><aircraft types=''/><aircraft/>");

    const std::vector<FailureCase> cases{
        {"no encrypted file", [] { fs::remove(dbaseEncPath); },
         [] { return fmt::format("{} not available", gf_pathToUtf8(dbaseEncPath)); }, false},
        {"another key",
         [] {
             std::istringstream plain(requiredSections());
             std::ostringstream encrypted;
             // Any key but the build's makes decryption fail, which must surface as a plain
             // runtime_error, not a user error.
             DataFileKey other{};
             other.fill(0x5A);
             gf_encryptStream(other, plain, encrypted);
             test::writeFile(dbaseEncPath, encrypted.str());
         },
         [] { return fmt::format("{} stream decrypt failed", gf_pathToUtf8(dbaseEncPath)); }, false},
        {"malformed XML", write(malformed), expectedParseError, true},
        {"no simaddonsP3D", write(noSimAddons),
         [] { return std::string("61: In XML file section [simaddonsP3D], element [simaddonP3D], attribute [arpts] is empty."); },
         true},
        {"empty aircrafts list", write(emptyTypes),
         [] { return std::string("61: In XML file section [aircrafts], element [aircraft], attribute [types] is empty."); },
         true},
    };
    for (const FailureCase& failure : cases) {
        SCOPED_TRACE(failure.name);
        // Each case starts from the database laid by test::layDatabase and then changes one thing
        // through prepare.
        test::layDatabase(programDir);
        failure.prepare();
        try {
            gf_readDbase();
            ADD_FAILURE() << "no error";
        } catch (const UserErrorException& e) {
            EXPECT_TRUE(failure.userError);
            EXPECT_EQ(e.what(), failure.message());
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(failure.userError);
            EXPECT_EQ(e.what(), failure.message());
        }
        // Whether reading failed at decryption, parsing or a section check, the plain XML file
        // must not remain.
        EXPECT_FALSE(fs::exists(dbaseXmlPath));
    }
}

}  // namespace
}  // namespace vorn
