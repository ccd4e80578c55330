// The flight-plan files of the AI aircraft.
#include "simlink/flight_plan.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

std::string plan(std::string_view rules, std::string_view origin, std::string_view destination) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") +
           "<SimBase.Document Type=\"AceXML\" version=\"4,3\">\r\n" + "<FlightPlan.FlightPlan>\r\n" + "<FPType>" +
           std::string(rules) + "</FPType>\r\n" + "<DepartureID>" + std::string(origin) + "</DepartureID>\r\n" +
           "<DestinationID>" + std::string(destination) + "</DestinationID>\r\n" +
           "</FlightPlan.FlightPlan>\r\n" + "</SimBase.Document>\r\n";
}

TEST(FlightPlan, FilesHoldTheEightLinesWithTheRulesOfTheSizeCategory) {
    const fs::path data = test::freshDir() / "Corvane_P3D";
    gf_createFlightPlanFolderIn(data);
    const fs::path folder = gf_flightPlanFolder();
    EXPECT_EQ(folder, data / "orig_dest");
    EXPECT_EQ(gf_flightPlanFileName(4242), fs::path("4242.pln"));
    struct Case {
        uint32_t category;
        const char* rules;
    };
    for (const Case c : {Case{0, "VFR"}, Case{1, "IFR"}, Case{2, "IFR"}, Case{3, "IFR"}, Case{4, "VFR"},
                         Case{5, "VFR"}, Case{77, "VFR"}}) {
        const fs::path path = folder / gf_flightPlanFileName(100 + c.category);
        ASSERT_TRUE(gf_writeFlightPlan(path, c.category, "LSZH", "EGLL"));
        EXPECT_EQ(test::readFile(path), plan(c.rules, "LSZH", "EGLL")) << c.category;
    }
    const fs::path path = folder / gf_flightPlanFileName(7);
    ASSERT_TRUE(gf_writeFlightPlan(path, 3, "", ""));
    EXPECT_EQ(test::readFile(path), plan("IFR", "", ""));
    ASSERT_TRUE(gf_writeFlightPlan(path, 0, "ZRH", "LHR"));  // replaces the file
    EXPECT_EQ(test::readFile(path), plan("VFR", "ZRH", "LHR"));
}

TEST(FlightPlan, HostileAirportTextsWriteNoPlanAndTextsAreEscaped) {
    gf_openLog();
    const fs::path dir = test::freshDir();
    for (const char* hostile : {"</DepartureID><Waypoint/>", "LS&ZH", "A\"B", "K", "LSZH\r\n", "ÄÖÜX", "TOOLONGCODE"}) {
        const fs::path path = dir / "1.pln";
        EXPECT_FALSE(gf_writeFlightPlan(path, 2, hostile, "EGLL")) << hostile;
        EXPECT_FALSE(gf_writeFlightPlan(path, 2, "EGLL", hostile)) << hostile;
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_NE(test::readFile("Log.txt").find("'&lt;/DepartureID&gt;&lt;Waypoint/&gt;'"), std::string::npos);
    EXPECT_EQ(gf_flightPlanText(2, "<&>", "'\""),
              plan("IFR", "&lt;&amp;&gt;", "&apos;&quot;"));
}

TEST(FlightPlan, AFileThatCannotBeOpenedGivesFalse) {
    const fs::path dir = test::freshDir();
    EXPECT_FALSE(gf_writeFlightPlan(dir / "missing" / "1.pln", 2, "LSZH", "EGLL"));
}

TEST(FlightPlan, RemovingTheFolderTakesEveryFileAndAMissingFolderLogsNothing) {
    gf_openLog();
    const fs::path data = test::freshDir() / "Corvane_P3D";
    gf_createFlightPlanFolderIn(data);
    gf_createFlightPlanFolderIn(data);  // exists already: nothing happens
    ASSERT_TRUE(gf_writeFlightPlan(gf_flightPlanFolder() / "1.pln", 2, "LSZH", "EGLL"));
    gf_removeFlightPlanFolderIn(data);
    EXPECT_FALSE(fs::exists(data / "orig_dest"));
    EXPECT_TRUE(fs::exists(data));
    const std::string before = test::readFile("Log.txt");
    gf_removeFlightPlanFolderIn(data);
    EXPECT_EQ(test::readFile("Log.txt"), before);
}

}  // namespace
}  // namespace vorn
