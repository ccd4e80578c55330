// libFuzzer target: arbitrary bytes as a traffic datagram (through the
// Traffic Reader's receive path, parser and queue) and as a QNH datagram.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "core/settings.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_traffic.h"
#include "traffic/loop_state.h"
#include "traffic/park_airport_state.h"
#include "traffic/realtraffic_detection.h"
#include "traffic/udp_readers.h"

using namespace vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        {
            std::lock_guard lock(loopMutex);
            loopRunning = true;
        }
        trafficReferencePosition = LatLon{44.66, -93.2};
        rangeNm.store(500.0);
        realTrafficDetected.store(true);
        gf_setTrafficParkAirport(ParkAirportPlace{"KMSP", {44.88, -93.22}, 841.0, "MSP"});
        trafficReader.referenceElevation = 841.0;
        return true;
    }();
    (void)ready;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    trafficReader.receiveText(text);
    qnhReader.receiveText(text);
    (void)gf_decodeQnh(text);
    std::lock_guard lock(loopMutex);
    incomingTraffic.clear();
    return 0;
}
