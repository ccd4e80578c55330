/*
 * Checks how the registration-to-title table is built from scanned liveries. In-line registrations
 * come first, and the first livery in sorted order keeps a shared code. Then the AIG-regcodes XML
 * file and the text files of the my-regcodes folder are read, each later source replacing earlier
 * titles and marking some titles as special. Each test writes its inputs into the program folder
 * and calls build to sort, write and process the liveries as a start-up does. It then reads
 * regcodeTitles, specialTitles, the report files and the log.
 */
#include "aircraft/regcode_tables.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "aircraft/aig_regcodes_file.h"
#include "aircraft/liveries.h"
#include "aircraft/livery_tables.h"
#include "aircraft/report_lines.h"
#include "aircraft/scanned_liveries.h"
#include "core/paths.h"
#include "support/files.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Every livery made here has folder index 1 and no cargo flag; the registration stays empty unless
// one is given.
LiveryData livery(std::string airl, std::string type, std::string title, std::string atcid = {}) {
    return LiveryData{std::move(airl), std::move(type), std::move(title), std::move(atcid), 1, false};
}

using test::writeAigRegcodes;

class RegcodeTablesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The report and input folders must exist before a build writes or reads in them.
        for (const fs::path& folder : {outputFolder, infoFolder, errorsFolder, inputFolder})
            fs::create_directories(folder);
        // The livery tables are global, so they are cleared here and in TearDown; otherwise titles
        // from an earlier test would still be found.
        gf_clearLiveryTables();
    }
    void TearDown() override {
        gf_clearLiveryTables();
        // build fills the global scannedLiveries, so it is emptied along with the tables.
        scannedLiveries.clear();
        ProgramFolderTest::TearDown();
    }
    // The tables of these liveries, built as the start-up builds them.
    static void build(std::vector<LiveryData> liveries) {
        // The sort must come first: which livery keeps a shared in-line registration depends on
        // this order.
        gf_sortLiveries(liveries);
        scannedLiveries = std::move(liveries);
        gf_writeScannedLiveries();
        gf_processScannedLiveries();
    }
    static std::string titleOf(const std::string& reg) {
        const auto found = regcodeTitles.find(reg);
        // A registration without an entry reads as "(none)", so missing codes compare as plain
        // strings in the checks.
        return found == regcodeTitles.end() ? "(none)" : std::string(found->second);
    }
    // Each line gets its own CR LF, the line ending the report files are expected to hold.
    static std::string crlf(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        return text;
    }
};

TEST_F(RegcodeTablesTest, TheFirstLiveryInOrderKeepsAnInlineRegistration) {
    // With the errors folder removed beforehand, the in-line report is still expected to be
    // written.
    fs::remove_all(errorsFolder);
    // Sorted by airline, type and title, the order is DLH Lufthansa, DLH Lufthansa 2, KLM a, KLM
    // b, KLM c, TRA Transavia. So "KLM a" keeps PH-BXA and "Lufthansa" keeps D-AIZA, and the three
    // later claimants become clashes.
    build({livery("KLM", "B738", "KLM b", "PH-BXA"), livery("KLM", "B738", "KLM a", "PH-BXA"),
           livery("DLH", "A320", "Lufthansa", "D-AIZA"), livery("TRA", "B738", "Transavia", "PH-BXA"),
           livery("DLH", "A320", "Lufthansa 2", "D-AIZA"), livery("KLM", "B738", "KLM c", "PH-BXC")});
    EXPECT_EQ(titleOf("PH-BXA"), "KLM a");
    EXPECT_EQ(titleOf("D-AIZA"), "Lufthansa");
    EXPECT_EQ(titleOf("PH-BXC"), "KLM c");
    // The table holds a view into the stored title rather than its own string: its data pointer
    // equals the one lf_findTitleView returns.
    EXPECT_EQ(regcodeTitles.at("PH-BXA").data(), lf_findTitleView("KLM a").data()) << "a view of the stored title";
    // The clash lines come in the order of the sorted liveries, and there are three of them, which
    // is the count in the log line below.
    EXPECT_EQ(test::readFile(inlineRegcodesReportPath), crlf({
                                                            "D-AIZA 'Lufthansa 2' => already in use by 'Lufthansa'",
                                                            "PH-BXA 'KLM b' => already in use by 'KLM a'",
                                                            "PH-BXA 'Transavia' => already in use by 'KLM a'",
                                                        }));
    EXPECT_TRUE(logHas(fmt::format("3 in-line regcode clashes, see '{}'", gf_pathToUtf8(inlineRegcodesReportPath))));
    // Three distinct codes remain: D-AIZA, PH-BXA and PH-BXC.
    EXPECT_TRUE(logHas("3 registration codes"));
    // In-line registrations alone mark no title as special.
    EXPECT_TRUE(specialTitles.empty());
}

