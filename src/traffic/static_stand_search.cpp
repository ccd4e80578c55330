/*
 * Finds the stands that static parking fills. lf_searchStands runs one pass per half-hour offset:
 * each stand that is not excluded, marked, occupied or blocked gathers the ids of the options
 * usable at that weekday and half hour, and orders them. It then picks one whose aircraft is not
 * present elsewhere, appends a candidate, marks the stand and blocks its adjacent stands, so later
 * stands in the same pass skip them. lf_optionInUse checks this pass's candidates, the stand
 * service's list, the live callsigns from the last gf_snapshotLiveCallsigns, the static aircraft
 * and the parked live list. gf_countStaticParked counts static aircraft and publishes their mean
 * parked hours.
 */
#include "traffic/static_stand_search.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "aircraft/type_data.h"
#include "core/half_hour_set.h"
#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "traffic/conflicts.h"
#include "traffic/live_aircraft.h"
#include "traffic/udp_readers.h"

namespace vorn {

// Replaced as a whole by each snapshot.
std::unordered_set<std::string> liveCallsigns;

namespace {

// A reservation only; the vector grows past it for a stand with more options.
constexpr size_t kUsableIdCapacity = 256;

// An empty text never matches, so empty callsigns or keys never make an option look in use.
bool lf_sameText(const std::string& a, const std::string& b) { return !a.empty() && a == b; }

bool lf_kindPasses(uint32_t kind, uint32_t filter) {
    // Only the two filter values restrict the kind; any other filter admits every option.
    return (filter != kRealOptionsOnly && filter != kSoftOptionsOnly) || kind == filter;
}

// A static aircraft standing on a neighbour whose wings reach this stand:
// the first active one on each neighbour (one being removed stands no more).
bool lf_neighbourTooClose(const ParkStand& stand, const std::string& type) {
    for (uint32_t key : stand.adjacent) {
        const auto ac = std::find_if(liveTraffic.staticAircraft.begin(), liveTraffic.staticAircraft.end(),
                                     [key](const StaticAc& s) {
                                         return s.standId == key && s.status == LiveAcStatus::active;
                                     });
        if (ac == liveTraffic.staticAircraft.end()) continue;
        // The standing aircraft's half wingspan plus the new type's wingspan is compared with the
        // distance between the two stands.
        if (ac->halfWingspan + gf_getWingspan(type) > gf_distanceNm({ac->standLat, ac->standLon}, stand.position))
            return true;
    }
    return false;
}

// With RANDOM on: the option of a static aircraft already on this stand
// first, else the ids shuffled.
void lf_orderOptionIds(std::vector<uint32_t>& ids, const ParkStand& stand) {
    // With fewer than two ids, or RANDOM off, the ids keep the stand's option order.
    if (ids.size() < 2 || !RANDOM.value.load()) return;
    for (const StaticAc& ac : liveTraffic.staticAircraft)
        for (const StandOption& o : stand.options)
            if ((o.callsign + "*" == ac.callsign || (!o.coupledCallsign.empty() && o.coupledCallsign + "*" == ac.callsign)) &&
                ac.airline == o.airline && ac.type == o.type && ac.standId == stand.id) {
                ids.front() = o.optionId;
                return;
            }
    gf_shuffleItems(ids);
}

bool lf_staysNext(const ParkStand& stand, const StandOption& o, int64_t slot) {
    // Without a coupled callsign the answer is true, so lf_detcs prefers callsign1.
    if (o.coupledCallsign.empty()) return true;
    const int64_t next = gf_slotsAfter(slot, 1);
    const int32_t h = gf_halfHourOf(next);
    // Within the same day, the option's own slots decide. From half hour 47, the next slot is half
    // hour 0 of the next day, so the next day's options with the same airline and type decide
    // instead.
    if (gf_weekdayOf(next) == gf_weekdayOf(slot)) return gf_hasHalfHour(o.slots, h);
    const auto day = static_cast<uint32_t>(gf_weekdayOf(next));
    return std::any_of(stand.options.begin(), stand.options.end(), [&](const StandOption& n) {
        return n.optionId != 0 && n.weekday == day && n.airline == o.airline && n.type == o.type &&
               gf_hasHalfHour(n.slots, 0);
    });
}

}  // namespace

// The reader hands over what it collected and stops collecting.
void gf_snapshotLiveCallsigns() { liveCallsigns = trafficReader.takeSeenCallsigns(); }

bool lf_isLiveCallsign(const std::string& callsign) {
    // A callsign also counts as live when it appears with a trailing "_".
    return !callsign.empty() && (liveCallsigns.count(callsign) != 0 || liveCallsigns.count(callsign + "_") != 0);
}

bool lf_optionInUse(const StandOption& o, const std::vector<StaticCandidate>& candidates) {
    const auto namesOption = [&o](const std::string& callsign) {
        return lf_sameText(callsign, o.callsign) || lf_sameText(callsign, o.coupledCallsign);
    };
    // The candidates of this calculation: those of this pass and those taken before.
    const std::vector<StaticCandidate>* taken = gf_staticCandidates();
    // When the pass writes straight into the service list, that list is scanned only once.
    if (taken == &candidates) taken = nullptr;
    const auto onCandidates = [&](auto test) {
        return std::any_of(candidates.begin(), candidates.end(), test) ||
               (taken && std::any_of(taken->begin(), taken->end(), test));
    };
    // Matches on the option's key and a candidate's registration.
    if (!o.key.empty() && onCandidates([&](const StaticCandidate& c) { return c.registration == o.key; })) return true;
    if (lf_isLiveCallsign(o.callsign) || lf_isLiveCallsign(o.coupledCallsign)) return true;
    if (std::any_of(liveTraffic.staticAircraft.begin(), liveTraffic.staticAircraft.end(), [&](const StaticAc& ac) {
            return namesOption(ac.workCallsign) || lf_sameText(ac.registration, o.key);
        }))
        return true;
    if (onCandidates([&](const StaticCandidate& c) {
            return namesOption(c.callsign1) || lf_sameText(c.registration, o.key);
        }))
        return true;
    return std::any_of(parkedLiveList.begin(), parkedLiveList.end(),
                       [&](const ParkedLive& p) { return namesOption(p.callsign); });
}

void lf_searchStands(int64_t slot, uint32_t kind, uint32_t offset, std::vector<StaticCandidate>& out) {
    // Options are tested at this earlier slot; for example, offset 2 from Monday half hour 10
    // tests Monday half hour 8.
    const int64_t at = gf_slotsBefore(slot, offset);
    try {
        auto* stands = gf_parkStands();
        if (!stands) return;
        const auto day = static_cast<uint32_t>(gf_weekdayOf(at));
        const uint64_t bit = gf_halfHourBit(gf_halfHourOf(at));
        // With WEEK on, an option of any weekday qualifies.
        const bool week = WEEK.value.load();
        std::vector<uint32_t> ids;
        ids.reserve(kUsableIdCapacity);
        for (ParkStand& stand : *stands) {
            // An occupied stand holds a live aircraft: a candidate there would never stand.
            if (stand.excluded || stand.marked || stand.occupied) continue;
            ids.clear();
            for (const StandOption& o : stand.options) {
                if (o.optionId == 0 || !lf_kindPasses(o.kind, kind) || (!week && o.weekday != day) ||
                    (o.slots & bit) == 0 || (stand.heli && !HELICOPTERS.value.load()) || stand.blocked ||
                    lf_neighbourTooClose(stand, o.type))
                    continue;
                ids.push_back(o.optionId);
            }
            if (ids.empty()) continue;
            lf_orderOptionIds(ids, stand);
            const auto optionOf = [&](uint32_t id) {
                return std::find_if(stand.options.begin(), stand.options.end(),
                                    [id](const StandOption& o) { return o.optionId == id; });
            };
            // An option whose aircraft is elsewhere now gives no candidate,
            // and it stays, for the flight comes back. With RANDOM on the
            // ordered first decides the pass; with it off the stand takes the
            // first usable option whose aircraft is free.
            auto chosen = optionOf(ids.front());
            if (lf_optionInUse(*chosen, out)) {
                if (RANDOM.value.load()) continue;
                // The search starts after the first id, which has already failed.
                const auto free = std::find_if(ids.begin() + 1, ids.end(),
                                               [&](uint32_t id) { return !lf_optionInUse(*optionOf(id), out); });
                if (free == ids.end()) continue;
                chosen = optionOf(*free);
            }
            StaticCandidate c;
            c.standId = stand.id;
            // The offset becomes the candidate's half hours parked, from which its parked slot is
            // set.
            c.halfHoursParked = offset;
            c.airline = chosen->airline;
            c.type = chosen->type;
            c.callsign1 = chosen->callsign;
            c.callsign2 = chosen->coupledCallsign;
            c.registration = chosen->key;
            // The selector decides which callsign lf_detcs prefers for the static aircraft.
            c.selector = lf_staysNext(stand, *chosen, slot);
            out.push_back(std::move(c));
            stand.marked = true;
            for (uint32_t key : stand.adjacent)
                if (ParkStand* neighbour = gf_standById(key)) neighbour->blocked = true;
        }
    } catch (const std::exception& e) {
        gf_logMarked(fmt::format("{}: day: [{},{}], offset {}: {}", "lf_searchStands", gf_weekdayOf(at),
                                 gf_halfHourOf(at), offset, e.what()));
    }
}

int32_t gf_countStaticParked(bool withHours) {
    int32_t count = 0;
    int64_t halfHours = 0;
    const int64_t now = gf_weekdayAndHalfHour();
    for (const StaticAc& ac : liveTraffic.staticAircraft) {
        // Only active aircraft and those being removed count.
        if (ac.status != LiveAcStatus::active && ac.status != LiveAcStatus::removingfromsim) continue;
        ++count;
        // Week arithmetic: Sunday 47 to Monday 0 is one half hour.
        halfHours += gf_halfHoursBetween(static_cast<int64_t>(ac.parkedSlot), now);
    }
    if (withHours && !WEEK.value.load()) {
        // Example: 3 aircraft with 9 half hours in all give 9 / 6 + 0.5 = 2.0; with no aircraft
        // the mean is 0.
        const float mean = count == 0 ? 0.0F : static_cast<float>(halfHours / (2.0 * count) + 0.5);
        const float shown = mainWindow.staticHours.load();
        // The statistics area is redrawn only when the shown value changes.
        if (shown != mean || std::isnan(shown) || std::isnan(mean)) {
            mainWindow.staticHours.store(mean);
            gf_invalidateArea(WindowArea::Statistics);
        }
    }
    return count;
}

}  // namespace vorn
