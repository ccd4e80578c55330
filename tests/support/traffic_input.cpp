#include "support/traffic_input.h"

#include <algorithm>
#include <mutex>

#include "core/settings.h"
#include "core/text_split.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_traffic.h"
#include "traffic/loop_state.h"
#include "traffic/park_airport_state.h"
#include "traffic/realtraffic_detection.h"
#include "traffic/udp_readers.h"

namespace vorn::test {

std::string datagramWith(const std::map<int, std::string>& changes, std::string_view base) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = base.find(',', start);
        fields.emplace_back(base.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    for (const auto& [index, text] : changes) fields.at(static_cast<size_t>(index)) = text;
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + fields[i];
    return out;
}

TrafficInputScope::TrafficInputScope(LatLon reference) {
    {
        std::lock_guard lock(loopMutex);
        loopRunning = true;
        incomingTraffic.clear();
    }
    trafficReferencePosition = reference;
    rangeNm.store(200.0);
    realTrafficDetected.store(true);
    gf_setTrafficParkAirport(std::nullopt);
    trafficReader.referenceElevation = std::nullopt;
}

TrafficInputScope::~TrafficInputScope() {
    {
        std::lock_guard lock(loopMutex);
        loopRunning = false;
        incomingTraffic.clear();
    }
    gf_setTrafficParkAirport(std::nullopt);
    trafficReader.referenceElevation = std::nullopt;
}

FakeTypeData::FakeTypeData(std::map<std::string, std::pair<SizeCategory, double>, std::less<>> types)
    : types_(std::move(types)) {
    gf_setTypeDataSource(this);
}
FakeTypeData::~FakeTypeData() { gf_setTypeDataSource(nullptr); }

SizeCategory FakeTypeData::category(std::string_view type) const {
    const auto it = types_.find(type);
    return it == types_.end() ? SizeCategory::Light : it->second.first;
}
double FakeTypeData::halfWingspan(std::string_view type) const {
    const auto it = types_.find(type);
    return it == types_.end() ? 0.0 : it->second.second;
}
double FakeTypeData::largestHalfWingspan() const {
    double largest = 0.0;
    for (const auto& [type, entry] : types_) largest = std::max(largest, entry.second);
    return largest;
}
bool FakeTypeData::isKnown(std::string_view type) const { return types_.find(type) != types_.end(); }

}  // namespace vorn::test
