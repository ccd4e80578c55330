#include "aircraft/addon_discovery.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/paths.h"
#include "core/settings.h"
#include "core/user_error.h"
#include "core/utf.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using test::freshDir;
using test::readFile;
using test::writeFile;

// A UTF-16 little-endian file with its byte-order mark.
std::string utf16LeBytes(std::string_view utf8) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : gf_utf8ToU16(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string text(const fs::path& path) { return gf_pathToUtf8(path); }

bool logHas(std::string_view line) {
    return readFile("Log.txt").find("\r\n" + std::string(line) + "\r\n") != std::string::npos;
}

class AddOnDiscoveryTest : public testing::Test {
protected:
    void SetUp() override {
        dir = freshDir();
        gf_openLog();
    }
    void TearDown() override {
        SIM_INSTALL_PATH.assign("");
        P3D_VERSION.value.store(P3D_VERSION.defaultValue);
    }
    fs::path dir;
};

// An add-on.xml in the simulator's layout: the category line, then the Path.
std::string addOnXml(const std::vector<std::pair<std::string, std::string>>& components) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SimBase.Document Type=\"AddOnXml\" version=\"4,0\">\r\n";
    for (const auto& [category, path] : components)
        xml += "  <AddOn.Component>\r\n    <Category>" + category + "</Category>\r\n" + path + "\r\n  </AddOn.Component>\r\n";
    return xml + "</SimBase.Document>\r\n";
}

TEST_F(AddOnDiscoveryTest, AddOnsCfgListsTheSimObjectsFoldersOfEachAddOnXml) {
    const fs::path pkg1 = dir / "Pkg1";
    const fs::path pkg2 = dir / "Pkg 2";
    const fs::path pkg3 = dir / "Pkg3";
    fs::create_directories(pkg1);
    fs::create_directories(pkg2);
    fs::create_directories(pkg3 / "add-on.xml");  // there, but no file to read
    const fs::path absolute = dir / "Elsewhere" / "SimObjects" / "Airplanes";
    // UTF-8 with a byte-order mark.
    writeFile(pkg1 / "add-on.xml",
              "\xEF\xBB\xBF" + addOnXml({
                                   {"SimObjects", "    <Path>" + text(absolute) + "</Path>"},
                                   // The Path is expected on the line right after the category.
                                   {"SimObjects", "    <Name>x</Name>\r\n    <Path>" + text(dir / "late") + "</Path>"},
                                   {"SimObjects", "    <Path>" + text(dir / "Lights Reborn" / "x") + "</Path>"},
                                   {"Scenery", "    <Path>" + text(dir / "scenery") + "</Path>"},
                                   // Relative to the add-on's own folder.
                                   {"Simobjects", "    <Path>AI Aircraft</Path>"},
                               }));
    writeFile(pkg2 / "add-on.xml", addOnXml({{"simobjects", "<Path>Traffic</Path>"}}));
    const std::string cfg = "[Main]\r\nPath=" + text(dir / "before") +
                            "\r\n"
                            "[Package.0]\r\nPath=" + text(pkg1) +
                            "\r\nTitle=One\r\nActive=true\r\nRequired=false\r\n"
                            "[PACKAGE.1]\r\nPATH = " + text(pkg2) +
                            " \r\nREQUIRED=Path=" + text(pkg1) +
                            "\r\n"
                            "[Package.2]\r\nTitle=Path finder\r\n"
                            "[Package.3]\r\nPath=" + text(pkg3) + "\r\n";
    writeFile(dir / "add-ons.cfg", utf16LeBytes(cfg));

    Lines folders{"kept"};
    lf_readAddOnsCfgFile(dir / "add-ons.cfg", folders);

    const Lines expected{"kept", text(absolute), text(pkg1 / "AI Aircraft"), text(pkg2 / "Traffic")};
    EXPECT_EQ(folders, expected);
    for (const std::string& line : Lines{
             "\nReading " + text(dir / "add-ons.cfg") + " for AI add-on packages...",
             // Untrimmed, with the CR that a UTF-16 line keeps.
             "path found:" + text(pkg1) + "\r",
             "path found: " + text(pkg2) + " \r",
             "path found:Path finder\r",  // a title that holds the key, taken as a path
             "   exploring " + text(pkg1 / "add-on.xml"),
             "      Simobjects found:" + text(absolute),
             "      Simobjects found:AI Aircraft",
             "   exploring " + text(pkg2 / "add-on.xml"),
             "      Simobjects found:Traffic",
             text(pkg3 / "add-on.xml") + " not found!",
             "3 AI add-on packages found",
         })
        EXPECT_TRUE(logHas(line)) << line;
    const std::string log = readFile("Log.txt");
    EXPECT_EQ(log.find("before"), std::string::npos);
    EXPECT_EQ(log.find("path found:Path=" ), std::string::npos);  // the Required line
}

