#include "traffic/park_stands.h"

#include "core/time_text.h"
#include "traffic/live_aircraft.h"

namespace vorn {
namespace {

// The nearest stand to a position counts within this distance (55 m).
constexpr double kNearestStandNm = 0.029697624190064796;
constexpr uint32_t kHalfHoursPerDay = 48;

class NoParkAirport final : public StandService {
public:
    std::vector<ParkStand>* stands() override { return nullptr; }
};

NoParkAirport gNoParkAirport;
StandService* gService = &gNoParkAirport;

}  // namespace

std::atomic<uint32_t> standLearnedUpdates{0};
std::atomic<uint32_t> standLearnedChanges{0};

void gf_setStandService(StandService* service) { gService = service ? service : &gNoParkAirport; }

std::vector<ParkStand>* gf_parkStands() { return gService->stands(); }

ParkStand* gf_standById(uint32_t id) {
    auto* stands = gf_parkStands();
    if (!stands || id == 0) return nullptr;
    for (ParkStand& s : *stands)
        if (s.id == id) return &s;
    return nullptr;
}

// --- spawning, static parking and stand bookkeeping ---

bool StandService::recordStandOption(ParkStand& stand, const LiveAc&, const std::string& key,
                                     int64_t weekdayAndHalfHour) {
    const int32_t halfHour = gf_halfHourOf(weekdayAndHalfHour);
    if (halfHour < 0 || static_cast<uint32_t>(halfHour) >= kHalfHoursPerDay) return false;
    StandOption option;
    option.key = key;
    option.slots = uint64_t{1} << halfHour;
    option.optionId = static_cast<uint32_t>(stand.options.size() + 1);
    option.weekday = static_cast<uint32_t>(gf_weekdayOf(weekdayAndHalfHour));
    option.kind = kSoftOption;
    stand.options.push_back(std::move(option));
    return true;
}

bool StandService::learnStandOption(ParkStand&, const LiveAc&, int64_t) { return false; }

void StandService::searchCoupledCallsign(LiveAc&) {}

StandService& gf_standService() { return *gService; }

std::vector<StaticCandidate>* gf_staticCandidates() { return gService->staticCandidates(); }

ParkStand* StandService::findStandNear(const LatLon& position, const LiveAc&, double searchNm, bool) {
    auto* all = stands();
    if (!all) return nullptr;
    ParkStand* best = nullptr;
    double bestNm = searchNm;
    for (ParkStand& s : *all) {
        if (s.occupied) continue;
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

ParkStand* gf_standByName(const std::string& name) {
    auto* stands = gf_parkStands();
    if (!stands || name.empty()) return nullptr;
    for (ParkStand& s : *stands)
        if (s.name == name) return &s;
    return nullptr;
}

std::string gf_nearestStandName(const LatLon& position) { return gService->nearestStand(position); }

}  // namespace vorn
