#include "traffic/unanswered_requests.h"

#include <vector>

#include <fmt/format.h>

#include "core/log.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_aircraft.h"

namespace vorn {
namespace {

bool lf_waitedTooLong(const SimAircraft& ac, uint32_t now) {
    return ac.simRequestTick && now - *ac.simRequestTick > kSimAnswerTicks;
}

// The creation went out and no object came: the record goes.
void lf_withdrawCreation(SimAircraft& ac) {
    gf_logMarked(fmt::format("{} creation not answered by the simulator within {} s: withdrawn", gf_liveAcText(ac),
                             kSimAnswerTicks / 100));
    ac.simRequestTick.reset();
    gf_releaseStandMark(ac);
    ac.removeWhenActive = false;
    ac.eraseWithdrawn = true;
}

template <typename T>
void lf_expire(std::vector<T>& records, uint32_t now) {
    for (T& ac : records) {
        if (!lf_waitedTooLong(ac, now)) continue;
        if (ac.status == LiveAcStatus::adding2sim && ac.objectId == 0)
            lf_withdrawCreation(ac);
        else
            ac.simRequestTick.reset();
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

void lf_expireUnansweredRequests() {
    const uint32_t now = trafficTick.load();
    lf_expire(liveTraffic.liveAircraft, now);
    lf_expire(liveTraffic.staticAircraft, now);
}

}  // namespace vorn
