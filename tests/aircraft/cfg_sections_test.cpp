// The section numbers of an aircraft.cfg and the cutting of its lines into
// [fltsim.N] sections.
#include "aircraft/cfg_sections.h"

#include <gtest/gtest.h>

#include "aircraft/cfg_scan_fixture.h"

namespace vorn {
namespace {

using Strings = std::vector<std::string>;
using CfgSectionsTest = test::CfgScanTest;

TEST_F(CfgSectionsTest, SectionNumberCheck) {
    struct Case {
        const char* name;
        std::string text;
        bool passes;
        Strings reports;
        Strings log;
    };
    const std::vector<Case> cases{
        {"0 to 10000", "[fltsim.0]\n[fltsim.10000]\n[fltsim.7]\n[fltsim.7]\n", true, {}, {}},
        {"malformed headers count as 10000", "[fltsim.x]\n[fltsim.3] ; old\n", true, {}, {}},
        {"10001", "[fltsim.0]\n[fltsim.10001]\n", false,
         {"cfg: {P} contains a [fltsim.x] section with a number < 0 or > 10000"}, {}},
        {"the largest 32-bit number", "[fltsim.2147483647]\n", false,
         {"cfg: {P} contains a [fltsim.x] section with a number < 0 or > 10000"}, {}},
        {"beyond 32 bits", "[fltsim.1]\n  [FLTSIM.2147483648]  \n[fltsim.20000]\n", false, {},
         {"===> fltsim num   [FLTSIM.2147483648]   incorrect"}},
        {"no section at all", "[General]\n//[fltsim.0]\ntitle=x\n", true, {"nofltsim: {P}"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearReports();
        markLog();
        EXPECT_EQ(lf_readFltSimSections(test::linesOf(c.text), cfgPath), c.passes);
        EXPECT_EQ(reports(), c.reports);
        Strings log;
        for (const std::string& line : newLogLines()) log.push_back(placeholders(line));
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(CfgSectionsTest, LinesCutIntoSections) {
    const auto cut = [](const std::string& text, bool anyBracketEnds) {
        std::vector<Strings> sections;
        lf_cutFltSimSections(test::linesOf(text), anyBracketEnds,
                             [&](std::vector<std::string>& section) { sections.push_back(section); });
        return sections;
    };
    const std::string text =
        "title=before any section\n"
        "[fltsim.0]\ntitle=A\n     [x\n"      // '[' at the sixth position ends the section
        "[fltsim.1]\ntitle=B [one]\n      [y\n"  // at the seventh it does not
        "[FLTSIM.2]\n[fltsim.3]\ntitle=D\n"   // a header after a header
        "   [General]\natc_model=B738\n"
        "[fltsim.4]\ntitle=E\n";
    EXPECT_EQ(cut(text, false), (std::vector<Strings>{{"[fltsim.0]", "title=A"},
                                                       {"[fltsim.1]", "title=B [one]", "      [y"},
                                                       {"[FLTSIM.2]"},
                                                       {"[fltsim.3]", "title=D"},
                                                       {"[fltsim.4]", "title=E"}}));
    // A model set's sections end at a '[' anywhere.
    EXPECT_EQ(cut(text, true), (std::vector<Strings>{{"[fltsim.0]", "title=A"},
                                                      {"[fltsim.1]"},
                                                      {"[FLTSIM.2]"},
                                                      {"[fltsim.3]", "title=D"},
                                                      {"[fltsim.4]", "title=E"}}));
}

TEST_F(CfgSectionsTest, EverySectionGivesItsLivery) {
    const std::string files = "sim=Boeing737\nmodel=\ntexture=1\n";
    const Strings lines = test::linesOf("[fltsim.0]\ntitle=A\natc_parking_codes=BAW\n" + files +
                                        "[General]\natc_model=B738\n[fltsim.1]\ntitle=B\natc_parking_codes=KLM\n" +
                                        files);
    const std::vector<LiveryData> liveries = lf_splitFltSimSections(4, lines, "B738", cfgPath, aircraftDir);
    EXPECT_EQ(test::recordTexts(liveries), (Strings{"BAW|B738|A||pax", "KLM|B738|B||pax"}));
    for (const LiveryData& livery : liveries) EXPECT_EQ(livery.folderIndex, 4);
}

}  // namespace
}  // namespace vorn
