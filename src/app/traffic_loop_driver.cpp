#include "aircraft/liveries.h"
#include "aircraft/matching_bookkeeping.h"
#include "airports/park_airports.h"
#include "airports/reserved_stand.h"
#include "app/auto_range.h"
#include "app/loop_driver.h"
#include "traffic/live_traffic.h"
#include "traffic/park_airport_driver.h"
#include "traffic/static_calculation.h"
#include "traffic/tcp_link.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

class TrafficLoopDriver final : public LoopDriver {
public:
    void handleAddingStack() override { gf_handleAddingStack(); }
    void processAddingStack() override { gf_processAddingStack(); }
    std::vector<AircraftView> liveAircraft() override { return gf_liveAircraftViews(); }
    std::vector<AircraftView> staticAircraft() override { return gf_staticAircraftViews(); }
    AircraftCounts counts() override { return gf_aircraftCounts(); }
    void removeAircraftFromSim(uint32_t id) override { gf_removeAircraftFromSim(id); }
    void removeAircraftAtStand() override { gf_removeAircraftAtStand(); }
    std::optional<uint32_t> takeDuplicateCheckId() override { return gf_takeDuplicateCheckId(); }
    void checkDuplicatesOf(uint32_t id) override { gf_checkDuplicatesOf(id); }
    void flushStaticAircraft() override { gf_flushStaticAircraft(); }
    void collisionAvoidanceWithStatic(uint32_t id) override { gf_collisionAvoidanceWithStatic(id); }
    void setTrafficReferencePosition(const LatLon& position) override { trafficReferencePosition = position; }
    void queueParkedNavLights(bool on) override { gf_queueParkedNavLights(on); }
    void enforceMaxLive() override { gf_enforceMaxLive(); }

    void checkReadersAlive() override { gf_checkReadersAlive(); }
    void collectCallsigns() override { gf_collectCallsigns(); }
    void sendQs123(int64_t simZuluSeconds) override { gf_sendQs123(simZuluSeconds); }
    void sendOwnPosition() override { gf_sendOwnPosition(); }

    void handleParkAirports(bool initial) override { gf_handleParkAirports(initial); }
    void handleParkAirportAnswers() override { gf_handleParkAirportAnswers(); }
    bool reservedStandNamed() override { return !gf_userReservedStand().empty(); }
    bool checkReservedStand(std::string& message) override { return gf_checkReservedStand(true, message); }
    bool staticParkingBusy() override { return gf_staticParkingBusy(); }
    void setStaticParkingBusy() override { gf_setStaticParkingBusy(); }
    bool staticParkingOn() override { return gf_staticParkingOn(); }
    bool parkAirportHasStands() override { return gf_parkAirportHasStands(); }
    void adjustParking() override { gf_adjustParking(); }
    void putParkAirportFirst(const std::string& code, const LatLon& position) override {
        gf_putParkAirportFirst(code, position);
    }

    void logUnmatchedAircraft() override { gf_logUnmatchedAircraft(); }
    void clearUnmatchedAircraft() override { gf_clearUnmatchedAircraft(); }
    void liveryMatchingSummary() override { gf_liveryMatchingSummary(); }
    void clearRequestedLiveryTitles() override { gf_clearRequestedLiveryTitles(); }
    void clearLiveryTables() override { gf_clearLiveryTables(); }
    void updateAutoRange() override { gf_updateAutoRange(); }
};

}  // namespace

LoopDriver& gf_trafficLoopDriver() {
    static TrafficLoopDriver driver;
    return driver;
}

}  // namespace vorn
