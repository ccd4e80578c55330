#include "traffic/livery_respawn.h"

#include <stdexcept>

#include <fmt/format.h>

#include "core/geometry.h"
#include "core/log.h"
#include "traffic/ground_movement.h"
#include "traffic/incoming_traffic.h"

namespace vorn {

void liveryRespawn(LiveAc& ac) {
    try {
        if (ac.path.empty()) return;
        const uint32_t next = trafficTick.load() + 1;
        if (ac.phase != LiveAcPhase::parked) {
            PathPoint here = ac.path.front();
            here.lat = ac.lat;
            here.lon = ac.lon;
            here.altitude = ac.altitude;
            here.roll = ac.bank;
            here.dueTick = next;
            if (gf_liesOn(ac.path.front(), ac.lat, ac.lon)) ac.path.front().standing = true;
            ac.path.push_front(here);
        } else {
            ac.path.resize(1);
            PathPoint& front = ac.path.front();
            front.standing = true;
            front.track = ac.heading * kRadToDeg;
            PathPoint copy = front;
            copy.dueTick = next;
            ac.path.push_front(copy);
        }
        ac.status = LiveAcStatus::liveryrespawn;
        ac.respawnHeading = ac.heading;
        if (ac.objectId != 0) {
            liveTraffic.removalIds.push_back(ac.objectId);
        } else {
            gf_logLine(fmt::format("{} removing act {} with objectid=0 ?", "liveryRespawn", gf_liveAcText(ac)));
            // No object to wait for: it is created again at once.
            gf_liveryObjectGone(ac);
        }
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{}: {}", "liveryRespawn", e.what()));
    }
}

void gf_liveryObjectGone(LiveAc& ac) {
    ac.status = LiveAcStatus::buffer;
    ac.throttleIndex = 5;
    ac.flapsIndex = 4;
    ac.objectId = 0;
    ac.simRequestTick.reset();
}

}  // namespace vorn
