#include "aircraft/livery_matching.h"

#include <algorithm>

#include <fmt/format.h>

#include "aircraft/aircraft_data.h"
#include "aircraft/dbase_regcodes.h"
#include "aircraft/matching_bookkeeping.h"
#include "aircraft/type_data.h"
#include "core/log.h"
#include "core/random.h"
#include "core/settings.h"

namespace vorn {

namespace {

// Random picks tried before the special liveries are left out on purpose.
constexpr int kPickTries = 5;

bool lf_isSpecial(std::string_view title) {
    return std::find(specialTitles.begin(), specialTitles.end(), title) != specialTitles.end();
}

bool lf_isSmallCategory(uint32_t category) {
    return category == static_cast<uint32_t>(SizeCategory::Light) ||
           category == static_cast<uint32_t>(SizeCategory::Buzjets) ||
           category == static_cast<uint32_t>(SizeCategory::Rotorcraft);
}

}  // namespace

void lf_pickCandidate(AircraftData& aircraft, const TitleList& candidates) {
    if (candidates.empty()) return;
    for (int attempt = 0; attempt < kPickTries; ++attempt) {
        const TitleView title = candidates[gf_randomIndex(candidates.size())];
        aircraft.liveryTitle = title;
        if (specialTitles.empty() || !lf_isSpecial(title)) return;
    }
    TitleList ordinary;
    for (const std::string_view title : candidates)
        if (!lf_isSpecial(title)) ordinary.push_back(title);
    if (!ordinary.empty()) aircraft.liveryTitle = ordinary[gf_randomIndex(ordinary.size())];
}

bool lf_matchByRegistration(AircraftData& aircraft) {
    if (aircraft.registration.empty()) return false;
    const auto entry = regcodeTitles.find(aircraft.registration);
    aircraft.liveryTitle = entry == regcodeTitles.end() ? TitleView() : entry->second;
    return !aircraft.liveryTitle.empty();
}

bool lf_findAirlineModel(AircraftData& aircraft, const AirlineModelKey& key, int table) {
    const auto& titles = table == 1 ? cargoAirlineModelTitles : paxAirlineModelTitles;
    const auto airline = titles.find(key.airline);
    if (airline == titles.end()) return false;
    const auto model = airline->second.find(key.model);
    if (model == airline->second.end()) return false;
    lf_pickCandidate(aircraft, model->second);
    return !aircraft.liveryTitle.empty();
}

bool lf_matchAirlineModel(AircraftData& aircraft, const AirlineModelKey& key) {
    if (lf_findAirlineModel(aircraft, key, aircraft.cargo ? 1 : 0)) return true;
    return aircraft.cargo && lf_findAirlineModel(aircraft, key, 0);
}

bool lf_matchModelOnly(AircraftData& aircraft, std::string_view model) {
    const auto& titles = aircraft.cargo ? cargoModelTitles : paxModelTitles;
    const auto entry = titles.find(model);
    if (entry == titles.end()) return false;
    lf_pickCandidate(aircraft, entry->second);
    return !aircraft.liveryTitle.empty();
}

bool lf_matchSimilarModel(AircraftData& aircraft, const AirlineModelKey& key) {
    for (const std::string& similar : gf_getSimilarTypes(key)) {
        if (static_cast<uint32_t>(gf_getTypeCategory(similar)) != aircraft.sizeCategory) continue;
        if (lf_matchAirlineModel(aircraft, {key.airline, similar})) return true;
    }
    return false;
}

void lf_matchFallback(AircraftData& aircraft, int& step) {
    const int depth = MATCHING_DEPTH.value.load();
    if (depth == 4 && lf_matchAirlineModel(aircraft, {kNoAirline, aircraft.type})) {
        step = 4;
        return;
    }
    if (!lf_isSmallCategory(aircraft.sizeCategory)) return;
    if (depth == 3 && aircraft.airline != kPrivateAirline && lf_matchAirlineModel(aircraft, {kNoAirline, aircraft.type})) {
        step = 4;
        return;
    }
    if (lf_matchModelOnly(aircraft, aircraft.type)) {
        step = 5;
        return;
    }
    TypeList models;
    if (const auto similar = installedSimilarTypes.find(aircraft.type); similar != installedSimilarTypes.end()) {
        gf_shuffle(similar->second);
        models = similar->second;
    } else {
        switch (gf_getTypeCategory(aircraft.type)) {
            case SizeCategory::Light: models = gf_singleOrDefaultList(lf_randomLightModel); break;
            case SizeCategory::Buzjets: models = gf_singleOrDefaultList(lf_randomBizjetModel); break;
            case SizeCategory::Rotorcraft: models = gf_singleOrDefaultList(lf_randomRotorcraftModel); break;
            default: break;
        }
    }
    for (const std::string& model : models) {
        if (lf_matchModelOnly(aircraft, model)) {
            step = 6;
            return;
        }
    }
}

void lf_logMatchStep(AircraftData& aircraft, int step) {
    if (gf_isUncreatableTitle(aircraft.liveryTitle)) {
        aircraft.liveryTitle.clear();
        return;
    }
    ++matchStepCounts[static_cast<size_t>(step - 1)];
    if (LOG.value.load()) gf_logLine(fmt::format("          {} ={}= {}", gf_liveAcText(aircraft), step, aircraft.liveryTitle));
    aircraft.fsltlLivery = aircraft.liveryTitle.find(kFsltlMark) != std::string::npos;
}

void gf_matchLiveryLiveAc(AircraftData& aircraft) {
    const int depth = MATCHING_DEPTH.value.load();
    if (lf_matchByRegistration(aircraft)) return lf_logMatchStep(aircraft, 1);
    if (depth < 2) return;
    if (aircraft.airline == kPrivateAirline && lf_matchAirlineModel(aircraft, {kNoAirline, aircraft.type}))
        return lf_logMatchStep(aircraft, 4);
    const std::string opr = gf_getDbaseRegcodeOperator(aircraft.registration);
    if (!aircraft.airline.empty()) {
        if (lf_matchAirlineModel(aircraft, {aircraft.airline, aircraft.type})) return lf_logMatchStep(aircraft, 2);
        if (!opr.empty() &&
            lf_matchAirlineModel(aircraft, {gf_getDbaseRegcodeAirline(aircraft.registration), aircraft.type}))
            return lf_logMatchStep(aircraft, 2);
    }
    if (depth < 3) return;
    if (!aircraft.airline.empty()) {
        if (lf_matchSimilarModel(aircraft, {aircraft.airline, aircraft.type})) return lf_logMatchStep(aircraft, 3);
        if (!opr.empty()) {
            const auto record = gf_findDbaseRegcode(aircraft.registration);
            const std::string airline = record ? record->airl : std::string();
            if (lf_matchSimilarModel(aircraft, {airline, aircraft.type})) return lf_logMatchStep(aircraft, 3);
        }
    }
    int step = 0;
    lf_matchFallback(aircraft, step);
    if (!aircraft.liveryTitle.empty()) lf_logMatchStep(aircraft, step);
}

}  // namespace vorn
