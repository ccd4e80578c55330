#pragma once
// The property checks of the movement tests, run after every tick of the
// harness: finite, clamped, no jumps along the ground or in height, the
// height never against the reported vertical trend, on the ground at the
// ground; with the moments seen (activation, lag behind the reports, lowest
// height above ground).
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/geometry.h"
#include "support/traffic_harness.h"
#include "script.h"
#include "trajectory.h"
#include "traffic/category_tables.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_traffic.h"

namespace vorn::test {

inline constexpr double kSecondsPerTick = 0.01;
inline constexpr double kMetresPerSecondPerKt = 0.514444;
// A reported vertical speed at least this fast (ft/min) is a trend up or down.
inline constexpr double kTrendFpm = 250.0;
// In the air the height moves against the reported trend by at most this (ft)
// from the lowest (descending) or highest (climbing) height of the trend.
inline constexpr double kAgainstTrendFt = 50.0;
// The one step at touchdown, where the simulator puts the aircraft on the
// ground, moves the height by at most this (ft).
inline constexpr double kTouchdownSnapFt = 30.0;

// One position report as the script gave it.
struct Reported {
    double t = 0, lat = 0, lon = 0, altitude = 0;
};

inline std::vector<std::string> lf_fields(const std::string& datagram) {
    std::vector<std::string> out;
    std::stringstream in(datagram);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    return out;
}

// Moments and faults seen by the property checks after every tick.
class MovementWatch {
public:
    MovementWatch(TrafficHarness& h, std::optional<double> groundElevationFt) : h_(h), ground_(groundElevationFt) {
        h.afterTick = [this] { check(); };
    }
    ~MovementWatch() { h_.afterTick = nullptr; }

    // The traffic of a script; its QNH datagrams only from `qnhFrom` (s) on.
    void feed(const std::vector<rtstandin::ScriptEntry>& entries, std::optional<double> qnhFrom = std::nullopt) {
        for (const auto& e : entries) {
            if (e.isQnh()) {
                if (qnhFrom && e.offset >= *qnhFrom) h_.addTraffic(e.offset, e.datagram);
                continue;
            }
            h_.addTraffic(e.offset, e.datagram);
            const auto f = lf_fields(e.datagram);
            if (f.size() < 5) continue;
            tracks_[static_cast<uint32_t>(std::stoul(f[1]))].push_back(
                {e.offset, std::stod(f[2]), std::stod(f[3]), std::stod(f[4])});
        }
        for (auto& [id, track] : tracks_)
            std::stable_sort(track.begin(), track.end(), [](const Reported& a, const Reported& b) { return a.t < b.t; });
    }

    // The reported position and altitude (as sent, ft) at time t (s, linear between reports).
    std::optional<Reported> reportedAt(uint32_t id, double t) const {
        const auto it = tracks_.find(id);
        if (it == tracks_.end() || it->second.empty()) return std::nullopt;
        const auto& r = it->second;
        if (t < r.front().t || t > r.back().t) return std::nullopt;
        // The reports are in time order: the first one at or after t, past the first.
        const auto next = std::lower_bound(r.begin() + 1, r.end(), t,
                                           [](const Reported& a, double time) { return a.t < time; });
        if (next == r.end()) return r.back();
        const Reported& b = *next;
        const Reported& a = *(next - 1);
        const double span = b.t - a.t;
        const double f = span > 0 ? (t - a.t) / span : 1.0;
        const auto at = [&](double x, double y) { return x + (y - x) * f; };
        return Reported{t, at(a.lat, b.lat), at(a.lon, b.lon), at(a.altitude, b.altitude)};
    }

    // Checks the trailing of the reported track on these aircraft.
    bool checkTrailing = false;
    std::vector<std::string> faults;
    // Per aircraft: the tick it became active, the largest lag seen (s).
    std::map<uint32_t, uint32_t> activeSince;
    std::map<uint32_t, double> worstLag;
    std::map<uint32_t, double> lowestAgl;
    size_t checkedTicks = 0;

private:
    struct Previous {
        double lat, lon, speedKt, altitude;
        bool airborne;
        uint32_t tick;
    };
    // The reported trend an airborne aircraft follows: its sign and the
    // extreme height reached along it.
    struct Trend {
        int sign = 0;
        double extreme = 0;
    };

