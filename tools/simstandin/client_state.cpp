#include "client_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace standin {
namespace {

constexpr uint32_t kPeriodOnce = 1;
constexpr uint32_t kPeriodSecond = 4;
constexpr uint32_t kObjectTypeAircraft = 2;
constexpr uint32_t kExceptionCreateObjectFailed = 22;
constexpr uint32_t kExceptionUnrecognizedId = 3;
constexpr double kMetersPerNm = 1852.0;
constexpr double kEarthRadiusNm = 3437.746770784939;

double distanceMeters(double lat1, double lon1, double lat2, double lon2) {
    constexpr double rad = 0.017453292519943295;
    const double dLat = (lat2 - lat1) * rad, dLon = (lon2 - lon1) * rad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadiusNm * std::asin(std::sqrt(std::min(1.0, a))) * kMetersPerNm;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

double readF64(const std::string& hex, size_t index) {
    const auto bytes = fromHex(hex.substr(index * 16, 16));
    if (!bytes || bytes->size() != 8) return 0;
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) bits |= static_cast<uint64_t>((*bytes)[i]) << (8 * i);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The data block of a definition for one object; nothing for an unknown one.
std::optional<Bytes> definitionData(const ClientState& s, uint32_t definitionId, uint32_t objectId) {
    const UserAircraft& u = s.user;
    const auto ai = s.objects.find(objectId);
    const bool isUser = objectId == 0 || objectId == u.objectId;
    DataBlock b;
    switch (definitionId) {
        case 407: b.textV(u.title); break;
        case 408: b.text(u.model, 32); break;
        case 409: b.i64(u.onGround ? 1 : 0); break;
        case 403:
            b.f64(u.latitude).f64(u.longitude).f64(0).f64(0).f64(0).f64(u.altitude).f64(u.altAboveGround)
                .f64(u.groundSpeed);
            b.i64(43200).i64(32).i64(2026).i64(0);
            break;
        case 405:
            if (ai == s.objects.end()) return std::nullopt;
            b.f64(6.5).f64(-0.02);
            break;
        case 404:
            if (isUser) {
                b.f64(u.altAboveGround).f64(u.altitude - u.altAboveGround).i64(u.onGround).text("USER", 32);
            } else if (ai != s.objects.end()) {
                const AiObject& o = ai->second;
                b.f64(o.altAboveGround).f64(o.altitude - o.altAboveGround).i64(o.onGround ? 1 : 0).text(o.atcId, 32);
            } else {
                return std::nullopt;
            }
            break;
        default: return std::nullopt;
    }
    return b.bytes();
}

std::vector<Bytes> systemEvent(const ClientState& s, const std::string& name, uint32_t data) {
    const auto id = s.subscribedId(name);
    if (!id) return {};
    return {encodeEvent(0xFFFFFFFFu, *id, data)};
}

std::vector<Bytes> addRemove(const ClientState& s, const std::string& name, uint32_t objectId) {
    const auto id = s.subscribedId(name);
    if (!id) return {};
    return {encodeObjectAddRemove(*id, objectId, kObjectTypeAircraft)};
}

std::vector<Bytes> onRequestData(ClientState& s, const ClientPacket& p) {
    const uint32_t request = p.u32("requestId"), definition = p.u32("definitionId"), object = p.u32("objectId");
    if (p.u32("period") == kPeriodSecond) {
        s.everySecond.push_back({request, definition, object});
        return {};
    }
    if (p.u32("period") != kPeriodOnce) return {};
    const auto data = definitionData(s, definition, object);
    if (!data) return {encodeException(kExceptionUnrecognizedId, p.sendId, 3)};
    const uint32_t objectId = object == 0 ? s.user.objectId : object;
    return {encodeSimObjectData(false, {request, objectId, definition, 1, 1}, *data)};
}

std::vector<Bytes> onRequestDataByType(ClientState& s, const ClientPacket& p) {
    const uint32_t request = p.u32("requestId"), definition = p.u32("definitionId");
    const double radius = p.u32("radiusMeters");
    std::vector<uint32_t> ids{s.user.objectId};
    for (const auto& [id, o] : s.objects) {
        if (distanceMeters(s.user.latitude, s.user.longitude, o.latitude, o.longitude) <= radius) ids.push_back(id);
    }
    std::vector<Bytes> out;
    uint32_t entry = 0;
    for (const uint32_t id : ids) {
        const auto data = definitionData(s, definition, id);
        if (!data) continue;
        out.push_back(encodeSimObjectData(true, {request, id, definition, ++entry, static_cast<uint32_t>(ids.size())},
                                          *data));
    }
    return out;
}

std::vector<Bytes> onCreate(ClientState& s, const ClientPacket& p) {
    if (s.refuseNextCreate) {
        s.refuseNextCreate = false;
        return {encodeException(kExceptionCreateObjectFailed, p.sendId, 0)};
    }
    AiObject o;
    o.objectId = s.nextObjectId++;
    o.title = p.text("containerTitle");
    o.atcId = p.text("tailNumber");
    o.latitude = p.fields.at("latitude").get<double>();
    o.longitude = p.fields.at("longitude").get<double>();
    o.altitude = p.fields.at("altitude").get<double>();
    o.onGround = p.u32("onGround") != 0;
    o.altAboveGround = o.onGround ? 0.0 : 3000.0;
    o.createSendId = p.sendId;
    s.objects[o.objectId] = o;
    // The object is announced before it can show in any in-range reply.
    return addRemove(s, "ObjectAdded", o.objectId);
}

std::vector<Bytes> onObjectCall(ClientState& s, const ClientPacket& p) {
    const auto it = s.objects.find(p.u32("objectId"));
    if (it == s.objects.end()) return {encodeException(kExceptionUnrecognizedId, p.sendId, 1)};
    AiObject& o = it->second;
    if (p.function == "AIReleaseControl") {
        o.released = true;
    } else if (p.function == "TransmitClientEvent") {
        o.clientEvents.emplace_back(p.u32("eventId"), p.u32("data"));
    } else if (p.function == "SetDataOnSimObject") {
        ++o.positionsSet;
        if (p.u32("definitionId") == 402) {
            const std::string data = p.text("data");
            o.latitude = readF64(data, 0);
            o.longitude = readF64(data, 1);
            o.altitude = readF64(data, 5);
        }
    } else if (p.function == "AISetAircraftFlightPlan") {
        o.flightPlanPath = p.text("flightPlanPath");
        o.flightPlan = readWhole(o.flightPlanPath);  // the program deletes the file later
    } else if (p.function == "AIRemoveObject") {
        const uint32_t id = o.objectId;
        s.objects.erase(it);
        return addRemove(s, "ObjectRemoved", id);
    }
    return {};
}

}  // namespace

std::optional<uint32_t> ClientState::subscribedId(const std::string& systemEvent) const {
    for (const auto& [id, name] : subscriptions) {
        if (name == systemEvent) return id;
    }
    return std::nullopt;
}

nlohmann::json ClientState::summary() const {
    nlohmann::json j;
    j["opened"] = opened;
    j["applicationName"] = applicationName;
    j["subscriptions"] = nlohmann::json::object();
    for (const auto& [id, name] : subscriptions) j["subscriptions"][std::to_string(id)] = name;
    j["dataDefinitions"] = nlohmann::json::object();
    for (const auto& [id, data] : dataDefinitions) {
        auto& list = j["dataDefinitions"][std::to_string(id)] = nlohmann::json::array();
        for (const Datum& d : data) list.push_back({{"name", d.name}, {"units", d.units}, {"type", d.type}});
    }
    j["eventMappings"] = nlohmann::json::object();
    for (const auto& [id, name] : eventMappings) j["eventMappings"][std::to_string(id)] = name;
    j["notificationGroups"] = nlohmann::json::object();
    for (const auto& [id, group] : notificationGroups) {
        auto& g = j["notificationGroups"][std::to_string(id)];
        g["members"] = nlohmann::json::array();
        for (const auto& [event, maskable] : group.members) g["members"].push_back({event, maskable});
        g["priority"] = group.priority ? nlohmann::json(*group.priority) : nlohmann::json(nullptr);
    }
    return j;
}

nlohmann::json ClientState::objectTable() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [id, o] : objects) {
        nlohmann::json events = nlohmann::json::array();
        for (const auto& [event, data] : o.clientEvents) events.push_back({event, data});
        list.push_back({{"objectId", id},
                        {"title", o.title},
                        {"atcId", o.atcId},
                        {"latitude", o.latitude},
                        {"longitude", o.longitude},
                        {"altitude", o.altitude},
                        {"foreign", o.foreign},
                        {"released", o.released},
                        {"createSendId", o.createSendId},
                        {"clientEvents", events},
                        {"positionsSet", o.positionsSet},
                        {"flightPlanPath", o.flightPlanPath},
                        {"flightPlan", o.flightPlan}});
    }
    return list;
}

