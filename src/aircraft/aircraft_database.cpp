#include "aircraft/aircraft_database.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "aircraft/size_category_name.h"
#include "aircraft/type_data.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/remove_file.h"
#include "core/stream_decrypt.h"
#include "core/text_split.h"
#include "core/user_error.h"
#include "core/user_errors.h"
#include "core/xml_document.h"

namespace vorn {

namespace fs = std::filesystem;

CodeSet dbaseKnownTypes;
CodeSet dbaseHighPerfTypes;
CodeSet dbaseHeavyTypes;
CodeSet dbaseLargeTypes;
CodeSet dbaseBuzjetTypes;
CodeSet dbaseRotorcraftTypes;
CodeSet dbaseCargoTypes;
CodeSet dbaseAirlines;
CodeSet dbaseCargoOperators;
std::vector<std::vector<std::string>> similarTypeGroups;
std::vector<std::vector<std::string>> publisherNames;
std::map<std::string, double, std::less<>> wingspanHalfNm;
double maxHalfWingspanNm = 0.0;
std::array<double, kSizeCategoryCount> categoryHalfWingspanNm{};
TextHashMap<std::string> typeFixes;
CodeSet simAddonAirports;
std::vector<ThirdPartyRecord> thirdPartyAirports;
TextHashMap<RegcodeRecord> dbaseRegcodes;
std::vector<std::string_view> dbaseShortRegcodes;
std::unordered_set<std::string_view, Fnv1aHash, std::equal_to<>> dbaseShortRegcodeSet;

namespace {

constexpr std::size_t kSimilarGroupsReserve = 64;
constexpr std::size_t kPublisherGroupsReserve = 640;
constexpr std::size_t kThirdPartyReserve = 200;
// Registrations shorter than this are the ones searched for in livery titles.
constexpr std::size_t kShortRegcodeLength = 6;

// Removes the plain database file when it goes out of scope.
class PlainFileRemover {
public:
    explicit PlainFileRemover(fs::path path) : path_(std::move(path)) {}
    ~PlainFileRemover() { gf_removeFile(path_); }
    PlainFileRemover(const PlainFileRemover&) = delete;
    PlainFileRemover& operator=(const PlainFileRemover&) = delete;

private:
    fs::path path_;
};

// The children named `element` of the document's first top-level `section`.
pugi::xml_object_range<pugi::xml_named_node_iterator> lf_sectionElements(const pugi::xml_document& document,
                                                                          const char* section, const char* element) {
    return document.child(section).children(element);
}

void lf_clearTables() {
    for (CodeSet* set : {&dbaseKnownTypes, &dbaseHighPerfTypes, &dbaseHeavyTypes, &dbaseLargeTypes, &dbaseBuzjetTypes,
                         &dbaseRotorcraftTypes, &dbaseCargoTypes, &dbaseAirlines, &dbaseCargoOperators,
                         &simAddonAirports})
        set->clear();
    similarTypeGroups.clear();
    publisherNames.clear();
    wingspanHalfNm.clear();
    maxHalfWingspanNm = 0.0;
    categoryHalfWingspanNm.fill(0.0);
    typeFixes.clear();
    thirdPartyAirports.clear();
    dbaseShortRegcodes.clear();
    dbaseShortRegcodeSet.clear();
    dbaseRegcodes.clear();
}

// Reads a required section into a new set and moves it into the target.
void lf_readRequiredSet(const pugi::xml_document& document, std::string_view section, CodeSet& target,
                        std::string_view element, std::string_view attribute) {
    std::set<std::string> codes;
    gf_readXmlStringSet(document, section, codes, element, attribute);
    target.clear();
    target.merge(codes);
}

void lf_readDbaseTypeSet(const pugi::xml_document& document, std::string_view section, CodeSet& target,
                         std::string_view element) {
    lf_readRequiredSet(document, section, target, element, "types");
}

void lf_readDbaseCodeSet(const pugi::xml_document& document, std::string_view section, CodeSet& target) {
    lf_readRequiredSet(document, section, target, "ICAO", "codes");
}

void lf_readSimilarTypes(const pugi::xml_document& document) {
    similarTypeGroups.reserve(kSimilarGroupsReserve);
    for (const pugi::xml_node similar : lf_sectionElements(document, "similar_types", "similar")) {
        std::vector<std::string> group = gf_splitTrim(gf_xmlAttributeValue(similar, "types"), ',');
        std::sort(group.begin(), group.end());
        similarTypeGroups.push_back(std::move(group));
    }
    similarTypeGroups.shrink_to_fit();
}

void lf_readPublishers(const pugi::xml_document& document) {
    publisherNames.reserve(kPublisherGroupsReserve);
    std::set<std::string> texts;
    for (const pugi::xml_node pub : lf_sectionElements(document, "publishers", "pub"))
        texts.insert(gf_xmlAttributeValue(pub, "names"));
    for (const std::string& text : texts) {
        std::vector<std::string> names = gf_splitTrim(text, ',');
        names.shrink_to_fit();
        publisherNames.push_back(std::move(names));
    }
    publisherNames.shrink_to_fit();
    gf_logLine(fmt::format("   {} publishers", publisherNames.size()));
}

// Meters as a decimal number; a missing, unreadable or infinite value is 0.
double lf_meters(const pugi::xml_node wingspan) {
    const double meters = wingspan.attribute("meters").as_double(0.0);
    return std::isfinite(meters) ? meters : 0.0;
}

void lf_computeCategoryAverages() {
    std::array<double, kSizeCategoryCount> sums{};
    std::array<int, kSizeCategoryCount> counts{};
    double sum = 0.0;
    for (const auto& [type, half] : wingspanHalfNm) {
        const auto category = static_cast<std::size_t>(gf_getTypeCategory(type));
        sums[category] += half;
        ++counts[category];
        sum += half;
    }
    // A category without any entry takes the mean of all entries, never a
    // division by zero: its aircraft still need a size to fit a stand.
    const double mean = wingspanHalfNm.empty() ? 0.0 : sum / static_cast<double>(wingspanHalfNm.size());
    for (std::size_t category = 0; category < kSizeCategoryCount; ++category) {
        if (counts[category] > 0) {
            categoryHalfWingspanNm[category] = sums[category] / counts[category];
        } else {
            categoryHalfWingspanNm[category] = mean;
            gf_logMarked(fmt::format("no wingspan of size category {}, the mean of all wingspans is used: {} nm",
                                     gf_sizeCategoryName(static_cast<int>(category)), mean));
        }
    }
}

void lf_readWingspans(const pugi::xml_document& document) {
    for (const pugi::xml_node wingspan : lf_sectionElements(document, "wingspans", "wingspan")) {
        const std::string type = gf_xmlAttributeValue(wingspan, "type");
        if (type.empty() || !dbaseKnownTypes.contains(type)) {
            gf_logMarked(fmt::format("wingspan model {} is not valid, skipped", type));
            continue;
        }
        const double half = lf_meters(wingspan) * 0.5 / kMetersPerNauticalMile;
        wingspanHalfNm.try_emplace(type, half);
        maxHalfWingspanNm = std::max(maxHalfWingspanNm, half);
    }
    lf_computeCategoryAverages();
}

void lf_readFixes(const pugi::xml_document& document) {
    for (const pugi::xml_node fix : lf_sectionElements(document, "fixes", "fx")) {
        std::string wrong = gf_xmlAttributeValue(fix, "wro");
        std::string correct = gf_xmlAttributeValue(fix, "cor");
        if (correct.empty() || !dbaseKnownTypes.contains(correct)) {
            gf_logMarked(fmt::format("wrong fix {} -> {}, the latter is not valid", wrong, correct));
            continue;
        }
        if (!typeFixes.try_emplace(wrong, std::move(correct)).second)
            gf_logMarked(fmt::format("wrong part of fix: '{}', already exists, skipped", wrong));
    }
}

void lf_readDbaseThirdParties(const pugi::xml_document& document) {
    thirdPartyAirports.reserve(std::max(thirdPartyAirports.capacity(), kThirdPartyReserve));
    for (const pugi::xml_node party : lf_sectionElements(document, "thirdpartiesP3D", "thirdpartieP3D"))
        thirdPartyAirports.push_back(
            {gf_xmlAttributeValue(party, "pub"), gf_splitTrim(gf_xmlAttributeValue(party, "arpts"), ',')});
}

// True when the first character reads as yes: '1', 't', 'T', 'y' or 'Y'.
bool lf_boolAttribute(const pugi::xml_node node, const char* name) {
    const std::string value = gf_xmlAttributeValue(node, name);
    return !value.empty() && std::string_view("1tTyY").find(value.front()) != std::string_view::npos;
}

void lf_collectShortRegcodes() {
    dbaseShortRegcodes.clear();
    dbaseShortRegcodeSet.clear();
    for (const auto& entry : dbaseRegcodes)
        if (entry.first.size() < kShortRegcodeLength) dbaseShortRegcodes.emplace_back(entry.first);
    dbaseShortRegcodeSet.insert(dbaseShortRegcodes.begin(), dbaseShortRegcodes.end());
    std::sort(dbaseShortRegcodes.begin(), dbaseShortRegcodes.end(), [](std::string_view a, std::string_view b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
}

void lf_readRegcodes(const pugi::xml_document& document) {
    dbaseRegcodes.clear();
    for (const pugi::xml_node db : lf_sectionElements(document, "dbase", "db")) {
        RegcodeRecord record{gf_xmlAttributeValue(db, "airl"), gf_xmlAttributeValue(db, "type"),
                             gf_xmlAttributeValue(db, "opr"), lf_boolAttribute(db, "cargo")};
        std::string reg = gf_xmlAttributeValue(db, "reg");
        // An empty key would stand in every livery title.
        if (reg.empty()) {
            gf_logMarked(fmt::format("regcode is empty, skipped: airl {} type {} opr {}", record.airl, record.type,
                                     record.opr));
            continue;
        }
        const auto [entry, inserted] = dbaseRegcodes.try_emplace(std::move(reg), std::move(record));
        if (!inserted) gf_logMarked(fmt::format("regcode {} already exists", entry->first));
    }
    lf_collectShortRegcodes();
    gf_logLine(fmt::format("{} dbase records read", dbaseRegcodes.size()));
}

void lf_readDbaseDocument(const pugi::xml_document& document) {
    lf_readDbaseTypeSet(document, "aircrafts", dbaseKnownTypes, "aircraft");
    lf_readDbaseTypeSet(document, "high_performance", dbaseHighPerfTypes, "hpf");
    lf_readDbaseTypeSet(document, "heavy", dbaseHeavyTypes, "hvy");
    lf_readDbaseTypeSet(document, "large", dbaseLargeTypes, "lar");
    lf_readDbaseTypeSet(document, "buzjet", dbaseBuzjetTypes, "bzj");
    lf_readDbaseTypeSet(document, "rotorcraft", dbaseRotorcraftTypes, "rot");
    lf_readDbaseTypeSet(document, "cargo_types", dbaseCargoTypes, "cargo_type");
    lf_readSimilarTypes(document);
    lf_readDbaseCodeSet(document, "ICAO_airlines", dbaseAirlines);
    lf_readDbaseCodeSet(document, "cargo_operators", dbaseCargoOperators);
    lf_readPublishers(document);
    lf_readWingspans(document);
    lf_readFixes(document);
    lf_readRequiredSet(document, "simaddonsP3D", simAddonAirports, "simaddonP3D", "arpts");
    lf_readDbaseThirdParties(document);
    lf_readRegcodes(document);
}

}  // namespace

bool gf_readDbase() {
    lf_clearTables();
    std::error_code error;
    if (!fs::exists(dbaseEncPath, error))
        throw std::runtime_error(fmt::format("{} not available", gf_pathToUtf8(dbaseEncPath)));
    if (!gf_streamDecrypt(dbaseEncPath, dbaseXmlPath))
        throw std::runtime_error(fmt::format("{} stream decrypt failed", gf_pathToUtf8(dbaseEncPath)));
    // The plain text of the database never outlives the reading, whatever ends it.
    const PlainFileRemover remover(dbaseXmlPath);
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_file(dbaseXmlPath.c_str());
    if (!result)
        throw UserErrorException(kUserErrorDatabaseUnreadable, fmt::format("'{}' not read because of {}",
                                                                 gf_pathToUtf8(dbaseXmlPath), result.description()));
    lf_readDbaseDocument(document);
    return true;
}

}  // namespace vorn
