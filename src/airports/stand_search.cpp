// The stand searches of the park airport for live aircraft: a free stand near
// a position, a stand chosen by the statistics, and the coupled callsign.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include <fmt/format.h>
#include <gsl/narrow>

#include "airports/stand_option_index.h"
#include "airports/stand_options.h"
#include "airports/stand_service.h"
#include "core/half_hour_set.h"
#include "core/log.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/time_text.h"

namespace vorn {
namespace {

constexpr double kMetreNm = kNauticalMilesPerMeter;
// Farther than any stand (nautical miles).
constexpr double kNoStandNm = 900.0;
// An aircraft may be this much larger than a stand's radius.
constexpr double kOversizeNm = 1.8 * kMetreNm;
// A stand too small is still taken this close, and grows to the aircraft's size less 1 m.
constexpr double kTooSmallTakenNm = 20.0 * kMetreNm;
constexpr double kGrownMarginNm = 1.0 * kMetreNm;
// The option search looks this far for a stand that knows the aircraft.
constexpr double kOptionSearchNm = 85.0 * kMetreNm;
// Fit-score steps: aircraft up to 17.8 m (single precision) by 14 m, larger by 21 m.
constexpr double kSmallStepNm = 14.0 * kMetreNm;
constexpr double kLargeStepNm = 21.0 * kMetreNm;
constexpr double kSmallAircraftNm = static_cast<double>(17.8F) * kMetreNm;
constexpr int32_t kNoScore = 100;
constexpr size_t kCandidateCapacity = 256;
// Airports with no more stands than this retry the choice at the next half hour.
constexpr size_t kRetryStandLimit = 10;
// Without a "K" code gates come first nine times in ten (a draw of 100 at least 10).
constexpr size_t kGateDraw = 100;
constexpr size_t kRampFirstBelow = 10;
// Coupled-callsign window, half hours either side.
constexpr int32_t kCoupledWindowHeavy = 14;
constexpr int32_t kCoupledWindow = 10;
constexpr int32_t kLastHalfHour = 47;

bool lf_isRotorcraft(const AircraftData& ac) {
    return ac.sizeCategory == static_cast<uint32_t>(SizeCategory::Rotorcraft);
}

bool lf_knowsAircraft(const ParkStand& stand, const AircraftData& ac) {
    return !ac.callsign.empty() && std::any_of(stand.options.begin(), stand.options.end(), [&](const StandOption& o) {
               return gf_optionMatchesAircraft(ac.callsign, ac, o);
           });
}

struct Candidate {
    size_t place = 0;  // in the stand vector
    int32_t score = 0;
    int32_t matched = 0;
};

enum class Score { fit, anySize };

// What one choice of a stand works with.
struct Choice {
    const std::vector<ParkStand>& stands;
    StandOptionIndex& index;
    const AircraftData& ac;
    StandOptionIndex::Lookup lookup;
    int64_t slot;
};

// One pass over the stands that pass the filter: a stand is appended when it
// scores no worse than the best so far and no option holds the slot.
template <typename Filter>
void lf_collect(Choice& c, Score how, Filter filter, std::vector<Candidate>& out) {
    const AircraftData& ac = c.ac;
    const double size = ac.halfWingspan;
    const double step = size <= kSmallAircraftNm ? kSmallStepNm : kLargeStepNm;
    const auto weekday = static_cast<uint32_t>(gf_weekdayOf(c.slot));
    const uint64_t bit = gf_halfHourBit(gf_halfHourOf(c.slot));
    int32_t best = kNoScore;
    for (size_t place = 0; place < c.stands.size(); ++place) {
        const ParkStand& stand = c.stands[place];
        if (!filter(stand)) continue;
        int32_t score = 0;
        if (how == Score::fit) {
            if (size - stand.radiusNm > kOversizeNm) continue;
            score = gsl::narrow<int32_t>(std::round((stand.radiusNm - size) / step));
        } else {
            score = gsl::narrow<int32_t>(std::round(std::fabs(size - stand.radiusNm)));
        }
        if (score > best || c.index.takenAt(place, stand, weekday, bit)) continue;
        best = score;
        out.push_back({place, score, c.index.knows(place, stand, ac, c.lookup) ? 1 : 0});
    }
}

// Passes in order until one yields a candidate.
template <typename... Passes>
void lf_firstYielding(std::vector<Candidate>& out, Passes... passes) {
    (void)((passes(), !out.empty()) || ...);
}

void lf_collectGates(Choice& c, bool gates, std::vector<Candidate>& out) {
    const auto filter = [gates](const ParkStand& s) { return !s.cargo && !s.heli && s.ramp != gates; };
    lf_firstYielding(out, [&] { lf_collect(c, Score::fit, filter, out); },
                     [&] { lf_collect(c, Score::anySize, filter, out); });
}

void lf_collectCandidates(Choice& c, const std::string& airportCode, std::vector<Candidate>& out) {
    const AircraftData& ac = c.ac;
    const auto pass = [&](Score how, auto filter) { return [&, how, filter] { lf_collect(c, how, filter, out); }; };
    const auto heli = [](const ParkStand& s) { return s.heli; };
    const auto ramp = [](const ParkStand& s) { return s.ramp; };
    const auto cargo = [](const ParkStand& s) { return s.cargo && !s.heli; };
    const auto notHeli = [](const ParkStand& s) { return !s.heli; };
    const auto privateRamp = [](const ParkStand& s) { return s.ramp && !s.cargo && !s.heli; };
    const auto category = static_cast<SizeCategory>(ac.sizeCategory);
    if (category == SizeCategory::Rotorcraft) {
        lf_firstYielding(out, pass(Score::fit, heli), pass(Score::fit, ramp), pass(Score::anySize, heli),
                         pass(Score::anySize, ramp));
    } else if (ac.cargo) {
        lf_firstYielding(out, pass(Score::fit, cargo), pass(Score::anySize, cargo), pass(Score::fit, notHeli),
                         pass(Score::anySize, notHeli));
    } else if (category == SizeCategory::Light || category == SizeCategory::Buzjets || ac.airline == "PVT") {
        lf_firstYielding(out, pass(Score::fit, privateRamp), pass(Score::anySize, privateRamp));
    } else {
        // With RANDOM off the common case, gates first, is taken.
        const bool gates = airportCode.starts_with('K') || !RANDOM.value.load() ||
                           gf_randomIndex(kGateDraw) >= kRampFirstBelow;
        lf_collectGates(c, gates, out);
        if (out.empty()) lf_collectGates(c, !gates, out);
    }
}

}  // namespace

ParkStand* AirportStandService::findStandNear(const LatLon& position, const AircraftData& ac, double searchNm,
                                              bool optionSearch) {
    if (!loaded_) return nullptr;
    const double size = ac.halfWingspan;
    double firstBest = kNoStandNm, secondBest = kNoStandNm;
    ParkStand* first = nullptr;
    ParkStand* second = nullptr;
    ParkStand* tooSmall = nullptr;
    // No stand further than this can be chosen by either search.
    const double reachNm = optionSearch ? std::max(searchNm, kOptionSearchNm) : searchNm;
    for (ParkStand& stand : stands_) {
        if (stand.occupied || gf_beyondByLatitude(position, stand.position, reachNm)) continue;
        const double d = gf_distanceNm(position, stand.position);
        const bool oversize = size - stand.radiusNm > kOversizeNm;
        if (d <= searchNm && d < firstBest) {
            if (oversize) {
                if (d > kTooSmallTakenNm) continue;
                tooSmall = &stand;
            }
            first = &stand;
            firstBest = d;
            optionSearch = false;
        } else if (optionSearch && d <= kOptionSearchNm && d < secondBest && !oversize && lf_knowsAircraft(stand, ac)) {
            second = &stand;
            secondBest = d;
        }
    }
    ParkStand* result = first ? first : second;
    if (result && result->heli != lf_isRotorcraft(ac)) return nullptr;
    if (result && result == tooSmall) {
        result->radiusNm = size - kGrownMarginNm;
        result->radiusChanged = true;
        gf_countStandUpdate();
    }
    return result;
}

ParkStand* AirportStandService::chooseStand(int64_t slot, const AircraftData& ac, bool retry) {
    if (!loaded_ || stands_.empty()) return nullptr;
    const int32_t halfHour = gf_halfHourOf(slot);
    if (halfHour < 0 || halfHour > kLastHalfHour) return nullptr;
    std::vector<Candidate> candidates;
    candidates.reserve(kCandidateCapacity);
    Choice choice{stands_, optionIndex_, ac, StandOptionIndex::lookupOf(ac), slot};
    lf_collectCandidates(choice, airportCode_, candidates);
    if (candidates.empty()) {
        if (!retry || stands_.size() > kRetryStandLimit) return nullptr;
        return chooseStand(gf_slotsAfter(slot, 1), ac, false);
    }
    gf_shuffleItems(candidates);
    // The first of the best: stands that know the aircraft, then the lowest score.
    const auto best = std::min_element(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.matched != b.matched ? a.matched > b.matched : a.score < b.score;
    });
    // The first stand of that name.
    const std::string& name = stands_[best->place].name;
    const auto found = std::find_if(stands_.begin(), stands_.end(), [&](const ParkStand& s) { return s.name == name; });
    return found == stands_.end() ? nullptr : &*found;
}