TEST_F(AddOnDiscoveryTest, MissingAddOnsCfgFindsNothing) {
    Lines folders;
    lf_readAddOnsCfgFile(dir / "add-ons.cfg", folders);
    EXPECT_TRUE(folders.empty());
    EXPECT_TRUE(logHas(text(dir / "add-ons.cfg") + " not found!"));
    EXPECT_TRUE(logHas("0 AI add-on packages found"));

    writeFile(dir / "add-ons.cfg", "[Package.0]\r\nPath=" + text(dir / "one") + "\r\n");
    fs::create_directories(dir / "one");
    writeFile(dir / "one" / "add-on.xml", addOnXml({{"SimObjects", "<Path>" + text(dir / "f") + "</Path>"}}));
    lf_readAddOnsCfgFile(dir / "add-ons.cfg", folders);
    EXPECT_TRUE(logHas("1 AI add-on package found"));
}

TEST_F(AddOnDiscoveryTest, UnknownSimulatorVersionEndsOnlyTheAddOnsCfgStep) {
    SIM_INSTALL_PATH.assign("E:\\Simulator");
    P3D_VERSION.value.store(4);
    Lines folders{"kept"};
    lf_readP3DAddOnsAircraft(folders);
    EXPECT_EQ(folders, Lines{"kept"});
    EXPECT_TRUE(logHas("===> sys error exception 77: P3D install path does not contain v5 or v6. Use hidden parameter "
                       "P3D_VERSION, set it to 5 or 6. in lf_readP3DAddOnsAircraft, no AI add-on packages found"));
    EXPECT_THROW(lf_readSimobjectsCfg(folders), UserErrorException);
}

TEST_F(AddOnDiscoveryTest, SimobjectsCfgEntriesExceptStockCategories) {
#ifdef _WIN32
    const std::string install = "C:\\P3D v5\\";
    const std::string aiTraffic = "C:\\P3D v5\\SimObjects\\AI Traffic";
#else
    const std::string install = "/sim/P3D v5";
    const std::string aiTraffic = "/sim/P3D v5/SimObjects\\AI Traffic";
#endif
    SIM_INSTALL_PATH.assign(install);
    const std::string cfg =
        "[Main]\r\nPath=D:\\Before\\Aircraft\r\n"
        "[Entry.0]\r\nTitle=Default Airplanes\r\nPath=SimObjects\\Airplanes\r\nRequired=True\r\nActive=True\r\n"
        "[Entry.1]\r\nTitle=AI Traffic\r\nPath=SimObjects\\AI Traffic\r\nActive=False\r\n"  // inactive, still taken
        "[Entry.2]\r\nPath=D:\\MyAI\\SimObjects\\Airplanes\r\n"
        "[Entry.3]\r\nTitle=Path D:\\Titled\r\nPath=D:\\MyAI\\Aircraft \r\n"
        "[ENTRY.4]\r\nPATH=SimObjects\\Misc\r\npath D:\\NoEquals\r\n"
        "[Entry.5]\r\nPath=SimObjects\\Rotorcraft\r\n";
    // UTF-8 with a byte-order mark, then the same as UTF-16.
    for (const std::string& bytes : {"\xEF\xBB\xBF" + cfg, utf16LeBytes(cfg)}) {
        writeFile(dir / "simobjects.cfg", bytes);
        Lines folders{"kept"};
        lf_readSimobjectsCfgFile(dir / "simobjects.cfg", folders);
        EXPECT_EQ(folders, (Lines{"kept", aiTraffic, "D:\\MyAI\\Aircraft"}));
    }
    EXPECT_TRUE(logHas("\nReading " + text(dir / "simobjects.cfg") + " for AI add-on packages..."));
    EXPECT_TRUE(logHas("2 AI add-on packages found"));
}

TEST_F(AddOnDiscoveryTest, MissingSimobjectsCfgIsSilent) {
    Lines folders;
    lf_readSimobjectsCfgFile(dir / "simobjects.cfg", folders);
    EXPECT_TRUE(folders.empty());
    EXPECT_EQ(readFile("Log.txt").find("simobjects.cfg"), std::string::npos);
}

}  // namespace
}  // namespace vorn
