#pragma once
// The meta block at the top of the XML files the program writes for itself
// (airport park files, LiveriesScanned.xml): which program, version and
// simulator wrote the file, and when. Readers take author, date and version
// back to decide what to do with an older file.
//
//   <meta>
//     <info name="author" value="Corvane_P3D" />
//     <info name="version" value="11.0.2" />
//     <info name="date" value="Dec 08, 2026" />
//     <info name="copyright" value="..." />
//     <info name="P3D" value="v5/v6" />
//   </meta>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace vorn {

inline constexpr std::string_view kMetaAuthorKey = "author";
inline constexpr std::string_view kMetaVersionKey = "version";
inline constexpr std::string_view kMetaDateKey = "date";
inline constexpr std::string_view kMetaCopyrightKey = "copyright";
inline constexpr std::string_view kMetaMsfsKey = "MSFS";
inline constexpr std::string_view kMetaP3dKey = "P3D";

// One name/value entry of the meta block.
struct MetaEntry {
    std::string key;
    std::string value;
};

// What gf_readMetaInfo last read into them; they belong to the thread that
// reads the program's files. Concurrent readers pass entries of their own.
extern MetaEntry metaAuthor;
extern MetaEntry metaVersion;
extern MetaEntry metaDate;

// The simulator family named in the meta block: "MSFS" at start; the scans
// set "P3D" before they write a file. Safe from any thread.
void gf_setSimFamily(std::string_view family);
std::string gf_simFamily();

// Appends the meta block as the last child of a document or element node;
// false (nothing appended) for any other node.
bool gf_appendMeta(pugi::xml_node node);

// Reads the value of "/meta/info[@name='<key>']" into the entry. When the
// file has no such entry the value becomes empty and the result is false.
// An XPath error is logged and gives false.
bool gf_readMetaInfo(const pugi::xml_document& document, MetaEntry& entry);

}  // namespace vorn
