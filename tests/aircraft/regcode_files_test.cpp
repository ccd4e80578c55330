#include "aircraft/regcode_files.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "aircraft/aig_regcodes_file.h"
#include "aircraft/livery_tables.h"
#include "core/paths.h"
#include "support/files.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

struct Expected {
    std::string title;
    std::vector<std::string> regs;
    bool special;
};

void expectEntries(const std::vector<RegcodeEntry>& entries, const std::vector<Expected>& expected) {
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].title, expected[i].title) << i;
        EXPECT_EQ(entries[i].regs, expected[i].regs) << i << " " << expected[i].title;
        EXPECT_EQ(entries[i].special, expected[i].special) << i << " " << expected[i].title;
    }
}

using test::writeAigRegcodes;

class RegcodeFilesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        fs::create_directories(myRegcodesFolder);
        dontUseTitles.clear();
    }
    void TearDown() override {
        dontUseTitles.clear();
        ProgramFolderTest::TearDown();
    }
    static std::string inFolder(const std::string& name) { return gf_pathToUtf8(myRegcodesFolder / name); }
};

TEST_F(RegcodeFilesTest, TextLinesFollowEveryRule) {
    test::writeFile(myRegcodesFolder / "mine.txt",
                    "\xEF\xBB\xBFT1;PH-AAA,PH-AAA\r\n"   // one registration after the repeat is dropped: special
                    "T2;A,PH-BXA\r\n"                     // A too short; two were given: not special
                    "T3;A,PH-BXB,PH-BXA;#\r\n"            // the same, special by its mark
                    "T4;\r\n"                             // no registration: skipped silently
                    "T5;;#\r\n"                           // the same
                    "a;b;c;d\r\n"                         // four fields
                    "T6;ABC\r\n"                          // 3 characters
                    "T7;ABCDEFGHIJKL\r\n"                 // 12 characters
                    "T8;AB\r\n"                           // 2
                    "T9;ABCDEFGHIJKLM\r\n"                // 13
                    "T10\r\n"                             // a title alone: don't use
                    "   \r\n"
                    "\r\n"
                    "T11;AB,CD\r\n"                       // no valid registration left
                    "T12;PH-B,PH-A;x\r\n"                 // a third field that is no mark
                    "  T13 ; PH-DDD , PH-CCC ; #  \r\n");
    std::vector<RegcodeEntry> entries;
    EXPECT_FALSE(gf_readRegcodeFiles(myRegcodesFolder, entries));
    expectEntries(entries, {
                               {"T1", {"PH-AAA"}, true},
                               {"T2", {"PH-BXA"}, false},
                               {"T3", {"PH-BXA", "PH-BXB"}, true},
                               {"T6", {"ABC"}, true},
                               {"T7", {"ABCDEFGHIJKL"}, true},
                               {"T10", {}, false},
                               {"T12", {"PH-A", "PH-B"}, false},
                               {"T13", {"PH-CCC", "PH-DDD"}, true},
                           });
    const std::string path = inFolder("mine.txt");
    const std::vector<std::string> expectedLog{
        fmt::format("Processing regcodes file '{}'", path),
        fmt::format("===> wrong regcode length 'A' in {}", path),
        fmt::format("===> wrong regcode length 'A' in {}", path),
        fmt::format("===> {}: wrong format 'a;b;c;d'", path),
        fmt::format("===> wrong regcode length 'AB' in {}", path),
        fmt::format("===> wrong regcode length 'ABCDEFGHIJKLM' in {}", path),
        fmt::format("===> wrong regcode length 'AB' in {}", path),
        fmt::format("===> wrong regcode length 'CD' in {}", path),
        fmt::format("===> {} ; regs empty?", path),
        "8 liveries",
    };
    EXPECT_EQ(newLogLines(), expectedLog);
}

TEST_F(RegcodeFilesTest, ReadsTxtFilesOfAnyCaseInNameOrderOnly) {
    for (const char* name : {"c.Txt", "b.txt", "A.TXT", "d.text", "e.txt.bak"})
        test::writeFile(myRegcodesFolder / name, std::string(name) + ";PH-AAA\n");
    fs::create_directories(myRegcodesFolder / "sub");
    test::writeFile(myRegcodesFolder / "sub" / "f.txt", "sub;PH-AAA\n");
    fs::create_directories(myRegcodesFolder / "folder.txt");
    std::vector<RegcodeEntry> entries;
    EXPECT_TRUE(gf_readRegcodeFiles(myRegcodesFolder, entries));
    expectEntries(entries, {{"A.TXT", {"PH-AAA"}, true}, {"b.txt", {"PH-AAA"}, true}, {"c.Txt", {"PH-AAA"}, true}});
    EXPECT_EQ(logCount(fmt::format("Processing regcodes file '{}'", inFolder("A.TXT"))), 1);
    EXPECT_TRUE(logHas("3 liveries"));

    std::vector<RegcodeEntry> none;
    EXPECT_FALSE(gf_readRegcodeFiles(myRegcodesFolder / "missing", none));
    EXPECT_TRUE(none.empty());
    const auto lines = newLogLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                                return line.starts_with(fmt::format("===> Error reading regcode files in {}, what: ",
                                                                    inFolder("missing")));
                            }),
              1);
}

