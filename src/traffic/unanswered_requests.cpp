#include "traffic/unanswered_requests.h"

#include <vector>

#include <fmt/format.h>

#include "core/log.h"
#include "traffic/adding_path.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_aircraft.h"

namespace vorn {
namespace {

constexpr int64_t kSimAnswerSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(kTrafficTickDuration * kSimAnswerTicks).count();

bool lf_waitedTooLong(const SimAircraft& ac, uint32_t now) {
    return ac.simRequestTick && now - *ac.simRequestTick > kSimAnswerTicks;
}

// The creation went out and no object came: the record goes.
void lf_withdrawCreation(SimAircraft& ac) {
    gf_logMarked(fmt::format("{} creation not answered by the simulator within {} s: withdrawn", gf_liveAcText(ac),
                             kSimAnswerSeconds));
    ac.simRequestTick.reset();
    gf_releaseStandMark(ac);
    ac.removeWhenActive = false;
    ac.eraseWithdrawn = true;
}

template <typename T>
void lf_expire(std::vector<T>& records, uint32_t now, std::vector<uint32_t>& removedObjects) {
    for (T& ac : records) {
        if (!lf_waitedTooLong(ac, now)) continue;
        if (ac.status == LiveAcStatus::adding2sim && ac.objectId == 0) {
            lf_withdrawCreation(ac);
        } else if (ac.status == LiveAcStatus::liveryrespawn || ac.status == LiveAcStatus::removingfromsim) {
            gf_logMarked(fmt::format("{} removal of object {} not reported by the simulator within {} s: taken as done",
                                     gf_liveAcText(ac), ac.objectId, kSimAnswerSeconds));
            ac.simRequestTick.reset();
            removedObjects.push_back(ac.objectId);
        } else {
            ac.simRequestTick.reset();
        }
    }
}

}  // namespace

void gf_noteCreationSent(uint32_t key) {
    SimAircraft* ac = nullptr;
    if (key > kLastStaticId)
        ac = gf_findLiveAc(key);
    else
        ac = gf_findStaticAc(key);
    if (ac && ac->status == LiveAcStatus::adding2sim) ac->simRequestTick = trafficTick.load();
}

void gf_noteRemovalSent(uint32_t objectId) {
    SimAircraft* ac = gf_findLiveAcByObject(objectId);
    if (!ac) ac = gf_findStaticAcByObject(objectId);
    if (ac && (ac->status == LiveAcStatus::liveryrespawn || ac->status == LiveAcStatus::removingfromsim))
        ac->simRequestTick = trafficTick.load();
}

void lf_expireUnansweredRequests() {
    const uint32_t now = trafficTick.load();
    std::vector<uint32_t> removedObjects;
    lf_expire(liveTraffic.liveAircraft, now, removedObjects);
    lf_expire(liveTraffic.staticAircraft, now, removedObjects);
    // As when the simulator reports them gone (records may move meanwhile).
    for (const uint32_t objectId : removedObjects) lf_onObjectRemoved(objectId);
}

}  // namespace vorn