std::vector<Bytes> handlePacket(ClientState& state, const ClientPacket& packet, const OpenPolicy& policy) {
    const std::string& f = packet.function;
    if (f == "Open") {
        if (policy.refuseWithException) return {encodeException(*policy.refuseWithException, packet.sendId, 0)};
        state.opened = true;
        state.applicationName = packet.text("applicationName");
        return {encodeOpen(policy.identity)};
    }
    if (f == "SubscribeToSystemEvent") {
        state.subscriptions[packet.u32("eventId")] = packet.text("eventName");
        // The simulation state is told at once.
        if (packet.text("eventName") == "Sim") return systemEvent(state, "Sim", state.running ? 1 : 0);
    } else if (f == "AddToDataDefinition") {
        state.dataDefinitions[packet.u32("definitionId")].push_back(
            Datum{packet.text("datumName"), packet.text("unitsName"), packet.u32("datumType"),
                  packet.fields.at("epsilon").get<float>(), packet.u32("datumId")});
    } else if (f == "MapClientEventToSimEvent") {
        state.eventMappings[packet.u32("eventId")] = packet.text("eventName");
    } else if (f == "AddClientEventToNotificationGroup") {
        state.notificationGroups[packet.u32("groupId")].members.emplace_back(packet.u32("eventId"),
                                                                             packet.u32("maskable") != 0);
    } else if (f == "SetNotificationGroupPriority") {
        state.notificationGroups[packet.u32("groupId")].priority = packet.u32("priority");
    } else {
        state.requests.push_back(packet);
        if (f == "RequestDataOnSimObject") return onRequestData(state, packet);
        if (f == "RequestDataOnSimObjectType") return onRequestDataByType(state, packet);
        if (f == "AICreateNonATCAircraft") return onCreate(state, packet);
        if (f == "AIReleaseControl" || f == "TransmitClientEvent" || f == "SetDataOnSimObject" ||
            f == "AISetAircraftFlightPlan" || f == "AIRemoveObject") {
            if (f == "TransmitClientEvent" && packet.u32("objectId") == 0) return {};
            return onObjectCall(state, packet);
        }
    }
    return {};
}

