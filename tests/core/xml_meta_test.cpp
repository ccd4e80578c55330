#include "core/xml_meta.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/product.h"
#include "core/version.h"
#include "core/xml_document.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

using NameValue = std::pair<std::string, std::string>;

std::vector<NameValue> infoEntries(const pugi::xml_node& meta) {
    std::vector<NameValue> entries;
    for (const pugi::xml_node info : meta.children()) {
        EXPECT_STREQ(info.name(), "info");
        EXPECT_STREQ(info.first_attribute().name(), "name");
        EXPECT_STREQ(info.last_attribute().name(), "value");
        entries.emplace_back(info.attribute("name").value(), info.attribute("value").value());
    }
    return entries;
}

class XmlMetaTest : public testing::Test {
protected:
    void TearDown() override { gf_setSimFamily("MSFS"); }
};

TEST_F(XmlMetaTest, WrittenFileStartsWithTheMetaBlockAndReadsBack) {
    gf_setSimFamily("P3D");
    pugi::xml_document written;
    ASSERT_TRUE(gf_appendMeta(written));
    written.append_child("parking").append_child("stand").append_attribute("name").set_value("A1");
    const fs::path path = test::freshDir() / "EDDF.xml";
    ASSERT_TRUE(gf_saveXmlDocument(written, path));

    pugi::xml_document read;
    ASSERT_TRUE(read.load_file(path.c_str()));
    ASSERT_STREQ(read.first_child().name(), "meta");
    EXPECT_STREQ(read.first_child().next_sibling().name(), "parking");

    const auto entries = infoEntries(read.child("meta"));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], NameValue("author", "Corvane_P3D"));
    EXPECT_EQ(entries[1], NameValue("version", gf_versionToString(programVersion)));
    EXPECT_EQ(entries[2].first, "date");
    EXPECT_TRUE(std::regex_match(entries[2].second, std::regex(R"([A-Z][a-z]{2} \d\d, \d{4})")));
    EXPECT_EQ(entries[3], NameValue("copyright", std::string(kCopyrightText)));
    EXPECT_EQ(entries[4], NameValue("P3D", "v5/v6"));

    metaVersion.value = "old";
    EXPECT_TRUE(gf_readMetaInfo(read, metaVersion));
    EXPECT_EQ(metaVersion.value, "11.0.2");
    EXPECT_TRUE(gf_readMetaInfo(read, metaAuthor));
    EXPECT_EQ(metaAuthor.value, "Corvane_P3D");
    EXPECT_TRUE(gf_readMetaInfo(read, metaDate));
    EXPECT_EQ(metaDate.value, entries[2].second);
    MetaEntry copyright{"copyright", {}};
    EXPECT_TRUE(gf_readMetaInfo(read, copyright));
    EXPECT_EQ(copyright.value, kCopyrightText);
}

TEST_F(XmlMetaTest, SimulatorEntryFollowsTheFamily) {
    const std::pair<std::string_view, NameValue> cases[] = {
        {"MSFS", {"MSFS", "2020"}},
        {"P3D", {"P3D", "v5/v6"}},
        {"MSFS2024", {"MSFS", "2024"}},
    };
    for (const auto& [family, entry] : cases) {
        gf_setSimFamily(family);
        pugi::xml_document doc;
        ASSERT_TRUE(gf_appendMeta(doc));
        EXPECT_EQ(infoEntries(doc.child("meta")).back(), entry) << family;
    }
}

TEST_F(XmlMetaTest, AppendsToElementsAndDocumentsOnly) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("liveries");
    EXPECT_TRUE(gf_appendMeta(root));
    EXPECT_EQ(infoEntries(root.child("meta")).size(), 5u);

    pugi::xml_node text = root.append_child(pugi::node_pcdata);
    EXPECT_FALSE(gf_appendMeta(text));
    EXPECT_FALSE(gf_appendMeta(pugi::xml_node()));
    EXPECT_FALSE(text.first_child());
}

TEST_F(XmlMetaTest, MissingEntriesEmptyTheValue) {
    const char* const files[] = {
        "<parking/>",
        "<meta><info name='author' value='x'/></meta><parking/>",
        "<parking><meta><info name='version' value='11.0.2'/></meta></parking>",  // not at the top
    };
    for (const char* file : files) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(file));
        MetaEntry version{"version", "stale"};
        EXPECT_FALSE(gf_readMetaInfo(doc, version)) << file;
        EXPECT_EQ(version.value, "") << file;
    }

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<meta><info name='version'/></meta>"));
    MetaEntry version{"version", "stale"};
    EXPECT_TRUE(gf_readMetaInfo(doc, version));
    EXPECT_EQ(version.value, "");
}

TEST_F(XmlMetaTest, BrokenQueryGivesFalse) {
    pugi::xml_document doc;
    ASSERT_TRUE(gf_appendMeta(doc));
    MetaEntry broken{"it's", "kept"};
    EXPECT_FALSE(gf_readMetaInfo(doc, broken));
    EXPECT_EQ(broken.value, "kept");
}

}  // namespace
}  // namespace vorn
