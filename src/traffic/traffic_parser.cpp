// The Traffic Reader's side of a datagram: split, read the fields by
// position, filter, test for the ground and queue the record.
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "core/atmosphere.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/panel/panel_state.h"
#include "core/panel/window_area.h"
#include "core/settings.h"
#include "core/traffic_time.h"
#include "traffic/datagram_fields.h"
#include "traffic/incoming_traffic.h"
#include "traffic/live_traffic.h"
#include "traffic/traffic_filters.h"
#include "traffic/udp_reader.h"
#include "traffic/udp_readers.h"

namespace vorn {
namespace {

// Field numbers of a traffic datagram.
enum Field : size_t {
    kHexid = 1,
    kLat = 2,
    kLon = 3,
    kAltitude = 4,
    kVerticalSpeed = 5,
    kTrack = 7,
    kGroundSpeed = 8,
    kCallsign = 9,
    kType = 10,
    kRegistration = 11,
    kOrigin = 12,
    kDestination = 13,
    kTimestamp = 14,
    kSource = 17,
    kTrueAirspeed = 20,
    kRoll = 23,
    kTrueHeading = 25,
    kCategory = 28,
};

constexpr uint32_t kLowestLiveId = 10000;
constexpr size_t kMaxRegistrationLength = 12;
constexpr double kNullIslandDeg = 0.0001;
constexpr double kMaxTrueHeadingDeg = 360.0;
// Sender's "no value" for the true airspeed and the bank.
constexpr double kNoValue = -1.0;

[[noreturn]] void lf_fail(std::string message) { throw std::runtime_error(std::move(message)); }

double lf_number(std::string_view field, std::string_view label) {
    const auto value = gf_readNumber(field);
    if (!value) lf_fail(fmt::format("{}:{}", label, field));
    return *value;
}

// The default true airspeed by altitude, feet to knots.
double lf_defaultAirspeed(double altitudeFt) {
    if (altitudeFt <= 2000) return 180;
    if (altitudeFt <= 5000) return 220;
    if (altitudeFt <= 10000) return 250;
    if (altitudeFt <= 20000) return 350;
    return 430;
}

}  // namespace

TrafficReader::TrafficReader() : UdpReader("Traffic Reader") { fields.reserve(64); }

void TrafficReader::onDatagram(std::string_view datagram) {
    if (datagram.find(" VEH") != std::string_view::npos) return;
    fields.clear();
    gf_splitFields(datagram, fields);
    if (fields.size() < kMinFields) {
        shortDatagramCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    processLineSub(datagram);
}

void TrafficReader::processLineSub(std::string_view datagram) {
    try {
        TrafficRecord record;
        record.timestamp = lf_number(fields[kTimestamp], "timestamp");
        trafficTime.store(record.timestamp);
        record.lat = lf_number(fields[kLat], "lat");
        record.lon = lf_number(fields[kLon], "lon");
        if (record.lat < -90 || record.lat > 90 || record.lon < -180 || record.lon > 180 ||
            (std::fabs(record.lat) <= kNullIslandDeg && std::fabs(record.lon) <= kNullIslandDeg))
            lf_fail(fmt::format("invalid lalo: {}", gf_latLonText(record.lat, record.lon)));
        const LatLon position{record.lat, record.lon};
        if (gf_distanceNm(trafficReferencePosition.load(), position) > rangeNm.load()) return;

        const std::string_view registration = fields[kRegistration];
        if (registration.size() > kMaxRegistrationLength) return;
        record.registration = lf_readStringField(registration);

        const std::string_view callsign = fields[kCallsign];
        if (collectCallsigns.load() && !callsign.empty() && callsign != "null" &&
            callsign.find('@') == std::string_view::npos) {
            std::lock_guard lock(seenMutex_);
            seenCallsigns_.emplace(callsign);
        }

        const std::string_view type = fields[kType];
        if (type != "null" && type != "0" && type != "ZZZZ") record.type = type;
        if (!lf_filterByCategory(record, fields[kCategory])) return;

        if (fields[kSource] == "adsb_icao") {
            const double heading = lf_number(fields[kTrueHeading], "trueheading");
            if (heading > kMaxTrueHeadingDeg) lf_fail(fmt::format("trueheading: {:.2f}", heading));
            if (heading == 0) record.trueHeading = kTwoPi;
            else if (heading > 0) record.trueHeading = heading * kDegToRad;
            record.hasTrueHeading = record.trueHeading.has_value();
        }

        const auto id = gf_readHexid(fields[kHexid]);
        if (!id) lf_fail(fmt::format("hexid incorrect{}", fields[kHexid]));
        if (*id <= kLowestLiveId) return;
        record.id = *id;

        record.groundSpeed = lf_number(fields[kGroundSpeed], "gs");
        const auto altitude = gf_readNumber(fields[kAltitude]);
        if (!altitude) lf_fail(fmt::format("altitude {} incorrect, from: {}", fields[kAltitude], datagram));
        // The report carries pressure altitude; the simulator places by the
        // altitude above sea level, and the park airport's elevation is one:
        // the ground test compares it with the altitude the QNH gives.
        const double qnhCorrection = gf_qnhCorrectionFt(currentQnh.load());
        record.altitude = *altitude + qnhCorrection;
        if (gf_isOnGround(record.altitude, record.groundSpeed, referenceElevation.load())) record.altitude = 0;
        record.airborne = record.altitude > 0;
        if (record.airborne) record.qnhCorrectionFt = qnhCorrection;

        if (callsign == "ERARMTR0" || callsign == "AIRPORT1") return;
        if (callsign.find('@') == std::string_view::npos) record.callsign = lf_readStringField(callsign);
        if (record.registration.empty() && record.callsign.empty()) return;

        if (!record.airborne) {
            if (!gf_groundReportsMirrored(position)) return;
        }

        if (!fields[kTrack].empty()) {
            const auto track = gf_readNumber(fields[kTrack]);
            if (!track) lf_fail(fmt::format("track incorrect {}", fields[kTrack]));
            record.track = *track;
        }
        if (record.track == 0 && record.trueHeading) record.track = *record.trueHeading * kRadToDeg;

        record.verticalSpeed = lf_number(fields[kVerticalSpeed], "vs");
        record.origin = lf_readStringField(fields[kOrigin]);
        record.destination = lf_readStringField(fields[kDestination]);

        if (record.airborne) {
            const double bank = lf_number(fields[kRoll], "roll");
            if (bank != kNoValue && bank != 0) record.roll = -bank * kDegToRad;
        }

        const auto airspeed = gf_readNumber(fields[kTrueAirspeed]);
        if (!airspeed) lf_fail(fmt::format("TAS incorrect{}", fields[kTrueAirspeed]));
        record.trueAirspeed = *airspeed == kNoValue ? lf_defaultAirspeed(record.altitude) : *airspeed;
        record.standing = false;

        gf_queueIncoming(std::move(record));
    } catch (const std::exception& e) {
        gf_logLine(fmt::format("exception in processLineSub: {}", e.what()));
    }
}

void TrafficReader::startCollecting() {
    std::lock_guard lock(seenMutex_);
    seenCallsigns_.clear();
    collectCallsigns.store(true);
}

std::unordered_set<std::string> TrafficReader::takeSeenCallsigns() {
    std::lock_guard lock(seenMutex_);
    collectCallsigns.store(false);
    return std::exchange(seenCallsigns_, {});
}

bool TrafficReader::seenCallsign(const std::string& callsign) {
    std::lock_guard lock(seenMutex_);
    return seenCallsigns_.count(callsign) != 0;
}

void TrafficReader::clearSeenCallsigns() {
    std::lock_guard lock(seenMutex_);
    seenCallsigns_.clear();
}

void TrafficReader::onConnected() {
    mainWindow.trafficReaderLight.store(kReaderDataArriving);
    gf_invalidateArea(WindowArea::Panel);
    mainWindow.qnhReaderLight.store(kReaderDataArriving);
    gf_invalidateArea(WindowArea::Panel);
}

void TrafficReader::onStopped() {
    mainWindow.trafficReaderLight.store(kReaderNotStarted);
    gf_invalidateArea(WindowArea::Panel);
    gf_logLine("Traffic Reader has stopped");
}

}  // namespace vorn