TEST_F(RegcodeTablesTest, LaterSourcesWinAndTheReportSaysWhat) {
    // "AIG KLM" claims two codes, "Special" has no code but the special flag, "Not installed" has
    // no scanned livery, and "Twice" claims PH-TWO.
    writeAigRegcodes(
        "<AIG-regcodes>"
        "<livery title=\"AIG KLM\" reg=\"PH-BXA,PH-NEW\"/>"
        "<livery title=\"Special\" special=\"yes\"/>"
        "<livery title=\"Not installed\" reg=\"PH-BXA,PH-ZZZ\" special=\"yes\"/>"
        "<livery title=\"Twice\" reg=\"PH-TWO\"/>"
        "</AIG-regcodes>");
    fs::create_directories(myRegcodesFolder);
    // The same Mine line sits in both files, so a repeat of an unchanged assignment can be seen in
    // the counts.
    test::writeFile(myRegcodesFolder / "a.txt", "Mine;PH-BXA\nTwice;PH-TWO\n");
    test::writeFile(myRegcodesFolder / "b.txt", "Mine;PH-BXA\n");
    build({livery("KLM", "B738", "Inline KLM", "PH-BXA"), livery("KLM", "B738", "AIG KLM"),
           livery("KLM", "B738", "Mine"), livery("KLM", "B738", "Special"), livery("KLM", "B738", "Twice")});

    // PH-BXA passes from Inline KLM to AIG KLM to Mine, each later source replacing the one
    // before.
    EXPECT_EQ(titleOf("PH-BXA"), "Mine");
    EXPECT_EQ(titleOf("PH-NEW"), "AIG KLM");
    // PH-ZZZ is claimed only by a title with no installed livery, so it is never added.
    EXPECT_EQ(titleOf("PH-ZZZ"), "(none)");
    // Entries keep their order and repeats: the XML file's special title first, then one per line
    // of a.txt and b.txt, so Mine appears twice.
    EXPECT_EQ(std::vector<std::string>(specialTitles.begin(), specialTitles.end()),
              (std::vector<std::string>{"Special", "Mine", "Twice", "Mine"}));  // one registration: special
    const std::string xml = gf_pathToUtf8(regcodesXmlPath);
    // XML summary: PH-NEW and PH-TWO are new, PH-BXA is replaced, and one title is special. Folder
    // summary: only the first Mine line replaces PH-BXA; the second Mine line and the Twice line
    // keep the same title, so nothing new is added while three lines are special.
    EXPECT_EQ(test::readFile(offlineRegcodesReportPath),
              crlf({
                  fmt::format("Processing file {}", xml),
                  "   regcode PH-BXA for 'AIG KLM', instead of the same for 'Inline KLM'",
                  "2 new regcodes added, 1 regcode replaced, 1 regcode defined as special",
                  fmt::format("Processing files in {}", gf_pathToUtf8(myRegcodesFolder)),
                  "   regcode PH-BXA for 'Mine', instead of the same for 'AIG KLM'",
                  "0 new regcodes added, 1 regcode replaced, 3 regcodes defined as special",
              }));
    EXPECT_TRUE(logHas(fmt::format("Offline regcode files processed, results can be found in '{}'",
                                   gf_pathToUtf8(offlineRegcodesReportPath))));
    // The count includes the repeated Mine entry, giving four.
    EXPECT_TRUE(logHas("4 special liveries"));
    // PH-BXA, PH-NEW and PH-TWO.
    EXPECT_TRUE(logHas("3 registration codes"));
    // The AIG-regcodes file is expected to be gone once it has been processed.
    EXPECT_FALSE(fs::exists(regcodesXmlPath));
}

