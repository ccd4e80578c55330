// The add-on scenery folders of the simulator's scenery.cfg (UTF-16LE with a
// byte order mark, and UTF-8) and scenery_add-ons.xml.
#include "airports/scenery_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "airports/addon_airports_scan.h"
#include "core/log.h"
#include "core/paths.h"
#include "support/files.h"
#include "support/sim_link_fixture.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Each area has one trait the reader must handle: a stock Local under Scenery\World, an inactive
// area, two Local lines (one with blanks around '=', a trailing blank and a non-ASCII letter), a
// path relative to the install folder, a capitalised header with leading blanks, and a folder
// under the stock airports path. [General] is no area.
constexpr char16_t kSceneryCfg[] =
    u"[General]\r\n"
    u"Title=FS World\r\n"
    u"Clean_on_Exit=TRUE\r\n"
    u"\r\n"
    u"[Area.001]\r\n"
    u"Title=Default Terrain\r\n"
    u"Local=Scenery\\World\r\n"
    u"Layer=1\r\n"
    u"Active=TRUE\r\n"
    u"Required=TRUE\r\n"
    u"\r\n"
    u"[Area.002]\r\n"
    u"Title=Inactive add-on\r\n"
    u"Local=D:\\Addons\\Inactive\r\n"
    u"Active=FALSE\r\n"
    u"\r\n"
    u"[Area.003]\r\n"
    u"Title=Two folders\r\n"
    u"Local=D:\\Addons\\First\r\n"
    u"Local = E:\\Addons\\Z\u00fcrich \r\n"
    u"Active=TRUE\r\n"
    u"\r\n"
    u"[Area.004]\r\n"
    u"Title=Relative\r\n"
    u"Local=Addon Scenery\\Relative\r\n"
    u"Active=true\r\n"
    u"\r\n"
    u"  [AREA.005]\r\n"
    u"Title=Bay Area Airports\r\n"
    u"Texture_ID=\r\n"
    u"Local=D:\\Addons\\Bay Area Airports\r\n"
    u"Layer=5\r\n"
    u"Active=True\r\n"
    u"\r\n"
    u"[area.006]\r\n"
    u"Title=Stock airports\r\n"
    u"Local=D:\\Sim\\Scenery\\Props\r\n"
    u"Active=TRUE\r\n";

