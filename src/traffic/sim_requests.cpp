#include "traffic/sim_requests.h"

#include <mutex>

#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "simlink/sim_state.h"
#include "simlink/simconnect/simconnect.h"

namespace vorn {
namespace {

// Notification group of the client events sent to AI objects.
constexpr uint32_t kAiEventGroup = 301;

class SimConnectRequests final : public SimRequests {
public:
    bool requestAcInRange(uint32_t radiusMeters) override {
        const auto lock = gf_lockSimQueue();
        return SimConnect_RequestDataOnSimObjectType(simConnectHandle.load(), kReqAiInRange, kDefAiInRange,
                                                     radiusMeters, kSimObjectTypeAircraft) == kSimOk;
    }
    bool requestStaticCg(uint32_t objectId) override {
        const auto lock = gf_lockSimQueue();
        return SimConnect_RequestDataOnSimObject(simConnectHandle.load(), kReqAiStatic, kDefAiStatic, objectId,
                                                 kSimPeriodOnce) == kSimOk;
    }
    bool allLightsToggle(uint32_t objectId) override {
        const auto lock = gf_lockSimQueue();
        return SimConnect_TransmitClientEvent(simConnectHandle.load(), objectId, kClientAllLightsToggle, 0,
                                              kAiEventGroup, 0) == kSimOk;
    }
    bool setFlightPlan(uint32_t objectId, const std::string& path) override {
        const auto lock = gf_lockSimQueue();
        return SimConnect_AISetAircraftFlightPlan(simConnectHandle.load(), objectId, path.c_str(), kReqAiFlightPlan) ==
               kSimOk;
    }
    bool setSpoilersThrottles(uint32_t objectId, double spoilerPercent, double throttlePercent) override {
        const double data[3] = {spoilerPercent, throttlePercent, throttlePercent};
        const auto lock = gf_lockSimQueue();
        return SimConnect_SetDataOnSimObject(simConnectHandle.load(), kDefSpoilersThrottles, objectId, 0, 0,
                                             sizeof data, data) == kSimOk;
    }
};

SimConnectRequests gSimConnectRequests;
SimRequests* gRequests = &gSimConnectRequests;

}  // namespace

UserAircraftData SimRequests::requestUserAcPosition() { return gf_requestUserAcPosition(); }

void gf_setSimRequests(SimRequests* requests) { gRequests = requests ? requests : &gSimConnectRequests; }
SimRequests& gf_simRequests() { return *gRequests; }

}  // namespace vorn
