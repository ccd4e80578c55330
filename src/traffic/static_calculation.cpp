/*
 * Decides which stands get static parked aircraft and which existing static aircraft stay, keeping
 * the results in staticParking and the shared candidate list that the stand search fills.
 * gf_calcStaticParking starts from scratch: it clears marks, excludes the reserved and user
 * stands, and searches real options at growing fit offsets up to Max fit, then soft ones when they
 * are allowed. It then trims to the wanted count and sorts the longest parked first.
 * gf_adjustParking works around existing traffic: it marks the stands of parked live aircraft and
 * blocks their neighbours, fills candidates for the rest, and keeps or removes each static
 * aircraft. Kept aircraft due for replacement become candidates, and the losers are removed from
 * the sim.
 */
#include "traffic/static_calculation.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>
#include <gsl/narrow>

#include "aircraft/type_data.h"
#include "airports/nearest_stand.h"
#include "airports/stand_options.h"
#include "airports/park_airports.h"
#include "airports/static_count.h"
#include "core/half_hour_set.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/panel/panel_state.h"
#include "core/panel/status_line.h"
#include "core/panel/window_area.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "simlink/sim_state.h"
#include "traffic/conflicts.h"
#include "traffic/live_aircraft.h"
#include "traffic/static_stand_search.h"

