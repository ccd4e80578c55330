#pragma once
// Test side of the traffic input: a real-format traffic datagram to vary, a
// scope in which the Traffic Reader queues (main loop running, reference
// position and range set, no park airport), and answers for the aircraft
// database.
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "aircraft/type_data.h"
#include "core/geometry.h"

namespace vorn::test {

// A recorded 42-field RealTraffic datagram (an airborne B739 near KMSP).
inline constexpr std::string_view kRealDatagram =
    "RTTFC,11298587,44.658371,-93.215463,10025,-1600,0,353.7,292.8,DAL1812,B739,N899DN,null,MSP,1738717307.819,"
    "X2,DL1812,adsb_icao,9950,-1,-1,-1,-1,-1,-1,-1,-1,none,A3,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
inline constexpr LatLon kRealDatagramPosition{44.658371, -93.215463};

// The real datagram with some fields replaced (field number, text).
std::string datagramWith(const std::map<int, std::string>& changes, std::string_view base = kRealDatagram);

// While it lives: the main loop runs, incomingTraffic starts empty, the
// reference position is `reference` with a range of 200 NM, RealTraffic counts
// as detected (no repeat suppression) and no park airport is set.
class TrafficInputScope {
public:
    explicit TrafficInputScope(LatLon reference = kRealDatagramPosition);
    ~TrafficInputScope();
    TrafficInputScope(const TrafficInputScope&) = delete;
    TrafficInputScope& operator=(const TrafficInputScope&) = delete;
};

// The aircraft database as a test wants it: known types with their category
// and half span (nautical miles); unknown types are Light with no span.
class FakeTypeData final : public TypeDataSource {
public:
    explicit FakeTypeData(std::map<std::string, std::pair<SizeCategory, double>, std::less<>> types);
    ~FakeTypeData() override;
    SizeCategory category(std::string_view type) const override;
    double halfWingspan(std::string_view type) const override;
    double largestHalfWingspan() const override;
    bool isKnown(std::string_view type) const override;

private:
    std::map<std::string, std::pair<SizeCategory, double>, std::less<>> types_;
};

}  // namespace vorn::test
