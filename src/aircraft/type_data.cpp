#include "aircraft/type_data.h"

#include <atomic>

#include "aircraft/aircraft_database.h"

namespace vorn {
namespace {

// The database's tables; until gf_readDbase has filled them they know no
// type: every type is Light, and no span is known.
class DatabaseTypeData final : public TypeDataSource {
public:
    SizeCategory category(std::string_view type) const override {
        // A set may hold an empty code (an empty field of a list): it is no type.
        if (type.empty()) return SizeCategory::Light;
        if (dbaseLargeTypes.contains(type)) return SizeCategory::Large;
        if (dbaseHeavyTypes.contains(type)) return SizeCategory::Heavy;
        if (dbaseBuzjetTypes.contains(type)) return SizeCategory::Buzjets;
        if (dbaseRotorcraftTypes.contains(type)) return SizeCategory::Rotorcraft;
        if (dbaseHighPerfTypes.contains(type)) return SizeCategory::HighPerf;
        return SizeCategory::Light;
    }
    double halfWingspan(std::string_view type) const override {
        if (const auto entry = wingspanHalfNm.find(type); entry != wingspanHalfNm.end()) return entry->second;
        return categoryHalfWingspanNm[static_cast<std::size_t>(category(type))];
    }
    double largestHalfWingspan() const override { return maxHalfWingspanNm; }
    bool isKnown(std::string_view type) const override { return !type.empty() && dbaseKnownTypes.contains(type); }
};

const DatabaseTypeData kDatabase;
std::atomic<const TypeDataSource*> gSource{&kDatabase};

}  // namespace

SizeCategory gf_getTypeCategory(std::string_view type) { return gSource.load()->category(type); }
double gf_getWingspan(std::string_view type) { return gSource.load()->halfWingspan(type); }
double gf_largestHalfWingspan() { return gSource.load()->largestHalfWingspan(); }
bool gf_isKnownType(std::string_view type) { return gSource.load()->isKnown(type); }

bool gf_isKnownAirline(std::string_view airline) { return !airline.empty() && dbaseAirlines.contains(airline); }

void gf_setTypeDataSource(const TypeDataSource* source) { gSource.store(source ? source : &kDatabase); }

}  // namespace vorn