TEST_F(RegcodeTablesTest, SummaryLineCountsEachWay) {
    std::vector<LiveryData> liveries;
    for (int i = 0; i < 130; ++i) liveries.push_back(livery("KLM", "B738", fmt::format("L{:03}", i), fmt::format("PH-{:03}", i)));
    build(liveries);
    // Each call empties the report lines first, so the last line is the summary of this merge
    // alone.
    const auto summary = [](const std::vector<RegcodeEntry>& entries) {
        offlineRegcodeLines.clear();
        lf_mergeRegcodes(entries);
        return offlineRegcodeLines.back();
    };
    std::vector<RegcodeEntry> many;
    // 120 titles with unused codes N000 to N119 give 120 new codes; L120 then takes PH-000 from
    // L000 (one replaced); the three code-less special entries count as specials.
    for (int i = 0; i < 120; ++i) many.push_back({fmt::format("L{:03}", i), {fmt::format("N{:03}", i)}, false});
    many.push_back({"L120", {"PH-000"}, false});  // was L000's
    for (const char* title : {"L121", "L122", "L123"}) many.push_back({title, {}, true});
    EXPECT_EQ(summary(many), "120 new regcodes added, 1 regcode replaced, 3 regcodes defined as special");
    EXPECT_EQ(offlineRegcodeLines.front(), "   regcode PH-000 for 'L120', instead of the same for 'L000'");
    // With nothing replaced or special, the summary shows only the added count, in the singular
    // for one.
    EXPECT_EQ(summary({{"L124", {"N900"}, false}}), "1 new regcode added");
    // Both codes belonged to L001 and L002, so they count as replaced rather than new; the entry's
    // special flag adds one.
    EXPECT_EQ(summary({{"L125", {"PH-001", "PH-002"}, true}}),
              "0 new regcodes added, 2 regcodes replaced, 1 regcode defined as special");
    // A title with no installed livery adds no code, and its special flag is not counted either.
    EXPECT_EQ(summary({{"absent", {"N901"}, true}}), "0 new regcodes added");
}

TEST_F(RegcodeTablesTest, WithoutTheAigFileOnlyInlineRegistrationsCount) {
    fs::create_directories(myRegcodesFolder);
    test::writeFile(myRegcodesFolder / "a.txt", "Mine;PH-BXA\n");
    // An older report is planted to show that it is left untouched when the AIG file is absent.
    test::writeFile(offlineRegcodesReportPath, "an older report\r\n");
    build({livery("KLM", "B738", "Inline", "PH-BXA"), livery("KLM", "B738", "Mine")});
    EXPECT_EQ(titleOf("PH-BXA"), "Inline");
    // The folder's Mine line is not applied without the AIG file, so only the in-line code is in
    // the table.
    EXPECT_EQ(regcodeTitles.size(), 1u);
    EXPECT_EQ(test::readFile(offlineRegcodesReportPath), "an older report\r\n");
}

TEST_F(RegcodeTablesTest, ErrorsOfTheSourcesAreReportedOnceAndTheGoodLinesCount) {
    // The same title appears twice: only its first element is taken.
    writeAigRegcodes("<AIG-regcodes><livery title=\"A\" reg=\"PH-A\"/><livery title=\"A\" reg=\"PH-B\"/></AIG-regcodes>");
    fs::create_directories(myRegcodesFolder);
    // Each folder file pairs a line the test treats as faulty with a good line for the same title;
    // the good lines still land in the table.
    test::writeFile(myRegcodesFolder / "a.txt", "B;X\nB;PH-BBB\n");
    test::writeFile(myRegcodesFolder / "b.txt", "C;PH-CCC;x;y\nC;PH-CCC\n");
    build({livery("KLM", "B738", "A"), livery("KLM", "B738", "B"), livery("KLM", "B738", "C")});
    EXPECT_EQ(titleOf("PH-A"), "A");
    // The second element for title A is not applied, so PH-B gets no entry.
    EXPECT_EQ(titleOf("PH-B"), "(none)");
    EXPECT_EQ(titleOf("PH-BBB"), "B");
    EXPECT_EQ(titleOf("PH-CCC"), "C");
    const std::string folderError = fmt::format(
        "There were errors processing the regcode files in folder '{}', see Log.txt", gf_pathToUtf8(myRegcodesFolder));
    // Faults in two folder files give a single folder-level log line, not one per file.
    EXPECT_EQ(logCount(folderError), 1);
    const std::vector<std::string> report = test::splitLines(test::readFile(offlineRegcodesReportPath));
    ASSERT_GE(report.size(), 2u);
    // The error line follows the file's "Processing file" heading.
    EXPECT_EQ(report[1], fmt::format("There were errors processing the AIG-regcode file '{}', see Log.txt",
                                     gf_pathToUtf8(regcodesXmlPath)));
    // The AIG-regcodes file is removed even when it held errors.
    EXPECT_FALSE(fs::exists(regcodesXmlPath));
}

// An empty string still yields a bare CR LF, and the shorter new text replaces the longer old file
// entirely.
TEST(ReportLines, OneCrLfPerLineAndTheFileReplacedWhole) {
    const fs::path dir = test::freshDir();
    const fs::path file = dir / "report.txt";
    test::writeFile(file, "a much longer old content\r\nwith two lines\r\n");
    EXPECT_TRUE(gf_writeLinesToFile({"one", "", "three"}, file));
    EXPECT_EQ(test::readFile(file), "one\r\n\r\nthree\r\n");
    // A missing parent folder makes the write fail, and that folder is not created.
    EXPECT_FALSE(gf_writeLinesToFile({"x"}, dir / "missing" / "report.txt"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
}  // namespace vorn
