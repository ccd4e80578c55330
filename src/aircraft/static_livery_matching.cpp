#include "aircraft/static_livery_matching.h"

#include <string>

#include <fmt/format.h>

#include "aircraft/aircraft_data.h"
#include "aircraft/dbase_regcodes.h"
#include "aircraft/livery_matching.h"
#include "aircraft/matching_bookkeeping.h"
#include "core/log.h"
#include "core/settings.h"

namespace vorn {

namespace {

void lf_logStaticLine(const AircraftData& aircraft, std::string_view step) {
    if (LOG.value.load())
        gf_logLine(fmt::format("          {} ={}= {}", gf_liveAcText(aircraft), step, aircraft.liveryTitle));
}

// A found title the simulator refused before ends the search without a livery.
bool lf_acceptStaticTitle(AircraftData& aircraft, int step) {
    if (gf_isUncreatableTitle(aircraft.liveryTitle)) {
        aircraft.liveryTitle.clear();
        return false;
    }
    lf_logStaticLine(aircraft, std::to_string(step));
    return true;
}

bool lf_noStaticMatch(const AircraftData& aircraft, const LiveryStand& stand) {
    if (LOG.value.load())
        gf_logLine(fmt::format("{:8}: {} no livery match ...", stand.name, gf_liveAcLongText(aircraft)));
    return false;
}

// Each alike type of the aircraft's own airline, with the given airline.
bool lf_matchSimilarTypesWith(AircraftData& aircraft, std::string_view airline) {
    for (const std::string& similar : gf_getSimilarTypes({aircraft.airline, aircraft.type}))
        if (lf_matchAirlineModel(aircraft, {airline, similar})) return true;
    return false;
}

}  // namespace

bool gf_matchLiveryStaticAc(AircraftData& aircraft, const LiveryStand& stand) {
    if (!aircraft.liveryTitle.empty()) {
        lf_logStaticLine(aircraft, "s");
        return true;
    }
    const int depth = MATCHING_DEPTH.value.load();
    aircraft.cargo = stand.cargo;
    if (lf_matchByRegistration(aircraft)) return lf_acceptStaticTitle(aircraft, 1);
    if (depth < 2) return lf_noStaticMatch(aircraft, stand);
    if (aircraft.airline == kPrivateAirline && lf_matchAirlineModel(aircraft, {kNoAirline, aircraft.type}))
        return lf_acceptStaticTitle(aircraft, 4);
    const bool hasOperator = !gf_getDbaseRegcodeOperator(aircraft.registration).empty();
    const std::string dbaseAirline = hasOperator ? gf_getDbaseRegcodeAirline(aircraft.registration) : std::string();
    if (lf_matchAirlineModel(aircraft, {aircraft.airline, aircraft.type}) ||
        (hasOperator && lf_matchAirlineModel(aircraft, {dbaseAirline, aircraft.type})))
        return lf_acceptStaticTitle(aircraft, 2);
    if (depth < 3) return lf_noStaticMatch(aircraft, stand);
    if (lf_matchSimilarTypesWith(aircraft, aircraft.airline) ||
        (hasOperator && lf_matchSimilarTypesWith(aircraft, dbaseAirline)))
        return lf_acceptStaticTitle(aircraft, 3);
    int step = 0;
    lf_matchFallback(aircraft, step);
    if (aircraft.liveryTitle.empty()) return lf_noStaticMatch(aircraft, stand);
    return lf_acceptStaticTitle(aircraft, step);
}

}  // namespace vorn
