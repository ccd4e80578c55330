// The reports of an aircraft on its stand: whether they leave the stand, and
// what the aircraft takes along when it does (towed or not, the learned stand
// option, the stand's mark).
#include "traffic/path_points.h"

#include <algorithm>

#include "core/geometry.h"
#include "core/time_text.h"
#include "traffic/incoming_traffic.h"
#include "traffic/stand_bookkeeping.h"
#include "traffic/steady_time.h"

namespace vorn {
namespace {

// Stand area (nm): leaving it, and too far from it.
constexpr double kStandAreaNm = 0.0458963;  // 85 m
// Outside the stand area and farther than this, an aircraft that is not parking is removed from
// the sim.
constexpr double kStandGoneNm = 0.10799;    // 200 m
// The smallest change in stand distance that counts as movement; smaller jitter is ignored.
constexpr double kStandMoveNm = 0.0016199;  // 3 m
// The number of growing-distance reports after which half a half wingspan of movement is enough to
// count as leaving.
constexpr uint32_t kStandSettleReports = 3;
// A parked aircraft towed off its stand: time since its last report (ticks).
constexpr int32_t kTowedHeavyTicks = 360000, kTowedLargeTicks = 150000, kTowedBuzjetsTicks = 90000;

}  // namespace

// Ends the aircraft's stay at its stand: it closes an extension (possibly marking the aircraft
// towed), learns the real stand option, and releases the stand mark.
void lf_resumeFromStand(LiveAc& ac) {
    const uint32_t now = gf_tickNow();
    if (ac.extendCount >= 1) {
        if (ac.phase == LiveAcPhase::parked && !ac.path.empty()) {
            // Ticks since the parked point's due tick less kParkedPointTicks. Other size
            // categories keep a limit of -1, which a non-negative elapsed time never beats.
            const int32_t since = gf_ticksSince(now, ac.path.front().dueTick - kParkedPointTicks);
            int32_t limit = -1;
            switch (static_cast<SizeCategory>(ac.sizeCategory)) {
                case SizeCategory::Heavy: limit = kTowedHeavyTicks; break;
                case SizeCategory::Large: limit = kTowedLargeTicks; break;
                case SizeCategory::Buzjets: limit = kTowedBuzjetsTicks; break;
                default: break;
            }
            // Only an aircraft that landed here and leaves within its category's limit counts as
            // towed; landedHere is cleared either way.
            if (ac.landedHere && since < limit) ac.towed = true;
            ac.landedHere = false;
            // The front path point becomes due on the next tick.
            ac.path.front().dueTick = now + 1;
        }
        lf_endExtension(ac);
    }
    // Real options are learned only for aircraft with an airline whose cargo flag matches how the
    // stand was taken.
    if (!ac.airline.empty() && ac.standCargo == ac.cargo) {
        const int64_t packed = gf_weekdayAndHalfHour();
        if (lt_addStandOption(ac.standId, ac, packed, true, kRealOption)) {
            // The upper 32 bits of the packed value are stored as the aircraft's slot.
            const auto slot = static_cast<uint32_t>(static_cast<uint64_t>(packed) >> 32);
            auto& slots = liveTraffic.idSlots;
            // Each aircraft has at most one idSlots entry here: an existing one is updated in
            // place, otherwise one is appended.
            const auto it = std::find_if(slots.begin(), slots.end(), [&](const auto& e) { return e.id == ac.id; });
            if (it == slots.end())
                slots.push_back({ac.id, slot});
            else
                it->slot = slot;
        }
    }
    gf_releaseStandMark(ac);
}

// Checks one report against the stand and returns true when the reports leave it. keepParked is
// set on every call.
bool lf_checkArrivedAtStand(LiveAc& ac, PathPoint& p) {
    ac.keepParked = true;
    const double d = gf_distanceNm(ac.standLat, ac.standLon, p.lat, p.lon);
    // When coming from parking, the area doubles to about 170 m.
    const double area = ac.previousPhase == LiveAcPhase::parking ? 2 * kStandAreaNm : kStandAreaNm;
    if (d > area) {
        // Outside the area while still parking: the aircraft goes back to taxi and the point stops
        // standing.
        if (ac.phase == LiveAcPhase::parking) {
            ac.setPhase(LiveAcPhase::taxi);
            p.standing = false;
            return true;
        }
        if (d > kStandGoneNm) {
            removeAircraftFromSim(ac);
            return false;
        }
    } else {
        ac.parkedSince = gf_steadyNow();
        // The first report in the area, while lastStandDistance is zero or less, only sets the
        // baseline.
        if (ac.lastStandDistance <= 0) {
            ac.firstStandDistance = ac.lastStandDistance = d;
            ac.standSettleCount = 0;
            return false;
        }
        if (d >= ac.lastStandDistance + kStandMoveNm) {
            ++ac.standSettleCount;
            ac.lastStandDistance = d;
            const double moved = d - ac.firstStandDistance;
            // Example: with a half wingspan of 0.02 nm, three growing reports with a total move of
            // 0.01 mean leaving, and so does a single move beyond 0.02.
            const bool leaves = (ac.standSettleCount >= kStandSettleReports && moved >= ac.halfWingspan / 2) ||
                                moved > ac.halfWingspan;
            if (!leaves) return false;
        } else {
            // A clear move back toward the stand resets the count; small changes leave it as it
            // is.
            if (d <= ac.lastStandDistance - kStandMoveNm) ac.standSettleCount = 0;
            return false;
        }
    }
    // The reports leave the stand.
    p.standing = false;
    ac.atStand = true;
    // Resumes only when the aircraft was not parked in its previous phase.
    if (ac.previousPhase != LiveAcPhase::parked) {
        lf_resumeFromStand(ac);
        if (ac.phase != LiveAcPhase::parked) ac.setPhase(LiveAcPhase::parked);
    }
    return true;
}

}  // namespace vorn
