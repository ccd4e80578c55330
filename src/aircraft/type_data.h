#pragma once
// What the aircraft database tells of a type code: its size category and
// half wing span.
#include <cstdint>
#include <string_view>

namespace vorn {

enum class SizeCategory : uint32_t { Light = 0, Buzjets = 1, Large = 2, Heavy = 3, HighPerf = 4, Rotorcraft = 5 };

// The size category of an ICAO type code; Light for an unknown type.
SizeCategory gf_getTypeCategory(std::string_view type);
// Half the wing span of a type in nautical miles (may be 0.0).
double gf_getWingspan(std::string_view type);
// The largest half wing span of the database, nautical miles.
double gf_largestHalfWingspan();
// Whether the database knows the type.
bool gf_isKnownType(std::string_view type);

// Where the answers above come from. Until the database is read it knows no
// type; tests put a source of their own in place (before any thread asks).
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
