#include "aircraft/type_data.h"

#include "aircraft/aircraft_database.h"

namespace vorn {

SizeCategory gf_getTypeCategory(std::string_view type) {
    // A set may hold an empty code (an empty field of a list): it is no type.
    if (type.empty()) return SizeCategory::Light;
    if (dbaseLargeTypes.contains(type)) return SizeCategory::Large;
    if (dbaseHeavyTypes.contains(type)) return SizeCategory::Heavy;
    if (dbaseBuzjetTypes.contains(type)) return SizeCategory::Buzjets;
    if (dbaseRotorcraftTypes.contains(type)) return SizeCategory::Rotorcraft;
    if (dbaseHighPerfTypes.contains(type)) return SizeCategory::HighPerf;
    return SizeCategory::Light;
}

bool gf_isKnownType(std::string_view type) { return !type.empty() && dbaseKnownTypes.contains(type); }

bool gf_isKnownAirline(std::string_view airline) { return !airline.empty() && dbaseAirlines.contains(airline); }

double gf_getWingspan(std::string_view type) {
    if (const auto entry = wingspanHalfNm.find(type); entry != wingspanHalfNm.end()) return entry->second;
    return categoryHalfWingspanNm[static_cast<std::size_t>(gf_getTypeCategory(type))];
}

double gf_largestHalfWingspan() { return maxHalfWingspanNm; }

}  // namespace vorn