    void fault(const LiveAc& ac, const std::string& what) {
        if (faults.size() < 20)
            faults.push_back(fmt::format("tick {} {} ({}): {}", h_.tick(), ac.callsign, gf_phaseName(ac.phase), what));
    }

    double segmentSpeed(const LiveAc& ac) const {
        double gs = 0;
        for (size_t i = 0; i < std::min<size_t>(ac.path.size(), 2); ++i) gs = std::max(gs, ac.path[i].groundSpeed);
        return gs;
    }

    // Height steps: in the air no more than the category climbs in a tick;
    // onto the ground one snap within kTouchdownSnapFt.
    void checkHeight(const LiveAc& ac, const Previous& p) {
        const double step = ac.altitude - p.altitude;
        if (p.airborne && !ac.onGround && std::fabs(step) > ac.maxClimbStep + 1e-9)
            fault(ac, fmt::format("altitude step {:.3f} ft over {:.3f} ft", step, ac.maxClimbStep));
        if (p.airborne && ac.onGround && std::fabs(step) > kTouchdownSnapFt)
            fault(ac, fmt::format("snap of {:.1f} ft onto the ground", step));
    }

    void checkTrend(const LiveAc& ac) {
        Trend& t = trends_[ac.id];
        const double vs = ac.reportedVerticalSpeed;
        const int sign = ac.onGround ? 0 : vs <= -kTrendFpm ? -1 : vs >= kTrendFpm ? 1 : 0;
        if (sign != t.sign) t = {sign, ac.altitude};
        if (sign == 0) return;
        t.extreme = sign < 0 ? std::min(t.extreme, ac.altitude) : std::max(t.extreme, ac.altitude);
        const double against = sign < 0 ? ac.altitude - t.extreme : t.extreme - ac.altitude;
        if (against > kAgainstTrendFt)
            fault(ac, fmt::format("{:.0f} ft {} while the reports {} at {:.0f} ft/min", against,
                                  sign < 0 ? "up" : "down", sign < 0 ? "descend" : "climb", vs));
    }

    void check() {
        const uint32_t now = h_.tick();
        ++checkedTicks;
        std::map<uint32_t, Previous> seen;
        for (const LiveAc& ac : liveTraffic.liveAircraft) {
            if (ac.status != LiveAcStatus::active || ac.objectId == 0) continue;
            activeSince.emplace(ac.id, now);
            for (const double v : {ac.lat, ac.lon, ac.altitude, ac.pitch, ac.bank, ac.heading})
                if (!std::isfinite(v)) fault(ac, "not finite");
            if (ac.lat < -90 || ac.lat > 90 || ac.lon <= -180 || ac.lon > 180) fault(ac, "position out of range");
            if (ac.heading < 0 || ac.heading >= kTwoPi) fault(ac, fmt::format("heading {}", ac.heading));
            if (std::fabs(ac.bank) > gf_maxBankRad(ac.sizeCategory) + 1e-9) fault(ac, fmt::format("bank {}", ac.bank));
            if (ac.pitch < gf_maxNoseUpPitchRad(ac.sizeCategory) - 1e-9 ||
                ac.pitch > gf_maxNoseDownPitchRad(ac.sizeCategory) + 1e-9)
                fault(ac, fmt::format("pitch {}", ac.pitch));
            const double speed = segmentSpeed(ac);
            if (const auto p = previous_.find(ac.id); p != previous_.end() && p->second.tick + 1 == now) {
                const double stepM = gf_distanceNm(p->second.lat, p->second.lon, ac.lat, ac.lon) * kMetersPerNauticalMile;
                const double limit =
                    1.5 * std::max(speed, p->second.speedKt) * kMetresPerSecondPerKt * kSecondsPerTick + 1.0;
                if (stepM > limit) fault(ac, fmt::format("step {:.2f} m over {:.2f} m", stepM, limit));
                checkHeight(ac, p->second);
            }
            checkTrend(ac);
            seen[ac.id] = {ac.lat, ac.lon, speed, ac.altitude, !ac.onGround, now};
            if (ground_ && ac.onGround && groundReported_.count(ac.id)) {
                if (ac.altitude < *ground_ - 1.0) fault(ac, fmt::format("under the ground at {:.1f} ft", ac.altitude));
                if (!ac.derotating && ac.flareStage == 0 && ac.phase != LiveAcPhase::take_off &&
                    ac.pitch != ac.groundPitch)
                    fault(ac, fmt::format("pitch {} on the ground", ac.pitch));
            }
            if (ac.onGround && ac.altitude > 0 && ground_ && std::fabs(ac.altitude - *ground_ - 8.0) < 1.0)
                groundReported_.insert(ac.id);
            if (!ac.onGround) {
                auto& low = lowestAgl.emplace(ac.id, ac.heightAboveGround).first->second;
                low = std::min(low, ac.heightAboveGround);
            }
            if (checkTrailing && !ac.onGround && ac.extendCount < 1) trail(ac, now);
        }
        previous_ = std::move(seen);
        std::erase_if(trends_, [&](const auto& t) { return !previous_.count(t.first); });
    }

