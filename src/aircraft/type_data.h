#pragma once
// What the aircraft database tells of a type or an airline code: its size
// category, its half wingspan, whether it is known.
#include <cstdint>
#include <string_view>

namespace vorn {

enum class SizeCategory : uint32_t { Light = 0, Buzjets = 1, Large = 2, Heavy = 3, HighPerf = 4, Rotorcraft = 5 };

// The size category of a type code: the first of the sets Large, Heavy,
// Buzjets, Rotorcraft, HighPerf that holds it; Light for an empty type and a
// type in none of them.
SizeCategory gf_getTypeCategory(std::string_view type);
// Whether the database knows the type (never the empty type).
bool gf_isKnownType(std::string_view type);
// Whether the database knows the ICAO airline code (never the empty code).
bool gf_isKnownAirline(std::string_view airline);
// Half the wingspan of a type in nautical miles; for a type without an entry
// the average of its size category.
double gf_getWingspan(std::string_view type);
// The largest half wingspan of the database, nautical miles (0 before reading).
double gf_largestHalfWingspan();

// Where the type answers above come from: the database's tables (which know
// no type until the database is read); tests put a source of their own in
// place (before any thread asks).
class TypeDataSource {
public:
    virtual ~TypeDataSource() = default;
    virtual SizeCategory category(std::string_view type) const = 0;
    virtual double halfWingspan(std::string_view type) const = 0;
    virtual double largestHalfWingspan() const = 0;
    virtual bool isKnown(std::string_view type) const = 0;
};
// nullptr puts the built-in source back.
void gf_setTypeDataSource(const TypeDataSource* source);

}  // namespace vorn
