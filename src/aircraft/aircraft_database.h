#pragma once
// The aircraft and airline database: types, size categories, alike types,
// wingspans, airlines, type-code fixes, add-on airports and the records of
// real aircraft by registration, decrypted from input\dbase.enc. Every table
// is filled by gf_readDbase alone and read-only afterwards, so the lookups
// (type_data.h, dbase_regcodes.h) take no lock.
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/text_hash.h"

namespace vorn {

// The database's record of one real aircraft, found by its registration.
struct RegcodeRecord {
    std::string airl;  // ICAO airline code
    std::string type;  // aircraft type code
    std::string opr;   // operator
    bool cargo = false;

    bool operator==(const RegcodeRecord&) const = default;
};

// The airports of one outside publisher.
struct ThirdPartyRecord {
    std::string publisher;
    std::vector<std::string> airports;
};

// Ordered sets compare byte by byte; lookups by view build no string.
using CodeSet = std::set<std::string, std::less<>>;

extern CodeSet dbaseKnownTypes;
extern CodeSet dbaseHighPerfTypes;
extern CodeSet dbaseHeavyTypes;
extern CodeSet dbaseLargeTypes;
extern CodeSet dbaseBuzjetTypes;
extern CodeSet dbaseRotorcraftTypes;
extern CodeSet dbaseCargoTypes;
extern CodeSet dbaseAirlines;
extern CodeSet dbaseCargoOperators;
// Groups of alike types, each sorted ascending.
extern std::vector<std::vector<std::string>> similarTypeGroups;
// The names of each publisher, one group per distinct names text.
extern std::vector<std::vector<std::string>> publisherNames;
// Half wingspans in nautical miles by type code.
extern std::map<std::string, double, std::less<>> wingspanHalfNm;
// The largest half wingspan read (nautical miles), 0 before reading.
extern double maxHalfWingspanNm;
// The average half wingspan of each size category, indexed 0 Light .. 5 Rotorcraft.
inline constexpr std::size_t kSizeCategoryCount = 6;
extern std::array<double, kSizeCategoryCount> categoryHalfWingspanNm;
// Wrong type code -> correct type code.
extern TextHashMap<std::string> typeFixes;
extern CodeSet simAddonAirports;
extern std::vector<ThirdPartyRecord> thirdPartyAirports;
// Registration (or registration prefix) -> record.
extern TextHashMap<RegcodeRecord> dbaseRegcodes;
// The keys of dbaseRegcodes shorter than 6 characters, longest first and then
// in byte order: the keys a livery title is searched for; and the same keys
// as a set, to look up the parts of a title.
extern std::vector<std::string_view> dbaseShortRegcodes;
extern std::unordered_set<std::string_view, Fnv1aHash, std::equal_to<>> dbaseShortRegcodeSet;

// Decrypts input\dbase.enc to input\dbase.xml, fills every table from it and
// removes the plain file again, on every way out. Returns true; throws
// std::runtime_error "{} not available" (no encrypted file) or "{} stream
// decrypt failed", UserErrorException 60 (unreadable XML) or 61 (an empty
// required section). The start-up calls it once per process.
bool gf_readDbase();

}  // namespace vorn