TEST_F(RegcodeFilesTest, AigFileEntries) {
    fs::create_directories(inputFolder);
    test::writeFile(regcodesXmlPath,
                    "<?xml version=\"1.0\"?>\n<AIG-regcodes>\n"
                    "  <livery title=\"A\" reg=\" PH-B , PH-A,PH-B\" special=\"yes\"/>\n"
                    "  <livery title=\"A\" reg=\"PH-C\"/>\n"
                    "  <livery title=\"\" reg=\"PH-D\"/>\n"
                    "  <livery reg=\"PH-E\"/>\n"
                    "  <livery title=\"B\" special=\"no\"/>\n"
                    "  <other title=\"X\"/>\n"
                    "  <livery title=\"A\" reg=\"\" special=\"0\"/>\n"
                    "  <livery title=\" padded \" reg=\"N1\" special=\"True\"/>\n"
                    "</AIG-regcodes>\n");
    std::vector<RegcodeEntry> entries;
    EXPECT_FALSE(gf_readAigRegcodesXml(entries));
    expectEntries(entries, {{"A", {"PH-A", "PH-B"}, true}, {"B", {}, false}, {"A", {}, false},
                            {" padded ", {"N1"}, true}});
    EXPECT_EQ(logCount("===> SAME AS PREVIOUS title 'A'"), 1);
    EXPECT_TRUE(logHas(fmt::format("4 liveries read from {}", gf_pathToUtf8(regcodesXmlPath))));

    const struct {
        const char* content;
        bool result;
        std::string log;
    } cases[] = {
        {"<regcodes><livery title=\"A\" reg=\"PH-A\"/></regcodes>", true,
         fmt::format("0 liveries read from {}", gf_pathToUtf8(regcodesXmlPath))},
        {"<AIG-regcodes><livery title=\"A\"", false, fmt::format("===> Failed to load {}", gf_pathToUtf8(regcodesXmlPath))},
    };
    for (const auto& c : cases) {
        test::writeFile(regcodesXmlPath, c.content);
        std::vector<RegcodeEntry> read;
        EXPECT_EQ(gf_readAigRegcodesXml(read), c.result) << c.content;
        EXPECT_TRUE(read.empty());
        EXPECT_TRUE(logHas(c.log)) << c.log;
    }
}

TEST_F(RegcodeFilesTest, DontUseTitlesComeFromBothSourcesAndThePlainFileGoes) {
    writeAigRegcodes(
        "<AIG-regcodes><livery title=\"aig off\"/><livery title=\"aig on\" reg=\"PH-A\"/></AIG-regcodes>");
    test::writeFile(myRegcodesFolder / "a.txt", "mine off\nmine on;PH-B\nmine off too\n");
    gf_readDontUseTitles();
    EXPECT_EQ(dontUseTitles, (std::vector<std::string>{"aig off", "mine off", "mine off too"}));
    EXPECT_TRUE(logHas("1 don't use title read"));
    EXPECT_TRUE(logHas(fmt::format("2 don't use titles read from files in {}", gf_pathToUtf8(myRegcodesFolder))));
    EXPECT_FALSE(fs::exists(regcodesXmlPath));
    EXPECT_TRUE(fs::exists(regcodesEncPath));

    // A plain file that fails to load goes too; a file that does not decrypt is
    // never written, and the user's folder is still read.
    dontUseTitles.clear();
    writeAigRegcodes("<AIG-regcodes><livery title=");
    gf_readDontUseTitles();
    EXPECT_FALSE(fs::exists(regcodesXmlPath));
    EXPECT_EQ(dontUseTitles, (std::vector<std::string>{"mine off", "mine off too"}));

    dontUseTitles.clear();
    test::writeFile(regcodesEncPath, "not encrypted");
    fs::remove_all(myRegcodesFolder);
    gf_readDontUseTitles();
    EXPECT_FALSE(fs::exists(regcodesXmlPath));
    EXPECT_TRUE(dontUseTitles.empty());
}

}  // namespace
}  // namespace vorn
