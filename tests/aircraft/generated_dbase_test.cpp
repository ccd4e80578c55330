// The aircraft database that tools/dbase_gen generates from public data (the
// FAA type table and the OpenFlights airline list), loaded through the
// program's own loader: real input that nobody on the team wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "aircraft/aircraft_database.h"
#include "aircraft/dbase_regcodes.h"
#include "aircraft/fltsim_section.h"
#include "aircraft/type_data.h"
#include "core/log.h"
#include "core/paths.h"
#include "support/dbase_sample.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

#ifdef CORVANE_GENERATED_DBASE
const fs::path kGeneratedDbase = CORVANE_GENERATED_DBASE;
#endif

// The generated file, encrypted with the program's key where the program
// reads it, and read once for the process as the start-up does.
class GeneratedDbaseTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
#ifdef CORVANE_GENERATED_DBASE
        dir_ = fs::current_path() / "scratch" / "generated_dbase";
        fs::remove_all(dir_);
        fs::create_directories(dir_ / inputFolder);
        test::writeEncryptedDbase(dir_ / dbaseEncPath, test::readFile(kGeneratedDbase));
        test::ScopedCurrentFolder folder(dir_);
        gf_openLog();
        try {
            gf_readDbase();
        } catch (const std::exception& e) {
            loadError_ = e.what();
        }
        log_ = test::splitLines(test::readFile(dir_ / "Log.txt"));
#endif
    }

    void SetUp() override {
#ifndef CORVANE_GENERATED_DBASE
        GTEST_SKIP() << "the aircraft database was not generated: run tools/setup, then configure again";
#endif
        ASSERT_FALSE(loadError_) << *loadError_;
    }

    static fs::path dir_;
    static std::optional<std::string> loadError_;
    static std::vector<std::string> log_;
};

fs::path GeneratedDbaseTest::dir_;
std::optional<std::string> GeneratedDbaseTest::loadError_;
std::vector<std::string> GeneratedDbaseTest::log_;

TEST_F(GeneratedDbaseTest, LoadsWithoutComplaint) {
    long recordsLines = 0;
    for (const std::string& line : log_) {
        // A skipped wingspan, a fix of an unknown type or a repeated regcode.
        EXPECT_EQ(line.rfind("===> ", 0), std::string::npos) << line;
        if (line.ends_with(" dbase records read")) ++recordsLines;
    }
    EXPECT_EQ(recordsLines, 1);
    EXPECT_FALSE(fs::exists(dir_ / dbaseXmlPath)) << "the plain database stays behind";
}

TEST_F(GeneratedDbaseTest, SpotChecks) {
    struct TypeCase {
        const char* type;
        SizeCategory category;
    };
    for (const TypeCase& c : {TypeCase{"A320", SizeCategory::Large}, {"B744", SizeCategory::Heavy},
                              {"C172", SizeCategory::Light}, {"C25A", SizeCategory::Buzjets},
                              {"R44", SizeCategory::Rotorcraft}, {"F16", SizeCategory::HighPerf}}) {
        EXPECT_EQ(gf_getTypeCategory(c.type), c.category) << c.type;
        EXPECT_TRUE(gf_isKnownType(c.type)) << c.type;
    }
    EXPECT_DOUBLE_EQ(gf_getWingspan("B738"), 34.31 * 0.5 / 1852);

    struct AirlineCase {
        const char* code;
        bool known;
    };
    for (const AirlineCase& c : {AirlineCase{"BAW", true}, {"FDX", true}, {"PVT", true}, {"ZZZ", true},
                                 {"RFO", false}, {"", false}})
        EXPECT_EQ(gf_isKnownAirline(c.code), c.known) << c.code;

    // The project's own registration records, found as live traffic reports them.
    const auto jumbo = gf_findDbaseRegcode("DABYA");
    ASSERT_TRUE(jumbo);
    EXPECT_EQ(*jumbo, (RegcodeRecord{"DLH", "B748", "Lufthansa", false}));
    const auto freighter = gf_findDbaseRegcode("LX-VCB");
    ASSERT_TRUE(freighter);
    EXPECT_TRUE(freighter->cargo);
}

TEST_F(GeneratedDbaseTest, SimilarGroupsAndFixesAreComplete) {
    const std::vector<std::string> airbusNarrowBodies{"A19N", "A20N", "A21N", "A318", "A319", "A320", "A321"};
    EXPECT_NE(std::find(similarTypeGroups.begin(), similarTypeGroups.end(), airbusNarrowBodies),
              similarTypeGroups.end());

    // Every fix of the file was taken, and each corrects to a known type.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(kGeneratedDbase.c_str()));
    size_t fixes = 0;
    for (const pugi::xml_node fx : doc.child("fixes").children("fx")) {
        ++fixes;
        EXPECT_TRUE(gf_isKnownType(fx.attribute("cor").value())) << fx.attribute("cor").value();
    }
    EXPECT_GT(fixes, 0u);
    EXPECT_EQ(typeFixes.size(), fixes);
}

TEST_F(GeneratedDbaseTest, CategoryAveragesAreReal) {
    for (size_t category = 0; category < categoryHalfWingspanNm.size(); ++category) {
        EXPECT_TRUE(std::isfinite(categoryHalfWingspanNm[category])) << category;
        EXPECT_GT(categoryHalfWingspanNm[category], 0.0) << category;
    }
    const double rotorcraftSpanMetres =
        categoryHalfWingspanNm[static_cast<size_t>(SizeCategory::Rotorcraft)] * 2 * 1852;
    EXPECT_GE(rotorcraftSpanMetres, 8.0);
    EXPECT_LE(rotorcraftSpanMetres, 20.0);
}

TEST_F(GeneratedDbaseTest, EveryTypeHasASpanOfItsOwn) {
    for (const std::string& type : dbaseKnownTypes) EXPECT_TRUE(wingspanHalfNm.contains(type)) << type;
    struct SpanCase {
        const char* type;
        double metres;
    };
    for (const SpanCase& c : {SpanCase{"C172", 11.0}, {"MI26", 32.0}, {"R44", 10.06}})
        EXPECT_DOUBLE_EQ(gf_getWingspan(c.type), c.metres * 0.5 / 1852) << c.type;
}

TEST_F(GeneratedDbaseTest, MarketingNamesOfCfgFilesFindTheirDesignator) {
    struct ModelCase {
        const char* atcModel;
        const char* type;
    };
    for (const ModelCase& c : {ModelCase{"H145", "EC45"}, {"H135", "EC35"}, {"H125", "AS50"}, {"H160", "H160"},
                               {"EC135", "EC35"}, {"AW139", "A139"}, {"ATR72-600", "AT76"}, {"TBM930", "TBM9"}}) {
        const std::string line = std::string("atc_model=") + c.atcModel;
        EXPECT_EQ(lf_fixAtcModel("aircraft.cfg", {line}), c.type) << c.atcModel;
    }
}

}  // namespace
}  // namespace vorn
