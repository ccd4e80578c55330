// Parse cost of one real-format traffic datagram, from the split to the
// queued record, against a plain split of the same line in the same process.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bench.h"
#include "core/settings.h"
#include "traffic/datagram_fields.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_traffic.h"
#include "traffic/loop_state.h"
#include "traffic/realtraffic_detection.h"
#include "traffic/udp_readers.h"

using namespace vorn;

namespace {

// A recorded 42-field datagram of an airborne B739 near KMSP.
constexpr std::string_view kDatagram =
    "RTTFC,11298587,44.658371,-93.215463,10025,-1600,0,353.7,292.8,DAL1812,B739,N899DN,null,MSP,1738717307.819,"
    "X2,DL1812,adsb_icao,9950,-1,-1,-1,-1,-1,-1,-1,-1,none,A3,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1";
constexpr long kOps = 200000;
// The worker drains the queue meanwhile; here it is emptied this often.
constexpr long kDrainEvery = 1000;

}  // namespace

int main() {
    {
        std::lock_guard lock(loopMutex);
        loopRunning = true;
    }
    trafficReferencePosition = LatLon{44.66, -93.2};
    rangeNm.store(100.0);
    realTrafficDetected.store(true);

    long queued = 0;
    const auto parse = bench::measure(
        [&](long n) {
            for (long i = 0; i < n; ++i) {
                trafficReader.onDatagram(kDatagram);
                if (i % kDrainEvery == kDrainEvery - 1) {
                    std::lock_guard lock(loopMutex);
                    queued += static_cast<long>(incomingTraffic.size());
                    incomingTraffic.clear();
                }
            }
        },
        kOps);
    std::vector<std::string_view> fields;
    fields.reserve(64);
    const auto split = bench::measure(
        [&](long n) {
            for (long i = 0; i < n; ++i) {
                fields.clear();
                gf_splitFields(kDatagram, fields);
                bench::keep(fields);
            }
        },
        kOps);
    bench::report("parse: split to queued record", parse);
    bench::report("split only (same line)", split);
    std::printf("ratio parse/split: %.1f (records queued: %ld)\n", parse.medianNsPerOp / split.medianNsPerOp, queued);
    return queued > 0 ? 0 : 1;
}
