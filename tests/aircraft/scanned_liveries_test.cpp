/*
 * Tests the scanned-liveries XML file and the livery records it holds. It covers livery equality
 * and sort order, a written file compared byte for byte with an expected text, reading that file
 * back, input the reader accepts though the writer never produces it, and the user errors it
 * throws. Writer and reader share the global scannedLiveries list and the meta values, so the list
 * is cleared around each test. Writing also changes the sim family, which TearDown sets back.
 */
#include "aircraft/scanned_liveries.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/paths.h"
#include "core/product.h"
#include "core/time_text.h"
#include "core/user_error.h"
#include "core/version.h"
#include "core/xml_meta.h"
#include "support/files.h"
#include "support/program_folder.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Besides registration and cargo, the folder index can be set, so tests can show that it is
// ignored or dropped.
LiveryData livery(std::string airl, std::string type, std::string title, std::string atcid = {}, bool cargo = false,
                  int32_t folderIndex = 1) {
    return LiveryData{std::move(airl), std::move(type), std::move(title), std::move(atcid), folderIndex, cargo};
}

std::vector<std::string> titlesOf(const std::vector<LiveryData>& liveries) {
    std::vector<std::string> titles;
    for (const LiveryData& l : liveries) titles.push_back(l.title);
    return titles;
}

class ScannedLiveriesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The output folder must exist before any test writes the file.
        fs::create_directory("output");
        scannedLiveries.clear();
    }
    void TearDown() override {
        scannedLiveries.clear();
        // Writing the file switches the sim family (the golden test sees P3D), so it is restored
        // for the next test.
        gf_setSimFamily("MSFS");
        ProgramFolderTest::TearDown();
    }
    static std::string pathText() { return gf_pathToUtf8(liveriesScannedPath); }
    static void writeLiveries(std::string_view body) {
        // Only the XML declaration is prepended; the body is written exactly as given.
        test::writeFile(liveriesScannedPath, fmt::format("<?xml version=\"1.0\"?>\n{}", body));
    }
};

// Only the folder index may differ: a change in title, airline, type, registration or cargo flag
// each makes a different livery.
TEST(LiveryData, SameLiveryIgnoresOnlyTheFolderIndex) {
    const LiveryData base = livery("KLM", "B738", "KLM 1", "PH-BXA", false, 1);
    EXPECT_TRUE(lf_sameLivery(base, livery("KLM", "B738", "KLM 1", "PH-BXA", false, 7)));
    for (const LiveryData& other : {livery("KLM", "B738", "KLM 2", "PH-BXA"), livery("KLX", "B738", "KLM 1", "PH-BXA"),
                                    livery("KLM", "B737", "KLM 1", "PH-BXA"), livery("KLM", "B738", "KLM 1", "PH-BXB"),
                                    livery("KLM", "B738", "KLM 1", "PH-BXA", true)})
        EXPECT_FALSE(lf_sameLivery(base, other)) << other.airl << other.type << other.title << other.atcid;
}

