#include "core/paths.h"

#include <gtest/gtest.h>

#include "core/folder_clear.h"
#include "core/text_file.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

TEST(PathsTest, LayoutIsRelativeToTheCurrentFolder) {
    struct Case {
        const fs::path& path;
        const char* text;
    };
    const Case cases[] = {
        {dbaseEncPath, "input/dbase.enc"},
        {regcodesXmlPath, "input/AIG-regcodes.xml"},
        {myRegcodesFolder, "input/my_regcodes"},
        {airportsListPath, "input/airports_p3d.xml"},
        {learnedThirdpartyFolder, "airports/learned/thirdparty"},
        {myOrbxFolder, "airports/my_ORBX"},
        {myParkAirportsPath, "airports/my_park_airports.txt"},
        {liveriesScannedPath, "output/LiveriesScanned.xml"},
        {airportsScanLogPath, "output/info/AirportsScanLog.txt"},
        {noFltsimSectionReportPath, "output/info/AircraftCfgWithNoFltsimSection.txt"},
        {incompleteFltsimSectionsReportPath, "output/errors/IncompleFltsimSections.txt"},
        {installerPath, "install_new_version.exe"},
        {docsFolder, "docs"},
        {zadoFolder, "ZADO"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.path.is_relative()) << c.text;
        EXPECT_EQ(c.path, fs::path(c.text).make_preferred()) << c.text;
    }
}

TEST(PathsTest, DataFolderIsBelowAppData) {
    const fs::path appData = test::freshDir() / "Roaming";
    EXPECT_EQ(gf_dataFolderIn(appData), appData / "Corvane_P3D");
    EXPECT_EQ(gf_dataFolderIn({}), fs::path("Corvane_P3D"));
    EXPECT_EQ(parametersPath, dataFolder / "parameters.xml");
    EXPECT_EQ(gf_pathFromUtf8(parametersPathText), parametersPath);
    // Absolute exactly when the AppData folder is known.
    EXPECT_EQ(dataFolder.is_absolute(), !gf_getAppDataPath().empty());
}

TEST(PathsTest, DataFolderWithNonAsciiNameIsCreatedWrittenAndRead) {
    // A user name with letters beyond ASCII, as C:\Users\<name>\AppData\Roaming.
    const fs::path appData =
        test::freshDir() / gf_pathFromUtf8("J\xC3\xB6rg \xC3\x9Cnl\xC3\xBC \xE5\x8C\x97\xE4\xBA\xAC") / "Roaming";
    const fs::path folder = gf_dataFolderIn(appData);
    fs::create_directories(folder);
    ASSERT_TRUE(fs::is_directory(folder));

    const fs::path settings = folder / "parameters.xml";
    const std::vector<std::string> lines{"<?xml version=\"1.0\"?>", "<parameters>",
                                         "<parameter name=\"lfolder0\" value=\"C:\\Liveries \xC3\xA4\" />",
                                         "</parameters>"};
    ASSERT_TRUE(gf_writeStringVectorToFile(lines, settings));
    EXPECT_EQ(gf_detectCharset(settings), kCharsetUtf8);
    std::vector<std::string> read;
    ASSERT_TRUE(gf_readExtTextFileToStringVector(settings, read));
    EXPECT_EQ(read, lines);
    EXPECT_EQ(gf_readTextFileToStringVector(settings, 4), lines);

    fs::create_directories(folder / "flightplans \xC3\xB8");
    gf_clearFolder(folder);
    EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace vorn