std::vector<Bytes> secondTick(ClientState& state) {
    std::vector<Bytes> out;
    if (!state.running) return out;
    for (const PeriodicRequest& r : state.everySecond) {
        const auto data = definitionData(state, r.definitionId, r.objectId);
        if (!data) continue;
        const uint32_t objectId = r.objectId == 0 ? state.user.objectId : r.objectId;
        out.push_back(encodeSimObjectData(false, {r.requestId, objectId, r.definitionId, 1, 1}, *data));
    }
    return out;
}

std::vector<Bytes> frameTick(ClientState& state, float frameRate) {
    const auto id = state.subscribedId("Frame");
    if (!id || !state.running) return {};
    return {encodeFrame(*id, frameRate, 1.0f)};
}

std::optional<std::vector<Bytes>> handleWorldCommand(ClientState& s, const std::string& line, std::string& reply) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    reply = "ok";
    if (verb == "move" || verb == "teleport") {
        double lat = 0, lon = 0;
        if (!(in >> lat >> lon)) {
            reply = "error usage: " + verb + " LAT LON [ALT]";
            return std::vector<Bytes>{};
        }
        s.user.latitude = lat;
        s.user.longitude = lon;
        double alt = 0;
        if (in >> alt) s.user.altitude = alt;
        return std::vector<Bytes>{};
    }
    if (verb == "pause" || verb == "resume") {
        s.running = verb == "resume";
        return systemEvent(s, "Sim", s.running ? 1 : 0);
    }
    if (verb == "flightloaded") return systemEvent(s, "FlightLoaded", 0);
    if (verb == "positionchanged") return systemEvent(s, "PositionChanged", 0);
    if (verb == "refusecreate") {
        s.refuseNextCreate = true;
        return std::vector<Bytes>{};
    }
    if (verb == "addai") {
        AiObject o;
        double offsetNm = 1.0;
        if (!(in >> o.atcId)) {
            reply = "error usage: addai ATCID [DISTANCE_NM [ALT_ABOVE_GROUND]]";
            return std::vector<Bytes>{};
        }
        in >> offsetNm;
        in >> o.altAboveGround;
        o.objectId = s.nextObjectId++;
        o.foreign = true;
        o.title = "Foreign " + o.atcId;
        o.latitude = s.user.latitude + offsetNm / 60.0;
        o.longitude = s.user.longitude;
        o.altitude = s.user.altitude + o.altAboveGround;
        o.onGround = o.altAboveGround <= 0.0;
        s.objects[o.objectId] = o;
        reply = "ok " + std::to_string(o.objectId);
        return addRemove(s, "ObjectAdded", o.objectId);
    }
    if (verb == "removeai") {
        uint32_t id = 0;
        in >> id;
        if (s.objects.erase(id) == 0) {
            reply = "error no object " + std::to_string(id);
            return std::vector<Bytes>{};
        }
        return addRemove(s, "ObjectRemoved", id);
    }
    if (verb == "objects") {
        reply = "ok " + s.objectTable().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return std::vector<Bytes>{};
    }
    if (verb == "title" || verb == "model") {
        std::string rest;
        std::getline(in >> std::ws, rest);
        (verb == "title" ? s.user.title : s.user.model) = rest;
        return std::vector<Bytes>{};
    }
    return std::nullopt;
}

}  // namespace standin
