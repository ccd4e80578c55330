/*
 * Helpers for pugixml documents: appending parameter nodes, rendering a document as tab-indented
 * UTF-8 bytes, saving those bytes with an atomic file write, and reading comma-separated attribute
 * lists into a set. Saving logs each outcome and reports a failure by its return value and an
 * optional message instead of throwing. Reading an empty list throws a user error.
 */
#include "core/xml_document.h"

#include <exception>

#include <fmt/format.h>

#include "core/file_replace.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/text_split.h"
#include "core/user_error.h"
#include "core/user_errors.h"

namespace vorn {

namespace fs = std::filesystem;

namespace {

// Collects everything pugixml writes in memory, so the document is fully rendered before the file
// is touched.
class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
    std::string bytes;
};

}  // namespace

pugi::xml_node gf_appendParameterNode(pugi::xml_node node, std::string_view name, std::string_view value) {
    pugi::xml_node parameter = node.append_child("parameter");
    // The views are copied into strings because a string_view need not end with a null character.
    parameter.append_attribute("name").set_value(std::string(name).c_str());
    parameter.append_attribute("value").set_value(std::string(value).c_str());
    return parameter;
}

std::string gf_xmlDocumentBytes(const pugi::xml_document& document) {
    StringWriter writer;
    document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return std::move(writer.bytes);
}

// `failure` may be null, and it is written only when the save fails.
bool gf_saveXmlBytes(std::string_view bytes, const fs::path& path, std::string* failure) {
    try {
        gf_writeFileAtomic(path, bytes);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("could not save to '{}'", gf_pathToUtf8(path)));
        if (failure) *failure = e.what();
        return false;
    }
    gf_logLine(fmt::format("'{}' saved", gf_pathToUtf8(path)));
    return true;
}

bool gf_saveXmlDocument(const pugi::xml_document& document, const fs::path& path, std::string* failure) {
    std::string bytes;
    // An exception while rendering is reported like a failed write, and nothing is written.
    try {
        bytes = gf_xmlDocumentBytes(document);
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("could not save to '{}'", gf_pathToUtf8(path)));
        if (failure) *failure = e.what();
        return false;
    }
    return gf_saveXmlBytes(bytes, path, failure);
}

void gf_readXmlStringSet(const pugi::xml_node& node, std::string_view section, std::set<std::string>& strings,
                         std::string_view element, std::string_view attribute) {
    const std::string elementName(element);
    const std::string attributeName(attribute);
    // A missing section gives a null node whose child lookups find nothing, so the set stays as it
    // was and may throw below.
    const pugi::xml_node sectionNode = node.child(std::string(section).c_str());
    for (pugi::xml_node item = sectionNode.child(elementName.c_str()); item;
         item = item.next_sibling(elementName.c_str())) {
        // A missing attribute reads as "" and adds no field. "a,,b" adds an empty entry, and
        // repeated fields are kept once.
        for (std::string& field : gf_splitTrim(item.attribute(attributeName.c_str()).as_string(), ','))
            strings.insert(std::move(field));
    }
    // The check looks at the whole set, including entries it held before the call, so a set that
    // was already filled never throws.
    if (strings.empty())
        throw UserErrorException(kUserErrorDatabaseEmptyList,
                                 fmt::format("In XML file section [{}], element [{}], attribute [{}] is empty.",
                                             section, element, attribute));
}

// A missing attribute gives an empty string.
std::string gf_xmlAttributeValue(const pugi::xml_node& node, const char* name) {
    return node.attribute(name).value();
}

}  // namespace vorn