    // The lag behind the reports: the time back to the reported position
    // closest to the aircraft, searched 24 to 40 s back.
    void trail(const LiveAc& ac, uint32_t now) {
        const double t = now * kSecondsPerTick;
        // Settled: 20 s after activation, and inside the reported track.
        if (now - activeSince[ac.id] < 2000) return;
        if (!reportedAt(ac.id, t - 40) || !reportedAt(ac.id, t - 24)) return;
        double best = INFINITY, lag = 0;
        for (double back = 24; back <= 40; back += 0.1) {
            const auto p = reportedAt(ac.id, t - back);
            const double d = gf_distanceNm(p->lat, p->lon, ac.lat, ac.lon);
            if (d < best) {
                best = d;
                lag = back;
            }
        }
        auto& worst = worstLag.emplace(ac.id, lag).first->second;
        if (std::fabs(lag - 30) > std::fabs(worst - 30)) worst = lag;
    }

    TrafficHarness& h_;
    std::optional<double> ground_;
    std::map<uint32_t, std::vector<Reported>> tracks_;
    std::map<uint32_t, Previous> previous_;
    std::map<uint32_t, Trend> trends_;
    std::set<uint32_t> groundReported_;
};

inline std::vector<rtstandin::ScriptEntry> lf_flights(const std::string& text) {
    std::istringstream in(text);
    return rtstandin::generateTraffic(rtstandin::readTrajectories(in, "test"), 1.7e9);
}

// The client events of one kind, with their ticks.
inline std::vector<std::pair<uint32_t, uint32_t>> lf_events(const TrafficHarness& h, uint32_t eventId) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (size_t i = 0; i < h.sim.clientEvents.size(); ++i)
        if (h.sim.clientEvents[i].eventId == eventId) out.emplace_back(h.sim.clientEventTicks[i], h.sim.clientEvents[i].value);
    return out;
}

inline bool lf_hasEvent(const TrafficHarness& h, uint32_t eventId, uint32_t value) {
    const auto e = lf_events(h, eventId);
    return std::any_of(e.begin(), e.end(), [&](const auto& p) { return p.second == value; });
}

// Runs until the traffic is played and every aircraft and object is gone.
inline void lf_playOut(TrafficHarness& h, uint32_t limitTicks = 200000) {
    while (h.trafficLeft() && h.tick() < limitTicks) h.run(100);
    EXPECT_TRUE(h.runUntilEmpty(limitTicks)) << "aircraft left: " << liveTraffic.liveAircraft.size();
    EXPECT_TRUE(h.violations.empty()) << h.violations.front();
}

}  // namespace vorn::test
