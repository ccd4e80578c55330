#include "aircraft/type_data.h"

#include <atomic>

namespace vorn {
namespace {

// Until the database is read it knows no type: every type is Light, and no
// span is known.
class NoDatabase final : public TypeDataSource {
public:
    SizeCategory category(std::string_view) const override { return SizeCategory::Light; }
    double halfWingspan(std::string_view) const override { return 0.0; }
    double largestHalfWingspan() const override { return 0.0; }
    bool isKnown(std::string_view) const override { return false; }
};

const NoDatabase kNoDatabase;
std::atomic<const TypeDataSource*> gSource{&kNoDatabase};

}  // namespace

SizeCategory gf_getTypeCategory(std::string_view type) { return gSource.load()->category(type); }
double gf_getWingspan(std::string_view type) { return gSource.load()->halfWingspan(type); }
double gf_largestHalfWingspan() { return gSource.load()->largestHalfWingspan(); }
bool gf_isKnownType(std::string_view type) { return gSource.load()->isKnown(type); }

void gf_setTypeDataSource(const TypeDataSource* source) { gSource.store(source ? source : &kNoDatabase); }

}  // namespace vorn
