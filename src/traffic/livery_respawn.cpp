#include "traffic/livery_respawn.h"

#include <exception>

#include <fmt/format.h>

#include "core/log.h"
#include "traffic/ground_movement.h"
#include "traffic/incoming_traffic.h"
#include "traffic/path_points.h"

namespace vorn {

void liveryRespawn(LiveAc& ac) {
    try {
        const uint32_t now = trafficTick.load(std::memory_order_relaxed);
        if (!ac.path.empty()) {
            if (ac.phase != LiveAcPhase::parked) {
                PathPoint here = ac.path.front();
                here.lat = ac.lat;
                here.lon = ac.lon;
                here.altitude = ac.altitude;
                here.roll = ac.bank;
                here.dueTick = now + 1;
                if (gf_samePlace(ac.path.front(), here)) ac.path.front().standing = true;
                ac.path.push_front(here);
            } else {
                ac.path.resize(1);
                PathPoint& parked = ac.path.front();
                parked.standing = true;
                parked.track = ac.heading * kRadToDeg;
                PathPoint here = parked;
                here.dueTick = now + 1;
                ac.path.push_front(here);
            }
        }
        ac.status = LiveAcStatus::liveryrespawn;
        ac.respawnHeading = ac.heading;
        if (ac.objectId != 0) {
            liveTraffic.removalIds.push_back(ac.objectId);
        } else {
            gf_logLine(fmt::format("{} removing act {} with objectid=0 ?", "liveryRespawn", gf_liveAcText(ac)));
        }
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("{}: {}", "liveryRespawn", e.what()));
    }
}

}  // namespace vorn