namespace vorn {

StaticParkingState staticParking;

namespace {

// Initial reservation for one fit level's candidates.
constexpr size_t kLevelCapacity = 512;
constexpr int32_t kLastHalfHour = 47;
// Caps how many half hours are looked back into the previous day.
constexpr int32_t kLateInDayLimit = 46;

// Returned when no candidate list exists, so callers never check for null.
std::vector<StaticCandidate> gNoCandidates;

std::vector<StaticCandidate>& lf_candidates() {
    auto* list = gf_staticCandidates();
    return list ? *list : gNoCandidates;
}

std::vector<ParkStand>& lf_stands() {
    static std::vector<ParkStand> none;
    auto* stands = gf_parkStands();
    return stands ? *stands : none;
}

// Each half hour is counted as its end, so 0 gives 0.5 hours and 47 gives 24.
std::string lf_hoursText(int32_t halfHours) { return gf_numberText(static_cast<float>(halfHours * 0.5 + 0.5)); }

// Now, logged as a weekday and hours; a half hour of -1 (no clock) is logged marked.
int64_t lf_logDayAndHours() {
    // Index 0 serves every day outside 1..7.
    static constexpr const char* kDays[] = {"???", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const int64_t now = gf_weekdayAndHalfHour();
    const int32_t day = gf_weekdayOf(now);
    const int32_t h = gf_halfHourOf(now);
    gf_logLine(fmt::format("\n{} (utc) It is day {} ({}), {} hours", gf_simTimeOfDay(), day,
                           day >= 1 && day <= 7 ? kDays[day] : kDays[0], lf_hoursText(h)));
    // Only logged here; the value is returned anyway, and callers check lf_slotKnown.
    if (h < 0 || h > kLastHalfHour) gf_logMarked("static parking: the time of the week is unknown, nothing computed");
    return now;
}

bool lf_slotKnown(int64_t now) {
    const int32_t h = gf_halfHourOf(now);
    return h >= 0 && h <= kLastHalfHour;
}

// Clears the marks of a calculation; the occupied mark is live traffic's.
void lf_clearStandMarks() {
    for (ParkStand& s : lf_stands()) s.marked = s.excluded = s.blocked = false;
}

int64_t lf_markedCount() {
    // Both calls return the same vector, so the two iterators belong together.
    return std::count_if(lf_stands().begin(), lf_stands().end(), [](const ParkStand& s) { return s.marked; });
}

void lf_setSoftMarker(bool on) {
    // The panel is redrawn only when the flag actually changes.
    if (mainWindow.markerFlag.exchange(on) != on) gf_invalidateArea(WindowArea::Panel);
}

// Appends the candidates of growing offsets to the level list until the
// marked stands reach wanted (true), or the Max fit is passed (false).
bool lf_searchFitLevels(int64_t now, uint32_t kind, int64_t wanted, std::vector<StaticCandidate>& level) {
    // Marks from earlier searches are subtracted, so the log counts only this search's finds.
    const int64_t before = lf_markedCount();
    const int32_t maxFit = MAX_FIT.value.load();
    // A value of maxFit + 1 means no offset reached the wanted count.
    int32_t reached = maxFit + 1;
    bool enough = false;
    for (int32_t offset = 0; offset <= maxFit; ++offset) {
        lf_searchStands(now, kind, static_cast<uint32_t>(offset), level);
        // The level that reaches wanted stays in level for the caller; every earlier level was
        // already appended in offset order.
        if (lf_markedCount() >= wanted) {
            reached = offset;
            enough = true;
            break;
        }
        auto& candidates = lf_candidates();
        candidates.insert(candidates.end(), std::make_move_iterator(level.begin()), std::make_move_iterator(level.end()));
        level.clear();
    }
    // A real search resets the soft level to -1; a soft search leaves the real level as it is.
    if (kind == kRealOptionsOnly) {
        staticParking.realFitLevel = reached;
        staticParking.softFitLevel = -1;
    } else {
        staticParking.softFitLevel = reached;
    }
    const int64_t found = lf_markedCount() - before;
    if (found > 0)
        gf_logLine(fmt::format("{} {} position{} found, Max fit={} hours{}, hh:{} or {} hrs, fit: {} hour", found,
                               kind == kRealOptionsOnly ? "real" : "soft", gf_pluralSuffix(static_cast<uint64_t>(found)),
                               lf_hoursText(maxFit),
                               WEEK.value.load() ? std::string(", week") : fmt::format(", day {}", gf_weekdayOf(now)),
                               gf_halfHourOf(now), lf_hoursText(gf_halfHourOf(now)), lf_hoursText(reached)));
    lf_setSoftMarker(kind == kSoftOptionsOnly && found > 0);
    return enough;
}

void lf_fillCandidatesOfKind(int64_t now, int64_t wanted, int64_t occupied, uint32_t kind) {
    std::vector<StaticCandidate> level;
    level.reserve(kLevelCapacity);
    // When wanted was never reached, every level is already in the list and nothing is trimmed.
    if (!lf_searchFitLevels(now, kind, wanted, level)) return;
    // Only the last level is shuffled, so any cut from the end falls at random within it.
    gf_shuffleItems(level);
    auto& candidates = lf_candidates();
    candidates.insert(candidates.end(), std::make_move_iterator(level.begin()), std::make_move_iterator(level.end()));
    const int64_t count = static_cast<int64_t>(candidates.size());
    // Example: 10 candidates, 3 occupied and 12 wanted give a surplus of 1, so 9 candidates are
    // kept.
    const int64_t surplus = count + occupied - wanted;
    if (surplus > 0 && surplus <= count) candidates.resize(static_cast<size_t>(count - surplus));
}

void lf_sortByOffset(bool largestFirst) {
    auto& c = lf_candidates();
    // A stable sort keeps the shuffled order among candidates parked equally long.
    std::stable_sort(c.begin(), c.end(), [largestFirst](const StaticCandidate& a, const StaticCandidate& b) {
        return largestFirst ? a.halfHoursParked > b.halfHoursParked : a.halfHoursParked < b.halfHoursParked;
    });
}

void lf_addKeptStatic(const StaticAc& ac, bool replace) {
    staticParking.kept.push_back({ac.callsign, ac.workCallsign, ac.workCallsign2, ac.registration, ac.airline, ac.type,
                                  static_cast<int64_t>(ac.parkedSlot), ac.standId, replace});
}

void lf_removeStatic(const StaticAc& ac) { staticParking.removals.push_back({ac.callsign, ac.standId}); }

// The candidate's aircraft came after this one: this one goes. Otherwise it
// stays and the candidate is dropped. Slots compare on the week's circle,
// counted back from now.
void lf_keepOrReplaceStatic(int64_t now, const StaticAc& ac, size_t candidate) {
    auto& candidates = lf_candidates();
    // The candidate aircraft's park moment, halfHoursParked half hours before now.
    const int64_t moment = gf_slotsBefore(now, candidates[candidate].halfHoursParked);
    if (gf_halfHoursBetween(moment, now) < gf_halfHoursBetween(static_cast<int64_t>(ac.parkedSlot), now)) {
        lf_removeStatic(ac);
        return;
    }
    lf_addKeptStatic(ac, false);
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(candidate));
}

std::optional<size_t> lf_candidateOn(uint32_t standKey) {
    const auto& c = lf_candidates();
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].standId == standKey) return i;
    return std::nullopt;
}

// A candidate on a neighbouring stand whose aircraft's wings would reach this one.
std::optional<size_t> lf_collidingNeighbour(const StaticAc& ac, const ParkStand& stand) {
    for (uint32_t key : stand.adjacent) {
        const auto found = lf_candidateOn(key);
        const ParkStand* neighbour = gf_standById(key);
        if (!found || !neighbour) continue;
        // The candidate type's full wingspan plus this aircraft's half wingspan, compared with the
        // distance between the two stands.
        if (gf_getWingspan(lf_candidates()[*found].type) + ac.halfWingspan >
            gf_distanceNm({ac.standLat, ac.standLon}, neighbour->position))
            return found;
    }
    return std::nullopt;
}

