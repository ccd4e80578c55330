/*
 * Socket-free protocol core of the client. It cuts received bytes into lines, decides what each
 * line calls for, builds the version replies, reads reported positions and times, and moves
 * traffic datagrams around a steering centre. LineSplitter feeds actionFor line by line. A
 * position from an action goes to SteeringCentre::report, which keeps it only while steering is
 * on, and TrafficSteering::steer reads that centre for each datagram. SteeringCentre locks its
 * mutex on every call, so one thread can report while another steers. TrafficSteering has no lock
 * of its own, so its calls must come one at a time.
 */
#include "tcp_client.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace rtstandin {
namespace {

// 180 divided by pi.
constexpr double kDegreesPerRadian = 57.29577951308232;
// Pitch and bank arrive multiplied by 100000.
constexpr double kAttitudeScale = 100000.0;
// Altitude and ground speed arrive multiplied by 1000.
constexpr double kThousandths = 1000.0;
// The position line has exactly seven semicolon-separated fields.
constexpr int kPositionFields = 7;
constexpr std::string_view kVersionRequest = "Qs999=version";
constexpr std::string_view kExit = "exit";
constexpr std::string_view kPositionPrefix = "Qs121=";
constexpr std::string_view kTimePrefix = "Qs123=";

// Serves both parseReplyMode and replyModeName, so each name must be unique.
constexpr std::array<std::pair<ReplyMode, std::string_view>, 5> kModeNames{{
    {ReplyMode::Standard, "standard"},
    {ReplyMode::Professional, "professional"},
    {ReplyMode::Garbage, "garbage"},
    {ReplyMode::Split, "split"},
    {ReplyMode::None, "none"},
}};

// A whole field as a finite number.
std::optional<double> lf_number(std::string_view field) {
    double value = 0;
    // The whole field must parse: "12a" and an empty field fail, and "nan" parses but fails
    // isfinite.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

// Exact, case-sensitive match: "pro" gives nothing.
std::optional<ReplyMode> parseReplyMode(std::string_view name) {
    for (const auto& [mode, text] : kModeNames)
        if (text == name) return mode;
    return std::nullopt;
}

std::string_view replyModeName(ReplyMode mode) {
    for (const auto& [m, text] : kModeNames)
        if (m == mode) return text;
    return "?";
}

// nlohmann::json keeps object keys sorted, so the professional reply dumps as
// {"level":2,"version":"10.0.1"}.
std::vector<std::string> versionReplySegments(ReplyMode mode, std::string_view version) {
    nlohmann::json reply{{"version", version}};
    switch (mode) {
    case ReplyMode::Standard:
        return {reply.dump()};
    case ReplyMode::Professional:
        reply["level"] = 2;
        return {reply.dump()};
    case ReplyMode::Garbage:
        return {"SSH-2.0-OpenSSH_9.2 not a RealTraffic reply\r\n"};
    case ReplyMode::Split: {
        reply["level"] = 2;
        const std::string text = reply.dump();
        // Cuts the text in the middle, so the first segment alone is never complete JSON.
        const size_t half = text.size() / 2;
        return {text.substr(0, half), text.substr(half)};
    }
    case ReplyMode::None:
        break;
    }
    return {};
}

// Appends the bytes and takes out each complete line, dropping one CR before its LF; the
// incomplete tail stays in rest_ for the next call.
std::vector<std::string> LineSplitter::feed(std::string_view bytes) {
    rest_.append(bytes);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = rest_.find('\n', start)) != std::string::npos; start = end + 1) {
        size_t stop = end;
        // stop > start keeps an empty line "\n" from looking at a byte before it.
        if (stop > start && rest_[stop - 1] == '\r') --stop;
        lines.push_back(rest_.substr(start, stop - start));
    }
    // The consumed lines are erased once, after the loop, rather than one by one.
    rest_.erase(0, start);
    return lines;
}

std::optional<ReportedPosition> parsePositionLine(std::string_view line) {
    if (line.substr(0, kPositionPrefix.size()) != kPositionPrefix) return std::nullopt;
    line.remove_prefix(kPositionPrefix.size());
    std::array<double, kPositionFields> values{};
    for (int i = 0; i < kPositionFields; ++i) {
        const size_t cut = line.find(';');
        // Every field but the last must end at ';' and the last must not, so both six and eight
        // fields fail.
        if ((cut == std::string_view::npos) != (i == kPositionFields - 1)) return std::nullopt;
        const auto value = lf_number(line.substr(0, cut));
        if (!value) return std::nullopt;
        values[static_cast<size_t>(i)] = *value;
        line.remove_prefix(cut == std::string_view::npos ? line.size() : cut + 1);
    }
    ReportedPosition p;
    // Example: 5000 gives 0.05 rad, 1234500 gives 1234.5 ft, 0.907571 rad gives about 52 degrees;
    // the heading is already in radians.
    p.pitchRad = values[0] / kAttitudeScale;
    p.bankRad = values[1] / kAttitudeScale;
    p.headingRad = values[2];
    p.altitudeFt = values[3] / kThousandths;
    p.groundSpeedKt = values[4] / kThousandths;
    p.latDeg = values[5] * kDegreesPerRadian;
    p.lonDeg = values[6] * kDegreesPerRadian;
    return p;
}

