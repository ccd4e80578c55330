/*
 * Keeps the current StandService behind a global pointer. The pointer starts at, and falls back
 * to, a built-in service whose stands() is nullptr, so every lookup reports no park airport until
 * an owner registers. The free functions forward to that service or scan the vector it returns.
 * The base StandService gives plain linear searches and records or learns stand options through
 * the option code, bumping each stand's optionsVersion. The learned-update counts are atomics
 * shared with the GUI panel.
 */
#include "airports/park_stands.h"

#include "airports/nearest_stand.h"
#include "airports/stand_options.h"
#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"

namespace vorn {
namespace {

constexpr size_t kReservedNeighbours = 8;

class NoParkAirport final : public StandService {
public:
    std::vector<ParkStand>* stands() override { return nullptr; }
};

NoParkAirport gNoParkAirport;
StandService* gService = &gNoParkAirport;

}  // namespace

std::atomic<uint32_t> standLearnedUpdates{0};
std::atomic<uint32_t> standLearnedChanges{0};

void gf_countStandUpdate() {
    // exchange returns the previous panel value, so the statistics area is repainted only when the
    // shown count changes.
    const auto updates = static_cast<int>(++standLearnedUpdates);
    if (mainWindow.updatesCount.exchange(updates) != updates) gf_invalidateArea(WindowArea::Statistics);
}

ParkStand gf_parkPosition(std::string name, std::vector<StandOption> options, const LatLon& position,
                          double headingRad, double radiusMetres, int32_t cargo, int32_t ramp, int32_t heli) {
    ParkStand stand;
    stand.name = std::move(name);
    stand.options = std::move(options);
    stand.position = position;
    stand.headingRad = headingRad;
    // Park files give the radius in metres; 20 m becomes about 0.0108 NM, at 1852 m per NM.
    stand.radiusNm = radiusMetres * kNauticalMilesPerMeter;
    // Only a 0 sets the flag; any other value, including 1, leaves it clear.
    stand.cargo = cargo == 0;
    stand.ramp = ramp == 0;
    stand.heli = heli == 0;
    stand.adjacent.reserve(kReservedNeighbours);
    return stand;
}

void gf_setStandService(StandService* service) { gService = service ? service : &gNoParkAirport; }

std::vector<ParkStand>* gf_parkStands() { return gService->stands(); }

ParkStand* gf_standById(uint32_t id) {
    auto* stands = gf_parkStands();
    // Ids start at 1, so 0 never matches a stand.
    if (!stands || id == 0) return nullptr;
    for (ParkStand& s : *stands)
        if (s.id == id) return &s;
    return nullptr;
}

// --- spawning, static parking and stand bookkeeping ---

std::optional<uint32_t> StandService::recordStandOption(ParkStand& stand, const AircraftData& aircraft,
                                                       const std::string& key, int64_t weekdayAndHalfHour,
                                                       uint32_t kind) {
    const auto id = gf_recordStandOption(stand.options, aircraft, kind, weekdayAndHalfHour, aircraft.callsign, key);
    // optionsVersion moves only when an option was added, so what the stand searches keep of the
    // options stays valid otherwise.
    if (id) gf_standOptionsChanged(stand);
    return id;
}

bool StandService::learnStandOption(ParkStand& stand, const AircraftData& aircraft, const std::string& key,
                                    int64_t weekdayAndHalfHour, StandStay& stay, uint32_t kind) {
    const bool learned =
        lf_learnStandOption(weekdayAndHalfHour, stand.options, stay.optionId, stay, aircraft, key, kind);
    // The version is bumped whether or not the learning step succeeded.
    gf_standOptionsChanged(stand);
    return learned;
}

void StandService::searchCoupledCallsign(AircraftData&) {}

StandService& gf_standService() { return *gService; }

std::vector<StaticCandidate>* gf_staticCandidates() { return gService->staticCandidates(); }

ParkStand* StandService::findStandNear(const LatLon& position, const AircraftData&, double searchNm, bool) {
    auto* all = stands();
    if (!all) return nullptr;
    ParkStand* best = nullptr;
    double bestNm = searchNm;
    for (ParkStand& s : *all) {
        // Occupied stands are skipped. In this default, the aircraft and the wide flag play no
        // part.
        if (s.occupied) continue;
        const double d = gf_distanceNm(position, s.position);
        // With <=, a stand exactly at searchNm still counts, and a later stand at the same
        // distance replaces an earlier one.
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
    // Unlike findStandNear, occupied stands count here, and the limit is kNearestStandNm.
    for (const ParkStand& s : *all) {
        const double d = gf_distanceNm(position, s.position);
        if (d <= bestNm) {
            bestNm = d;
            best = &s;
        }
    }
    return best ? best->name : std::string();
}

ParkStand* gf_findStandNear(const LatLon& position, const AircraftData& aircraft, double searchNm, bool wide) {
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