// An empty airline sorts before "KL", which sorts before "KLM", and "B73" before "B738". Titles
// compare by byte, so "B" (0x42) precedes "a" (0x61), and a UTF-8 lead byte follows all of them.
TEST(LiveryData, OrderIsByteWiseByAirlineTypeTitleAndStable) {
    std::vector<LiveryData> list{
        livery("KLM", "B738", "b"),           livery("KLM", "B738", "a"),
        livery("KLM", "B738", "B"),           livery("KLM", "B73", "z"),
        livery("", "ZZZZ", "no airline"),     livery("KL", "A320", "prefix airline"),
        livery("KLM", "B738", "\xC3\xA9t\xC3\xA9"),  // above every ASCII byte
        livery("KLM", "B738", "a", "PH-2"),   // equal keys keep their order
    };
    // The first "a" gets PH-1, so the stable sort can be seen keeping it ahead of the later "a"
    // with PH-2.
    list[1].atcid = "PH-1";
    gf_sortLiveries(list);
    EXPECT_EQ(titlesOf(list), (std::vector<std::string>{"no airline", "prefix airline", "z", "B", "a", "a", "b",
                                                        "\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(list[4].atcid, "PH-1");
    EXPECT_EQ(list[5].atcid, "PH-2");
}

// The file as the program writes it, with today's date and this version in the meta block.
std::string goldenFile() {
    // The expected output escapes &, < and the double quote but leaves > as is. Registration is
    // omitted when empty, and cargo="true" appears only for cargo liveries, placed before the
    // title.
    return fmt::format(
        "<?xml version=\"1.0\"?>\n"
        "<meta>\n"
        "\t<info name=\"author\" value=\"Corvane_P3D\" />\n"
        "\t<info name=\"version\" value=\"{}\" />\n"
        "\t<info name=\"date\" value=\"{}\" />\n"
        "\t<info name=\"copyright\" value=\"{}\" />\n"
        "\t<info name=\"P3D\" value=\"v5/v6\" />\n"
        "</meta>\n"
        "<liveries>\n"
        "\t<liv airl=\"\" type=\"C172\" title=\"Cessna 172 &amp; &lt;friends> &quot;N&quot;\" />\n"
        "\t<liv airl=\"KLM\" type=\"B738\" title=\"KLM B\" atcid=\"PH-BXB\" />\n"
        "\t<liv airl=\"KLM\" type=\"B738\" title=\"KLM a\" />\n"
        "\t<liv airl=\"MPH\" type=\"B744\" cargo=\"true\" title=\"Martinair cargo\" atcid=\"PH-MPS\" />\n"
        "\t<liv airl=\"MPH\" type=\"B744\" cargo=\"true\" title=\"Martinair cargo 2\" />\n"
        "</liveries>\n",
        gf_versionToString(programVersion), gf_currentDateText(), kCopyrightText);
}

TEST_F(ScannedLiveriesTest, WritesTheGoldenFileAndReadsItBack) {
    // The liveries are listed out of order and with differing folder indexes; they are sorted
    // before writing, as the program does.
    std::vector<LiveryData> written{
        livery("MPH", "B744", "Martinair cargo 2", "", true, 3),
        livery("KLM", "B738", "KLM a", "", false, 2),
        livery("MPH", "B744", "Martinair cargo", "PH-MPS", true, 1),
        livery("", "C172", "Cessna 172 & <friends> \"N\"", "", false, 10),
        livery("KLM", "B738", "KLM B", "PH-BXB", false, 1),
    };
    gf_sortLiveries(written);
    scannedLiveries = written;
    gf_writeScannedLiveries();
    EXPECT_EQ(test::readFile(liveriesScannedPath), goldenFile());
    EXPECT_TRUE(logHas(fmt::format("5 liveries in {}", pathText())));
    // Writing the file sets the sim family to P3D.
    EXPECT_EQ(gf_simFamily(), "P3D");

    // Stale values show that reading really sets the meta fields from the file.
    metaAuthor.value = metaDate.value = metaVersion.value = "stale";
    gf_readScannedLiveries();
    ASSERT_EQ(scannedLiveries.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        LiveryData expected = written[i];
        expected.folderIndex = 0;  // the file holds no folder index
        EXPECT_TRUE(lf_sameLivery(scannedLiveries[i], expected)) << i << " " << scannedLiveries[i].title;
        EXPECT_EQ(scannedLiveries[i].folderIndex, 0);
    }
    EXPECT_EQ(metaAuthor.value, "Corvane_P3D");
    EXPECT_EQ(metaDate.value, gf_currentDateText());
    EXPECT_EQ(metaVersion.value, gf_versionToString(programVersion));
    EXPECT_TRUE(logHas(fmt::format("5 liveries read from {}", pathText())));
}

// Nothing is written and nothing is logged for an empty list.
TEST_F(ScannedLiveriesTest, AnEmptyListWritesNothing) {
    gf_writeScannedLiveries();
    EXPECT_FALSE(fs::exists(liveriesScannedPath));
    EXPECT_TRUE(newLogLines().empty());
}

TEST_F(ScannedLiveriesTest, ReaderTakesWhatTheWriterNeverWrites) {
    // The reader accepts cargo values of 1, yes and True as true, and skips elements other than
    // liv. It ignores a second liveries section and sorts what it reads, so airline A's livery
    // comes first.
    writeLiveries(
        "<meta><info name=\"author\" value=\"someone\"/><info name=\"version\" value=\"1.2.3\"/></meta>\n"
        "<liveries>\n"
        "  <liv airl=\"B\" type=\"T\" title=\"t1\" cargo=\"1\"/>\n"
        "  <liv airl=\"B\" type=\"T\" title=\"t2\" cargo=\"yes\"/>\n"
        "  <liv airl=\"B\" type=\"T\" title=\"t3\" cargo=\"True\"/>\n"
        "  <liv airl=\"B\" type=\"T\" title=\"t4\" cargo=\"false\"/>\n"
        "  <liv airl=\"B\" type=\"T\" title=\"t5\" cargo=\"0\"/>\n"
        "  <liv airl=\"B\" type=\"T\" title=\"t6\" cargo=\"\"/>\n"
        "  <aircraft airl=\"X\" type=\"Y\" title=\"not a livery\"/>\n"
        "  <liv airl=\"A\" type=\"T\" title=\"first\" atcid=\"\"/>\n"
        "</liveries>\n"
        "<liveries><liv airl=\"C\" type=\"T\" title=\"second section\"/></liveries>\n");
    // These start stale so the test can show which meta fields the reader overwrites and which it
    // leaves.
    metaDate.value = metaVersion.value = "stale";
    gf_readScannedLiveries();
    ASSERT_EQ(titlesOf(scannedLiveries), (std::vector<std::string>{"first", "t1", "t2", "t3", "t4", "t5", "t6"}));
    const std::vector<bool> cargo{false, true, true, true, false, false, false};
    for (size_t i = 0; i < cargo.size(); ++i) EXPECT_EQ(scannedLiveries[i].cargo, cargo[i]) << i;
    EXPECT_EQ(metaAuthor.value, "someone");
    EXPECT_EQ(metaDate.value, "");  // missing: the reading of the meta block stops here
    EXPECT_EQ(metaVersion.value, "stale") << "not read after the missing date";
}

TEST_F(ScannedLiveriesTest, UnusableFilesThrowWithTheirTexts) {
    const std::string path = pathText();
    // A missing file and malformed XML report the same "not found" error, 51. A file with no
    // liveries section gives 52, a liv missing a required attribute gives 999 naming that
    // attribute, and a section with no liv gives 533.
    const struct {
        const char* content;  // nullptr: no file
        std::string message;
    } cases[] = {
        {nullptr, fmt::format("51: File {} not found", path)},
        {"<liveries><liv airl=\"A\" type=\"T\" title=\"x\"></liveries>", fmt::format("51: File {} not found", path)},
        {"<meta/><livery/>", fmt::format("52: {} does not contain a <liveries> section", path)},
        {"<liveries><liv airl=\"A\" title=\"x\"/></liveries>", "999: Missing required attribute 'type' in <liv>"},
        {"<liveries><liv type=\"T\" title=\"x\"/></liveries>", "999: Missing required attribute 'airl' in <liv>"},
        {"<liveries><liv airl=\"A\" type=\"T\"/></liveries>", "999: Missing required attribute 'title' in <liv>"},
        {"<liveries><other/></liveries>", fmt::format("533: {} does not contain liveries", path)},
    };
    for (const auto& c : cases) {
        // The file is removed for every case, so the nullptr case really has no file.
        fs::remove(liveriesScannedPath);
        if (c.content != nullptr) writeLiveries(c.content);
        try {
            gf_readScannedLiveries();
            // Reaching this line means no exception was thrown.
            ADD_FAILURE() << "no error for " << (c.content ? c.content : "no file");
        } catch (const UserErrorException& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace vorn