bool lf_stillStanding(int64_t now, const StaticAc& ac, const ParkStand& stand) {
    // The look-back window is the larger fit level, capped at 47; softFitLevel is -1 when no soft
    // search ran.
    const int32_t window = std::min(std::max(staticParking.realFitLevel, staticParking.softFitLevel), kLastHalfHour);
    const int32_t h = gf_halfHourOf(now);
    const auto day = static_cast<uint32_t>(gf_weekdayOf(now));
    for (const StandOption& o : stand.options)
        if (lf_optionUsedBefore(ac, day, h, window, o)) return true;
    // The window fits within today, so there is no earlier day to check.
    if (h - window >= 0) return false;
    // Monday (1) wraps to Sunday (7).
    const uint32_t previous = day == 1 ? 7 : day - 1;
    // Example: at half hour 3 with a window of 10, the previous day's last 7 half hours are
    // checked.
    const int32_t n = std::min(window - h, kLateInDayLimit);
    return std::any_of(stand.options.begin(), stand.options.end(),
                       [&](const StandOption& o) { return lf_optionUsedLateInDay(ac, previous, n, o); });
}

// A kept aircraft of a flight with two callsigns leaves when its option
// shows it gone in the half hour after now.
void lf_markReplacements(int64_t now) {
    const int64_t next = gf_slotsAfter(now, 1);
    const auto day = static_cast<uint32_t>(gf_weekdayOf(now));
    for (KeptStaticAc& k : staticParking.kept) {
        // Only kept aircraft with both callsigns, whose shown callsign contains the first one.
        if (k.callsign2.empty() || k.callsign1.empty() || k.callsign.find(k.callsign1) == std::string::npos) continue;
        const ParkStand* stand = gf_standById(k.standKey);
        if (!stand) continue;
        std::string plain = k.callsign;
        // Static callsigns carry a trailing '*', as lf_checkStaticAircraft compares them; it is
        // stripped before matching the option's callsign.
        if (!plain.empty() && plain.back() == '*') plain.pop_back();
        const auto same = [&](const StandOption& o) { return o.optionId != 0 && o.airline == k.airline && o.type == k.type; };
        const auto own = std::find_if(stand->options.begin(), stand->options.end(), [&](const StandOption& o) {
            return same(o) && o.weekday == day && o.callsign == plain;
        });
        if (own == stand->options.end()) continue;
        if (gf_weekdayOf(next) == gf_weekdayOf(now)) {
            // On the same day, the aircraft is replaced when its own option lacks the next half
            // hour.
            k.replace = !gf_hasHalfHour(own->slots, gf_halfHourOf(next));
        } else {
            // Across midnight, it is replaced unless an option with the same airline and type
            // holds half hour 0 of the next day.
            const auto nextDay = static_cast<uint32_t>(gf_weekdayOf(next));
            k.replace = std::none_of(stand->options.begin(), stand->options.end(), [&](const StandOption& o) {
                return same(o) && o.weekday == nextDay && gf_hasHalfHour(o.slots, 0);
            });
        }
    }
}

}  // namespace

int64_t lf_wantedStaticCount() {
    const WantedStatic wanted = gf_wantedStatic(lf_stands().size());
    mainWindow.wantedPercent.store(wanted.percent);
    mainWindow.wantedStatic.store(wanted.count);
    gf_invalidateArea(WindowArea::Statistics);
    return wanted.count;
}

void lf_markReservedStands() {
    // The reserved stand, and the stand nearest the user when the user is on the ground, are both
    // excluded from static parking.
    const std::string reserved = gf_standService().reservedStand();
    if (!reserved.empty())
        if (ParkStand* stand = gf_standByName(reserved)) stand->excluded = true;
    const std::string user =
        userOnGround.load() ? gf_nearestStand(userAircraft.latitude, userAircraft.longitude) : std::string();
    if (!user.empty() && user != reserved)
        if (ParkStand* stand = gf_standByName(user)) stand->excluded = true;
}

void lf_fillCandidates(int64_t now, int64_t wanted, int64_t occupied) {
    staticParking.realFitLevel = 0;
    staticParking.softFitLevel = -1;
    lf_fillCandidatesOfKind(now, wanted, occupied, kRealOptionsOnly);
    // Soft options are searched only when real ones fall short and PARK_SOFT or PARK_FAKE is set.
    if (wanted <= static_cast<int64_t>(lf_candidates().size()) + occupied) return;
    if (PARK_SOFT.value.load() || PARK_FAKE.value.load()) lf_fillCandidatesOfKind(now, wanted, occupied, kSoftOptionsOnly);
}

