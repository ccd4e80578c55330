#include "traffic/park_stands.h"

#include "traffic/live_aircraft.h"

namespace vorn {
namespace {

// gf_nearestStand looks this far around a position.
constexpr double kNearestStandNm = 0.029697624190064796;  // 55 m

class NoParkAirport final : public StandService {
public:
    std::vector<ParkStand>* stands() override { return nullptr; }
};

NoParkAirport gNoParkAirport;
StandService* gService = &gNoParkAirport;

}  // namespace

void gf_setStandService(StandService* service) { gService = service ? service : &gNoParkAirport; }

StandService& gf_standService() { return *gService; }

std::vector<ParkStand>* gf_parkStands() { return gService->stands(); }

ParkStand* gf_standById(uint32_t id) {
    auto* stands = gf_parkStands();
    if (!stands || id == 0) return nullptr;
    for (ParkStand& s : *stands)
        if (s.id == id) return &s;
    return nullptr;
}

ParkStand* StandService::findStandNear(const LatLon& position, const LiveAc& aircraft, double searchNm, bool) {
    auto* all = stands();
    if (!all) return nullptr;
    ParkStand* best = nullptr;
    double bestNm = searchNm;
    for (ParkStand& s : *all) {
        if (s.occupied) continue;
        if (s.radiusNm > 0 && aircraft.halfWingspan > s.radiusNm) continue;
        const double d = gf_distanceNm(position, s.position);
        if (d <= bestNm) {
            bestNm = d;
            best = &s;
        }
    }
    return best;
}

std::string StandService::nearestStand(const LatLon& position) {
    auto* all = stands();
    if (!all) return {};
    const ParkStand* best = nullptr;
    double bestNm = kNearestStandNm;
    for (const ParkStand& s : *all) {
        const double d = gf_distanceNm(position, s.position);
        if (d <= bestNm) {
            bestNm = d;
            best = &s;
        }
    }
    return best ? best->name : std::string();
}

ParkStand* gf_findStandNear(const LatLon& position, const LiveAc& aircraft, double searchNm, bool wide) {
    return gService->findStandNear(position, aircraft, searchNm, wide);
}

std::string gf_nearestStand(const LatLon& position) { return gService->nearestStand(position); }

}  // namespace vorn