// Writes the byte order mark FF FE, then each UTF-16 code unit low byte first: 0x00FC becomes FC
// 00.
std::string utf16leWithBom(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// Writes no byte order mark; 0x00FC gives 0xC0|3 = C3 and 0x80|0x3C = BC, the bytes the expected
// list spells for the Zürich folder.
std::string utf8Of(std::u16string_view text) {
    std::string bytes;
    for (char16_t c : text) {
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else {  // the two-byte form is enough for this text
            bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return bytes;
}

TEST(SceneryLists, SceneryCfgGivesTheActiveLocalAddOnFolders) {
    gf_openLog();
    const fs::path dir = test::freshDir();
    const std::string install = "D:\\Sim";
    // Makes D:\Sim\Scenery the stock airports path, so area 006's D:\Sim\Scenery\Props is left
    // out.
    gf_setStockAirportsPath(gf_pathFromUtf8("D:\\Sim\\Scenery"));
    // The relative Local is joined to the install folder by the platform's path rules, so the
    // expected value is built the same way rather than spelling a separator.
    const std::vector<std::string> expected = {
        "D:\\Addons\\First", "E:\\Addons\\Z\xC3\xBCrich",
        gf_pathToUtf8(gf_pathFromUtf8(install) / gf_pathFromUtf8("Addon Scenery\\Relative")),
        "D:\\Addons\\Bay Area Airports"};
    const struct {
        const char* label;
        std::string bytes;
    } encodings[] = {{"UTF-16LE", utf16leWithBom(kSceneryCfg)}, {"UTF-8", utf8Of(kSceneryCfg)}};
    for (const auto& encoding : encodings) {
        const fs::path cfg = dir / (std::string(encoding.label) + ".cfg");
        test::writeFile(cfg, encoding.bytes);
        // The list starts with an entry, showing the reader appends and never clears.
        SceneryFolderList folders{"kept"};
        lf_readSceneryCfgFile(cfg, install, folders);
        std::vector<std::string> withKept{"kept"};
        withKept.insert(withKept.end(), expected.begin(), expected.end());
        EXPECT_EQ(folders, withKept) << encoding.label;
    }
    // The stock airports path is global; it is reset for later tests.
    gf_setStockAirportsPath({});
}

// An area header is a bracketed name beginning Area. in any case, with leading blanks and a
// trailing CR allowed; other sections and plain lines that mention Area are not.
TEST(SceneryLists, AreasStartAtBracketedAreaLines) {
    const struct {
        const char* line;
        bool area;
    } cases[] = {
        {"[Area.001]", true},           {"  [AREA.12]\r", true},   {"[area.3]", true},
        {"Title=Bay Area Airports", false}, {"Local=D:\\Area.5", false}, {"[General]", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(lf_isSceneryAreaLine(c.line), c.area) << c.line;
}

TEST(SceneryLists, StockFoldersAndTheStockAirportsPath) {
    // Scenery\World and a numbered folder under Scenery count as stock; Scenery\world does not, so
    // the check is case-sensitive.
    EXPECT_TRUE(lf_isStockSceneryFolder("Local=Scenery\\World"));
    EXPECT_TRUE(lf_isStockSceneryFolder("Local=Scenery\\0107"));
    EXPECT_FALSE(lf_isStockSceneryFolder("Local=Scenery\\world"));
    EXPECT_FALSE(lf_isStockSceneryFolder("Local=D:\\Addons\\EGLL"));
    // An empty stock airports path contains no folder.
    gf_setStockAirportsPath({});
    EXPECT_FALSE(gf_containsStockAirportsPath("D:\\Addons\\EGLL"));
    gf_setStockAirportsPath(gf_pathFromUtf8("D:\\Sim\\Scenery"));
    EXPECT_TRUE(gf_containsStockAirportsPath("D:\\Sim\\Scenery\\0101"));
    EXPECT_FALSE(gf_containsStockAirportsPath("D:\\Addons\\EGLL"));
    gf_setStockAirportsPath({});
}

TEST(SceneryLists, SceneryAddOnsXmlGivesItsPaths) {
    gf_openLog();
    const fs::path xml = test::freshDir() / "scenery_add-ons.xml";
    test::writeFile(xml,
                    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                    "<SimBase.Document Type=\"SceneryAddOns\" version=\"1,0\">\r\n"
                    "  <AddOn.Scenery>\r\n"
                    "    <Path>D:\\Addons\\FromXml\\scenery</Path>\r\n"
                    "  </AddOn.Scenery>\r\n"
                    "  <AddOn.Scenery>\r\n"
                    "    <Name>No path here</Name>\r\n"
                    "  </AddOn.Scenery>\r\n"
                    "  <AddOn.Scenery><Path>Scenery\\World</Path></AddOn.Scenery>\r\n"
                    "</SimBase.Document>\r\n");
    SceneryFolderList folders;
    // Paths come in document order; an entry without Path adds nothing, and Scenery\World is kept,
    // as this reader filters no stock folders.
    lf_readSceneryAddOnsXmlFile(xml, folders);
    EXPECT_EQ(folders, (SceneryFolderList{"D:\\Addons\\FromXml\\scenery", "Scenery\\World"}));
    // Marks the log's current end so only what the next read logs is checked.
    const test::LogMark log;
    const fs::path missing = xml.parent_path() / "missing.xml";
    // A missing file adds nothing and logs its 'not found!' line but no open failure.
    lf_readSceneryAddOnsXmlFile(missing, folders);
    EXPECT_EQ(folders.size(), 2u);
    // Reported once.
    const std::string logged = log.text();
    EXPECT_NE(logged.find(gf_pathToUtf8(missing) + " not found!"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("Cannot open file"), std::string::npos) << logged;
}

}  // namespace
}  // namespace vorn
