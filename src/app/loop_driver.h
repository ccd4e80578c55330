#pragma once
// What the main loop asks of the live traffic, the readers, the TCP link, the
// parking and the liveries. The program drives the real ones; tests record.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "traffic/live_traffic.h"

namespace vorn {

class LoopDriver {
public:
    virtual ~LoopDriver() = default;

    // Live traffic.
    virtual void handleAddingStack() = 0;
    virtual void processAddingStack() = 0;
    virtual std::vector<AircraftView> liveAircraft() = 0;
    virtual std::vector<AircraftView> staticAircraft() = 0;
    virtual AircraftCounts counts() = 0;
    virtual void removeAircraftFromSim(uint32_t id) = 0;
    virtual void removeAircraftAtStand() = 0;
    virtual std::optional<uint32_t> takeDuplicateCheckId() = 0;
    virtual void checkDuplicatesOf(uint32_t id) = 0;
    virtual void flushStaticAircraft() = 0;
    virtual void collisionAvoidanceWithStatic(uint32_t id) = 0;
    virtual void setTrafficReferencePosition(const LatLon& position) = 0;
    virtual void queueParkedNavLights(bool on) = 0;
    virtual void enforceMaxLive() = 0;

    // Readers and the TCP link.
    virtual void checkReadersAlive() = 0;
    virtual void collectCallsigns() = 0;
    virtual void sendQs123(int64_t simZuluSeconds) = 0;
    virtual void sendOwnPosition() = 0;

    // Parking.
    virtual void handleParkAirports(bool initial) = 0;
    // Every tick: the park-airport check again once the server's answer it waited for is there.
    virtual void handleParkAirportAnswers() = 0;
    virtual bool reservedStandNamed() = 0;
    virtual bool checkReservedStand(std::string& message) = 0;
    virtual bool staticParkingBusy() = 0;
    virtual void setStaticParkingBusy() = 0;
    virtual bool staticParkingOn() = 0;
    virtual bool parkAirportHasStands() = 0;
    virtual void adjustParking() = 0;
    virtual void putParkAirportFirst(const std::string& code, const LatLon& position) = 0;

    // Liveries and the range.
    virtual void logUnmatchedAircraft() = 0;
    virtual void clearUnmatchedAircraft() = 0;
    virtual void liveryMatchingSummary() = 0;
    virtual void clearRequestedLiveryTitles() = 0;
    virtual void clearLiveryTables() = 0;
    virtual void updateAutoRange() = 0;
};

// The driver of the program: the real subsystems.
LoopDriver& gf_trafficLoopDriver();

}  // namespace vorn
