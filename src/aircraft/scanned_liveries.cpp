#include "aircraft/scanned_liveries.h"

#include <array>
#include <string>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "core/log.h"
#include "core/paths.h"
#include "core/user_error.h"
#include "core/user_errors.h"
#include "core/xml_document.h"
#include "core/xml_meta.h"

namespace vorn {

std::vector<LiveryData> scannedLiveries;

namespace {

constexpr const char* kLiveriesElement = "liveries";
constexpr const char* kLiveryElement = "liv";
constexpr const char* kAirlineAttribute = "airl";
constexpr const char* kTypeAttribute = "type";
constexpr const char* kCargoAttribute = "cargo";
constexpr const char* kTitleAttribute = "title";
constexpr const char* kAtcIdAttribute = "atcid";

// The attribute's value; an absent one throws 999.
std::string lf_requiredAttribute(const pugi::xml_node& livery, const char* name) {
    const pugi::xml_attribute attribute = livery.attribute(name);
    if (!attribute)
        throw UserErrorException(kUserErrorScannedLiveriesAttribute,
                                 fmt::format("Missing required attribute '{}' in <{}>", name, livery.name()));
    return attribute.value();
}

}  // namespace

void gf_writeScannedLiveries() {
    if (scannedLiveries.empty()) return;
    gf_setSimFamily(kMetaP3dKey);
    pugi::xml_document document;
    gf_appendMeta(document);
    pugi::xml_node liveries = document.append_child(kLiveriesElement);
    for (const LiveryData& livery : scannedLiveries) {
        pugi::xml_node liv = liveries.append_child(kLiveryElement);
        liv.append_attribute(kAirlineAttribute).set_value(livery.airl.c_str());
        liv.append_attribute(kTypeAttribute).set_value(livery.type.c_str());
        if (livery.cargo) liv.append_attribute(kCargoAttribute).set_value("true");
        liv.append_attribute(kTitleAttribute).set_value(livery.title.c_str());
        if (!livery.atcid.empty()) liv.append_attribute(kAtcIdAttribute).set_value(livery.atcid.c_str());
    }
    const std::string pathText = gf_pathToUtf8(liveriesScannedPath);
    std::string failure;
    if (!gf_saveXmlDocument(document, liveriesScannedPath, &failure))
        throw UserErrorException(kUserErrorScannedLiveriesNotSaved,
                                 fmt::format("Scanned liveries not saved to {}: {}", pathText, failure));
    gf_log("{} liveries in {}", scannedLiveries.size(), pathText);
}

void gf_readScannedLiveries() {
    scannedLiveries.clear();
    const std::string pathText = gf_pathToUtf8(liveriesScannedPath);
    pugi::xml_document document;
    if (!document.load_file(liveriesScannedPath.c_str()))
        throw UserErrorException(kUserErrorScannedLiveriesNotLoaded, fmt::format("File {} not found", pathText));

    for (MetaEntry* entry : std::array{&metaAuthor, &metaDate, &metaVersion})
        if (!gf_readMetaInfo(document, *entry)) break;

    const pugi::xml_node liveries = document.child(kLiveriesElement);
    if (!liveries)
        throw UserErrorException(kUserErrorScannedLiveriesNoSection,
                                 fmt::format("{} does not contain a <{}> section", pathText, kLiveriesElement));

    for (const pugi::xml_node liv : liveries.children(kLiveryElement)) {
        LiveryData livery;
        livery.airl = lf_requiredAttribute(liv, kAirlineAttribute);
        livery.type = lf_requiredAttribute(liv, kTypeAttribute);
        livery.title = lf_requiredAttribute(liv, kTitleAttribute);
        livery.atcid = liv.attribute(kAtcIdAttribute).value();
        livery.cargo = liv.attribute(kCargoAttribute).as_bool();
        scannedLiveries.push_back(std::move(livery));
    }
    if (scannedLiveries.empty())
        throw UserErrorException(kUserErrorScannedLiveriesEmpty, pathText + " does not contain liveries");

    gf_sortLiveries(scannedLiveries);
    gf_log("{} liveries read from {}", scannedLiveries.size(), pathText);
}

}  // namespace vorn