void AirportStandService::searchCoupledCallsign(AircraftData& ac) { searchCoupledCallsignAt(gf_weekdayAndHalfHour(), ac); }

void AirportStandService::searchCoupledCallsignAt(int64_t slot, AircraftData& ac) {
    if (!loaded_) return;
    const int32_t h = gf_halfHourOf(slot);
    if (h < 0 || h > kLastHalfHour) {
        gf_logMarked(fmt::format("{}: {}", "lf_searchForCoupledCsAroundThisTime", "invalid bitset position"));
        return;
    }
    const int32_t w = ac.sizeCategory == static_cast<uint32_t>(SizeCategory::Heavy) ? kCoupledWindowHeavy : kCoupledWindow;
    uint64_t mask = 0;
    for (int32_t i = std::max(h - w, 0); i <= std::min(h + w, kLastHalfHour); ++i) mask |= gf_halfHourBit(i);
    std::string_view callsign = ac.callsign;
    if (!callsign.empty() && callsign.back() == '_') callsign.remove_suffix(1);
    const auto weekday = static_cast<uint32_t>(gf_weekdayOf(slot));
    for (const ParkStand& stand : stands_)
        for (const StandOption& o : stand.options) {
            if (o.optionId == 0 || o.weekday != weekday || (o.slots & mask) == 0 || o.airline != ac.airline ||
                o.coupledCallsign.empty())
                continue;
            if (callsign == o.callsign || callsign == o.coupledCallsign) {
                ac.workCallsign = o.callsign;
                ac.workCallsign2 = o.coupledCallsign;
                return;
            }
        }
}

}  // namespace vorn
