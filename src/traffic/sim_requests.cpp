#include "traffic/sim_requests.h"

#include "simlink/queued_requests.h"
#include "simlink/sim_queues.h"

namespace vorn {
namespace {

// Queued for the SimClient thread, which sends them and reports a failed send.
class SimConnectRequests final : public SimRequests {
public:
    bool requestAcInRange(uint32_t radiusMeters) override {
        gf_queueSimRequest({.kind = SimRequestKind::AcInRange, .radiusMeters = radiusMeters});
        return true;
    }
    bool requestStaticCg(uint32_t objectId) override {
        gf_queueSimRequest({.kind = SimRequestKind::StaticCg, .objectId = objectId});
        return true;
    }
    bool allLightsToggle(uint32_t objectId) override {
        gf_queueSimRequest({.kind = SimRequestKind::AllLightsToggle, .objectId = objectId});
        return true;
    }
    bool setFlightPlan(uint32_t objectId, const std::string& path) override {
        gf_queueSimRequest({.kind = SimRequestKind::FlightPlan, .objectId = objectId, .path = path});
        return true;
    }
    bool setSpoilersThrottles(uint32_t objectId, double spoilerPercent, double throttlePercent) override {
        gf_queueSimRequest({.kind = SimRequestKind::SpoilersThrottles,
                            .objectId = objectId,
                            .spoilerPercent = spoilerPercent,
                            .throttlePercent = throttlePercent});
        return true;
    }
};

SimConnectRequests gSimConnectRequests;
SimRequests* gRequests = &gSimConnectRequests;

}  // namespace

UserAircraftData SimRequests::requestUserAcPosition() { return gf_requestUserAcPosition(); }

void gf_setSimRequests(SimRequests* requests) { gRequests = requests ? requests : &gSimConnectRequests; }
SimRequests& gf_simRequests() { return *gRequests; }

}  // namespace vorn