// A value too large for int64 fails from_chars and gives nothing.
std::optional<int64_t> parseTimeLine(std::string_view line) {
    if (line.substr(0, kTimePrefix.size()) != kTimePrefix) return std::nullopt;
    line.remove_prefix(kTimePrefix.size());
    int64_t millis = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), millis);
    if (error != std::errc() || end != line.data() + line.size()) return std::nullopt;
    // Integer division truncates toward zero: 1700000000999 ms gives 1700000000 s.
    return millis / 1000;
}

// The checks run in this order; a line matching none gives an empty action.
LineAction actionFor(std::string_view line, ReplyMode mode, std::string_view version) {
    LineAction action;
    if (line == kVersionRequest) action.send = versionReplySegments(mode, version);
    else if (line == kExit) action.end = true;
    else if (auto position = parsePositionLine(line)) action.position = position;
    else action.simTime = parseTimeLine(line);
    return action;
}

void SteeringCentre::setSteering(bool on) {
    std::lock_guard lock(mutex_);
    steering_ = on;
}

bool SteeringCentre::steering() const {
    std::lock_guard lock(mutex_);
    return steering_;
}

// Positions reported while steering is off are ignored.
bool SteeringCentre::report(const ReportedPosition& position) {
    std::lock_guard lock(mutex_);
    if (!steering_) return false;
    // Turning steering off later does not clear the centre; centre() keeps returning the last one.
    centre_ = std::make_pair(position.latDeg, position.lonDeg);
    return true;
}

std::optional<std::pair<double, double>> SteeringCentre::centre() const {
    std::lock_guard lock(mutex_);
    return centre_;
}

std::string TrafficSteering::steer(std::string_view datagram) {
    const auto centre = centre_.centre();
    // Without a centre, or for a non-traffic datagram such as a QNH object, the datagram is copied
    // unchanged.
    if (!centre || datagram.substr(0, 6) != "RTTFC,") return std::string(datagram);
    // Fields 1 to 3: hexid, latitude, longitude.
    std::array<size_t, 5> commas{};
    size_t at = 0;
    // Finds the first five commas; with fewer the datagram passes unchanged.
    for (size_t i = 0; i < commas.size(); ++i) {
        at = datagram.find(',', i == 0 ? 0 : at + 1);
        if (at == std::string_view::npos) return std::string(datagram);
        commas[i] = at;
    }
    // Field i is the text between comma i and comma i+1: 0 hexid, 1 latitude, 2 longitude.
    const auto field = [&](size_t i) { return datagram.substr(commas[i] + 1, commas[i + 1] - commas[i] - 1); };
    const auto lat = lf_number(field(1));
    const auto lon = lf_number(field(2));
    if (!lat || !lon) return std::string(datagram);
    const std::string_view hexid = field(0);
    // std::less<> lets the string_view look up without building a string.
    auto group = groupOf_.find(hexid);
    if (group == groupOf_.end()) {
        size_t index = 0;
        // Joins the first anchor within kGroupDegrees in both latitude and longitude; otherwise
        // this report becomes a new anchor. A hexid keeps its group for the object's lifetime.
        while (index < anchors_.size() && (std::fabs(anchors_[index].first - *lat) > kGroupDegrees ||
                                           std::fabs(anchors_[index].second - *lon) > kGroupDegrees))
            ++index;
        if (index == anchors_.size()) anchors_.emplace_back(*lat, *lon);
        group = groupOf_.emplace(std::string(hexid), index).first;
    }
    const auto& anchor = anchors_[group->second];
    // Keeps the aircraft's offset from its anchor: 47.5, 8.6 with anchor 47.45, 8.55 and centre
    // 52, 4 gives 52.05, 4.05.
    const double newLat = std::clamp(*lat + centre->first - anchor.first, -89.9, 89.9);
    double newLon = *lon + centre->second - anchor.second;
    // A single wrap brings the longitude back into -180 to 180.
    if (newLon > 180.0) newLon -= 360.0;
    if (newLon < -180.0) newLon += 360.0;
    char position[64];
    std::snprintf(position, sizeof position, "%.6f,%.6f", newLat, newLon);
    // Keeps everything up to the comma after hexid and from the comma after longitude on, so the
    // other fields stay byte for byte.
    return std::string(datagram.substr(0, commas[1] + 1)) + position + std::string(datagram.substr(commas[3]));
}

}  // namespace rtstandin
