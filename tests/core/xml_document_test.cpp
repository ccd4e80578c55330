#include "core/xml_document.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "core/user_error.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using Strings = std::set<std::string>;

TEST(XmlDocumentTest, ParameterNodeHasNameThenValue) {
    pugi::xml_document doc;
    pugi::xml_node parameters = doc.append_child("parameters");
    gf_appendParameterNode(parameters, "RANGE", "40");
    gf_appendParameterNode(parameters, "DESTINATION", "");
    const pugi::xml_node first = parameters.first_child();
    EXPECT_STREQ(first.name(), "parameter");
    EXPECT_STREQ(first.first_attribute().name(), "name");
    EXPECT_STREQ(first.first_attribute().value(), "RANGE");
    EXPECT_STREQ(first.last_attribute().name(), "value");
    EXPECT_STREQ(first.last_attribute().value(), "40");
    EXPECT_STREQ(first.next_sibling().attribute("value").value(), "");
    EXPECT_TRUE(first.next_sibling().attribute("value"));
}

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename());
    return files;
}

TEST(XmlDocumentTest, SaveReplacesTheFileAndLogs) {
    gf_openLog();
    const fs::path dir = test::freshDir();
    const fs::path path = dir / fs::path(u8"Liveries\u00dcbersicht.xml");
    test::writeFile(path, "old content that is longer than the new document");

    pugi::xml_document doc;
    gf_appendParameterNode(doc.append_child("parameters"), "LOG", "true");
    ASSERT_TRUE(gf_saveXmlDocument(doc, path));

    const std::string text = test::readFile(path);
    EXPECT_EQ(text,
              "<?xml version=\"1.0\"?>\n<parameters>\n\t<parameter name=\"LOG\" value=\"true\" />\n</parameters>\n");
    EXPECT_EQ(filesIn(dir), std::vector<fs::path>{path.filename()});  // no temporary file left

    const fs::path missing = dir / "no such folder" / "x.xml";
    EXPECT_FALSE(gf_saveXmlDocument(doc, missing));
    EXPECT_FALSE(fs::exists(missing.parent_path()));

    const std::string log = test::readFile("Log.txt");
    const std::u8string savedPath = path.u8string();
    EXPECT_NE(log.find("'" + std::string(savedPath.begin(), savedPath.end()) + "' saved\r\n"), std::string::npos)
        << log;
    const std::u8string missingPath = missing.u8string();
    EXPECT_NE(log.find("could not save to '" + std::string(missingPath.begin(), missingPath.end()) + "'\r\n"),
              std::string::npos);
}

constexpr const char* kCodes =
    "<codes>"
    "  <cargo><airline list='A, B,,D'/><other list='X'/><airline list=' E '/><airline/></cargo>"
    "  <cargo><airline list='second section'/></cargo>"
    "  <empty><airline list=''/></empty>"
    "</codes>";

TEST(XmlDocumentTest, StringSetFromAttributeLists) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(kCodes));
    const pugi::xml_node codes = doc.child("codes");

    Strings set;
    gf_readXmlStringSet(codes, "cargo", set, "airline", "list");
    EXPECT_EQ(set, (Strings{"A", "B", "", "D", "E"}));

    // A whole document: its first top-level element of the section name.
    pugi::xml_document top;
    ASSERT_TRUE(top.load_string("<cargo><airline list='Q'/></cargo>"));
    Strings fromDocument;
    gf_readXmlStringSet(top, "cargo", fromDocument, "airline", "list");
    EXPECT_EQ(fromDocument, Strings{"Q"});

    // A set that held strings before never fails.
    Strings kept{"old"};
    gf_readXmlStringSet(codes, "empty", kept, "airline", "list");
    EXPECT_EQ(kept, Strings{"old"});
}

TEST(XmlDocumentTest, EmptyStringSetIsAUserError) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(kCodes));
    const pugi::xml_node codes = doc.child("codes");
    const struct {
        const char* section;
        const char* element;
        const char* attribute;
    } cases[] = {
        {"missing", "airline", "list"},
        {"cargo", "missing", "list"},
        {"cargo", "airline", "missing"},
        {"empty", "airline", "list"},
    };
    for (const auto& c : cases) {
        Strings set;
        try {
            gf_readXmlStringSet(codes, c.section, set, c.element, c.attribute);
            ADD_FAILURE() << "no exception for " << c.section << "/" << c.element << "/" << c.attribute;
        } catch (const UserErrorException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("61: In XML file section [") + c.section + "], element [" +
                                                 c.element + "], attribute [" + c.attribute + "] is empty.");
        }
    }
}

}  // namespace
}  // namespace vorn
