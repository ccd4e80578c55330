#pragma once
// Small operations on the program's XML documents: parameter entries, the
// crash-safe save, and string sets read from attribute lists.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace vorn {

// Appends <parameter name="..." value="..."/> (name first) to the node.
pugi::xml_node gf_appendParameterNode(pugi::xml_node node, std::string_view name, std::string_view value);

// Saves the document with the default formatting (declaration, tab indent,
// UTF-8) to a temporary file beside the path, then replaces the path with it,
// so a crash never leaves a half-written file. Logs "'{}' saved" or
// "could not save to '{}'"; never throws. On failure, a non-null failure
// receives the reason (the error's message).
bool gf_saveXmlDocument(const pugi::xml_document& document, const std::filesystem::path& path,
                        std::string* failure = nullptr);

// The document's bytes as gf_saveXmlDocument writes them.
std::string gf_xmlDocumentBytes(const pugi::xml_document& document);
// Saves bytes made by gf_xmlDocumentBytes the same way (crash-safe, logged,
// never throws).
bool gf_saveXmlBytes(std::string_view bytes, const std::filesystem::path& path, std::string* failure = nullptr);

// Walks the children named element of the node's first child named section
// and adds the trimmed comma-separated fields of their attribute to the set
// (empty fields too). When the set is still empty afterwards - section or
// elements missing, or every list empty - throws UserErrorException 61.
void gf_readXmlStringSet(const pugi::xml_node& node, std::string_view section, std::set<std::string>& strings,
                         std::string_view element, std::string_view attribute);

// The value of the node's first attribute of that name; empty when it has
// none (also for an empty node).
std::string gf_xmlAttributeValue(const pugi::xml_node& node, const char* name);

}  // namespace vorn