void gf_calcStaticParking() {
    const int64_t now = lf_logDayAndHours();
    // Nothing is cleared or computed when the time of the week is unknown.
    if (!lf_slotKnown(now)) return;
    gf_setStatusLine("Making changes to airport parking parameters is disabled while static parking takes place ...",
                     false);
    lf_candidates().clear();
    staticParking.kept.clear();
    parkedLiveList.clear();
    mainWindow.liveHours.store(-1.0F);
    mainWindow.staticHours.store(-1.0F);
    lf_setSoftMarker(false);
    gf_invalidateArea(WindowArea::Statistics);
    gf_snapshotLiveCallsigns();
    lf_clearStandMarks();
    lf_markReservedStands();
    const int64_t wanted = lf_wantedStaticCount();
    // With 0 occupied, candidates alone must fill every wanted stand.
    if (wanted > 0) lf_fillCandidates(now, wanted, 0);
    // Shortest parked first, so the cut below keeps the aircraft parked the shortest time.
    lf_sortByOffset(false);
    auto& candidates = lf_candidates();
    // The max with 0 keeps a negative wanted count from turning into a huge size.
    if (static_cast<int64_t>(candidates.size()) > wanted) candidates.resize(static_cast<size_t>(std::max<int64_t>(wanted, 0)));
    if (candidates.empty()) {
        gf_logLine("no parking positions found");
        gf_clearStaticParkingBusy();
        return;
    }
    const size_t n = lf_stands().size();
    // An empty stand list gives 0% instead of dividing by zero.
    const int32_t percent = n == 0 ? 0 : gf_percent(static_cast<int64_t>(candidates.size()), static_cast<int64_t>(n));
    gf_logLine(fmt::format("{} positions ({}% vs wanted {}%, with Max fit={} hours)\n", candidates.size(), percent,
                           parking_percentage.value.load(), lf_hoursText(MAX_FIT.value.load())));
    // The order is then reversed: longest parked first.
    lf_sortByOffset(true);
    gf_setStaticParkingBusy();
}

void lf_checkStaticAircraft(int64_t now) {
    auto& candidates = lf_candidates();
    for (const StaticAc& ac : liveTraffic.staticAircraft) {
        if (ac.status != LiveAcStatus::active) continue;
        // A static aircraft whose callsign is now live is removed.
        if (lf_isLiveCallsign(ac.workCallsign) || lf_isLiveCallsign(ac.workCallsign2)) {
            lf_removeStatic(ac);
            continue;
        }
        if (const auto own = lf_candidateOn(ac.standId)) {
            const StaticCandidate& c = candidates[*own];
            // The same flight: airline, type, and one of the candidate's callsigns with '*'
            // appended.
            const bool same = c.airline == ac.airline && c.type == ac.type &&
                              ((!c.callsign1.empty() && c.callsign1 + "*" == ac.callsign) ||
                               (!c.callsign2.empty() && c.callsign2 + "*" == ac.callsign));
            if (same) {
                lf_addKeptStatic(ac, false);
                // The candidate is used up by the kept aircraft, so it is not placed again.
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(*own));
            } else {
                lf_keepOrReplaceStatic(now, ac, *own);
            }
            continue;
        }
        const ParkStand* stand = gf_standById(ac.standId);
        if (!stand) {
            // A static aircraft on an unknown stand is removed.
            lf_removeStatic(ac);
            continue;
        }
        if (const auto neighbour = lf_collidingNeighbour(ac, *stand)) {
            lf_keepOrReplaceStatic(now, ac, *neighbour);
            continue;
        }
        // With no candidate on or next to its stand, the aircraft stays only if an option shows it
        // still standing within the fit window.
        if (lf_stillStanding(now, ac, *stand))
            lf_addKeptStatic(ac, false);
        else
            lf_removeStatic(ac);
    }
    // Kept aircraft are ordered most recent first, so trimming from the back drops the longest
    // standing.
    std::stable_sort(staticParking.kept.begin(), staticParking.kept.end(), [now](const KeptStaticAc& a, const KeptStaticAc& b) {
        return gf_halfHoursBetween(a.stamp, now) < gf_halfHoursBetween(b.stamp, now);
    });
    lf_markReplacements(now);
}

