#pragma once
// The TCP client side of RealTraffic, as the program's link expects it: the
// answer to the version request, the lines the program sends, and the
// position it reports, around which the traffic can be steered. Portable;
// the client role (tcp_client_role.*) runs it on its sockets.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rtstandin {

// How the client answers "Qs999=version".
enum class ReplyMode {
    Standard,      // {"version":V} (no level: the standard edition)
    Professional,  // {"version":V,"level":2}
    Garbage,       // a text that is not JSON
    Split,         // the professional reply in two TCP segments
    None,          // no answer at all
};

std::optional<ReplyMode> parseReplyMode(std::string_view name);
std::string_view replyModeName(ReplyMode mode);

// The segments sent in answer to the version request (none for None); the
// client waits a little between two segments.
std::vector<std::string> versionReplySegments(ReplyMode mode, std::string_view version);

// Cuts the received bytes into lines ending in "\r\n" (or a bare "\n"); a
// line still incomplete waits for its rest.
class LineSplitter {
public:
    std::vector<std::string> feed(std::string_view bytes);
    // Bytes of a line not yet complete.
    size_t pending() const { return rest_.size(); }

private:
    std::string rest_;
};

// The user aircraft as a "Qs121=" line reports it, in ordinary units.
struct ReportedPosition {
    double pitchRad = 0;
    double bankRad = 0;
    double headingRad = 0;
    double altitudeFt = 0;
    double groundSpeedKt = 0;
    double latDeg = 0;
    double lonDeg = 0;
};

// "Qs121=pitch*1e5;bank*1e5;heading;altitude*1000;speed*1000;lat rad;lon rad";
// nothing for a line of another form or with a field that is not a number.
std::optional<ReportedPosition> parsePositionLine(std::string_view line);
// "Qs123=unix milliseconds": the simulator's time in Unix seconds.
std::optional<int64_t> parseTimeLine(std::string_view line);

// What the client does with one received line.
struct LineAction {
    std::vector<std::string> send;  // segments to send back, in order
    bool end = false;               // "exit": the client ends
    std::optional<ReportedPosition> position;
    std::optional<int64_t> simTime;
};
LineAction actionFor(std::string_view line, ReplyMode mode, std::string_view version);

// The centre of the traffic: the last reported position while steering is
// on. The traffic side reads it from its own thread.
class SteeringCentre {
public:
    void setSteering(bool on);
    bool steering() const;
    // Takes a reported position; true when it moved the centre.
    bool report(const ReportedPosition& position);
    // The centre (latitude, longitude in degrees); nothing before the first
    // report while steering.
    std::optional<std::pair<double, double>> centre() const;

private:
    mutable std::mutex mutex_;
    bool steering_ = false;
    std::optional<std::pair<double, double>> centre_;
};

// Moves traffic datagrams ("RTTFC,hexid,lat,lon,...") to the steering
// centre: each group of aircraft that starts within kGroupDegrees of each
// other keeps its shape, and its first aircraft's first report lands on the
// centre. Without a centre the datagrams go out as they are.
class TrafficSteering {
public:
    static constexpr double kGroupDegrees = 2.0;
    explicit TrafficSteering(const SteeringCentre& centre) : centre_(centre) {}
    std::string steer(std::string_view datagram);

private:
    const SteeringCentre& centre_;
    std::vector<std::pair<double, double>> anchors_;      // first report of each group
    std::map<std::string, size_t, std::less<>> groupOf_;  // hexid -> its group
};

}  // namespace rtstandin
