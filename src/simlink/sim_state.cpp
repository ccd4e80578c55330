#include "simlink/sim_state.h"

#include <cmath>

namespace vorn {

std::atomic<bool> simRunning{false};
std::atomic<bool> simRequestFailed{false};
UserAircraftData latestUserData;
UserAircraftData userAircraft;
std::atomic<bool> userOnGround{false};
std::atomic<bool> userDataValid{false};
std::atomic<float> simFrameRate{0.0f};
std::atomic<int64_t> simZuluTime{0};
std::atomic<bool> oneSecondTick{false};
std::atomic<uint32_t> userObjectId{0};
std::atomic<double> userHalfWingspan{std::nan("")};
std::atomic<uint32_t> userCategory{0};
std::atomic<SimHandle> simConnectHandle{nullptr};
std::atomic<bool> simConnected{false};

namespace {
constexpr double kKnownPositionDegrees = 0.0001;
}

bool UserAircraftData::read(RecvBytes data, UserAircraftData& out) {
    if (data.size() < kWireSize) return false;
    double* doubles[] = {&out.latitude, &out.longitude,      &out.pitch,   &out.bank,
                         &out.heading,  &out.altitude,       &out.altAboveGround, &out.groundSpeed};
    size_t offset = 0;
    for (double* value : doubles) {
        *value = gf_recvF64(data, offset);
        offset += 8;
    }
    for (int64_t* value : {&out.zuluTime, &out.zuluDayOfYear, &out.zuluYear, &out.lightStates}) {
        *value = static_cast<int64_t>(gf_recvU64(data, offset));
        offset += 8;
    }
    return true;
}

bool gf_positionKnown(double lat, double lon) {
    return std::fabs(lat) > kKnownPositionDegrees || std::fabs(lon) > kKnownPositionDegrees;
}

bool UserAircraftData::positionKnown() const { return gf_positionKnown(latitude, longitude); }

}  // namespace vorn