void lf_trimToWanted(int64_t wanted) {
    auto& candidates = lf_candidates();
    // Example: 5 candidates, 3 kept, 2 live and 7 wanted give an excess of 3, so three candidates
    // are dropped.
    int64_t excess = static_cast<int64_t>(candidates.size() + staticParking.kept.size() + parkedLiveList.size()) - wanted;
    for (; excess > 0; --excess) {
        // Drops candidates first, then kept static aircraft, then parked live aircraft.
        if (!candidates.empty()) {
            candidates.pop_back();
        } else if (!staticParking.kept.empty()) {
            staticParking.removals.push_back({staticParking.kept.back().callsign, staticParking.kept.back().standKey});
            staticParking.kept.pop_back();
        } else if (!parkedLiveList.empty()) {
            const uint32_t standKey = parkedLiveList.back().standId;
            parkedLiveList.pop_back();
            // Removes the first live aircraft found on that stand.
            for (LiveAc& ac : liveTraffic.liveAircraft)
                if (ac.standId == standKey) {
                    removeAircraftFromSim(ac);
                    break;
                }
        } else {
            // Nothing is left to drop.
            break;
        }
    }
}

void gf_adjustParking() {
    const int64_t now = lf_logDayAndHours();
    if (!lf_slotKnown(now)) return;
    gf_snapshotLiveCallsigns();
    gf_setStaticParkingBusy();
    lf_setSoftMarker(false);
    auto& candidates = lf_candidates();
    staticParking.removals.clear();
    staticParking.kept.clear();
    parkedLiveList.clear();
    candidates.clear();
    // Option ids stay: a parked aircraft's stay keeps pointing at its option.
    lf_clearStandMarks();
    lf_markReservedStands();
    const int64_t wanted = lf_wantedStaticCount();
    gf_removeLongParkedLive();
    // More parked live aircraft than wanted: the surplus longest-parked ones are removed.
    if (wanted >= 1 && static_cast<int64_t>(parkedLiveList.size()) > wanted) {
        const int64_t more = static_cast<int64_t>(parkedLiveList.size()) - wanted;
        gf_setStatusLine(fmt::format("Parking adjustments: {} more live ac than wanted", more), true);
        gf_removeLongestParkedLive(static_cast<size_t>(more));
        // Cleared and rebuilt by gf_removeLongParkedLive, so that it lists only the remaining live
        // aircraft.
        parkedLiveList.clear();
        gf_removeLongParkedLive();
    }
    // Each live parked aircraft's stand counts as taken, and its neighbours are blocked.
    for (const ParkedLive& p : parkedLiveList)
        if (ParkStand* stand = gf_standById(p.standId)) {
            stand->marked = true;
            for (uint32_t key : stand->adjacent)
                if (ParkStand* neighbour = gf_standById(key)) neighbour->blocked = true;
        }
    const auto occupied = static_cast<int64_t>(parkedLiveList.size());
    // When live aircraft already fill the wanted count exactly, no search runs.
    if (wanted != occupied) lf_fillCandidates(now, wanted, occupied);
    lf_checkStaticAircraft(now);
    std::vector<KeptStaticAc> staying;
    // Kept aircraft due for replacement become candidates on their own stand and are queued for
    // removal.
    for (KeptStaticAc& k : staticParking.kept) {
        if (!k.replace) {
            staying.push_back(std::move(k));
            continue;
        }
        StaticCandidate c;
        c.standId = k.standKey;
        // Its replacement keeps the time it has stood.
        c.halfHoursParked = static_cast<uint32_t>(gf_halfHoursBetween(k.stamp, now));
        c.airline = k.airline;
        c.type = k.type;
        c.callsign1 = k.callsign1;
        c.callsign2 = k.callsign2;
        c.registration = k.registration;
        candidates.push_back(std::move(c));
        staticParking.removals.push_back({k.callsign, k.standKey});
    }
    staticParking.kept = std::move(staying);
    // Trimming runs after the replacements were added, so they count toward wanted.
    lf_trimToWanted(wanted);
    lf_sortByOffset(true);
    gf_setStatusLine(fmt::format("Parking adjustments: {} to be removed, {} to be added", staticParking.removals.size(),
                                 candidates.size()),
                     true);
    // Each removal takes the first static aircraft on its stand that is active or already being
    // removed.
    for (const StaticRemoval& r : staticParking.removals)
        for (StaticAc& ac : liveTraffic.staticAircraft)
            if (ac.standId == r.standKey &&
                (ac.status == LiveAcStatus::active || ac.status == LiveAcStatus::removingfromsim)) {
                removeAircraftFromSim(ac);
                break;
            }
    staticParking.removals.clear();
    // Stays busy only when something is left to place.
    if (!candidates.empty()) gf_setStaticParkingBusy();
}

}  // namespace vorn
