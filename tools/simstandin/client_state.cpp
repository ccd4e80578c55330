/*
 * Turns each decoded client packet into the messages a simulator would send back, and keeps the
 * client's registrations and a small world in one ClientState: the user aircraft plus AI objects.
 * handlePacket refuses everything until an Open is accepted. It then hands each function to a
 * handler that checks ids against the registered definitions and the object table, and refuses a
 * bad id with an EXCEPTION that names the offending parameter. Timers call secondTick and
 * frameTick for periodic data and frames, and handleWorldCommand lets control commands reshape the
 * world. worldChange and closeClient turn the resulting object changes into journal entries.
 */
#include "client_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "wire.h"

namespace standin {
namespace {

using wire::kExceptionCreateObjectFailed;
using wire::kExceptionInvalidDataSize;
using wire::kExceptionNameUnrecognized;
using wire::kExceptionUnopened;
using wire::kExceptionUnrecognizedId;
using wire::kObjectTypeAircraft;
using wire::kPeriodOnce;
using wire::kPeriodSecond;

// Parameter indexes that an EXCEPTION names (the handle is parameter 0).
constexpr uint32_t kParamRequestDefinition = 2;  // RequestDataOnSimObject(Type)
constexpr uint32_t kParamRequestObject = 3;      // RequestDataOnSimObject
constexpr uint32_t kParamSetDefinition = 1;      // SetDataOnSimObject
constexpr uint32_t kParamSetUnitSize = 5;
constexpr uint32_t kParamObject = 1;             // the AI calls and TransmitClientEvent
constexpr uint32_t kParamDatumName = 2;          // AddToDataDefinition
constexpr uint32_t kParamUnits = 3;
constexpr uint32_t kParamDatumType = 4;
constexpr double kMetersPerNm = 1852.0;
// Earth radius in nautical miles; distanceMeters converts to meters with kMetersPerNm only at the
// end.
constexpr double kEarthRadiusNm = 3437.746770784939;

double distanceMeters(double lat1, double lon1, double lat2, double lon2) {
    // Degrees-to-radians factor (pi / 180).
    constexpr double rad = 0.017453292519943295;
    const double dLat = (lat2 - lat1) * rad, dLon = (lon2 - lon1) * rad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // a is clamped to 1 because rounding can push it slightly above 1 for nearly opposite points,
    // and sqrt/asin of such a value would give NaN.
    return 2 * kEarthRadiusNm * std::asin(std::sqrt(std::min(1.0, a))) * kMetersPerNm;
}

// Reads the file's bytes unchanged, in binary mode with no newline translation. A file that cannot
// be opened yields an empty string, the same as an empty file.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The data of a registered definition for one aircraft: its data in the
// order, units and types the client registered them.
Bytes definitionData(const std::vector<Datum>& definition, const Aircraft& aircraft) {
    // Reads each datum's variable from the aircraft in registration order, so the bytes follow the
    // layout the client registered for this definition.
    DataBlock block;
    for (const Datum& d : definition) {
        const SimVar* var = gf_findSimVar(d.name);  // checked when the datum was registered
        SimValue value = var->get(aircraft);
        // Only numeric values are scaled, by the factor between the variable's dimension and the
        // client's units. With no known factor the value goes out unscaled, and non-numeric values
        // pass through as they are.
        if (auto* number = std::get_if<double>(&value)) *number *= gf_unitFactor(var->dimension, d.units).value_or(1.0);
        gf_appendDatum(block, d.type, value);
    }
    return block.bytes();
}

// Null for a definition id that never had a datum accepted, because onAddToDataDefinition creates
// the entry only on success.
const std::vector<Datum>* registeredDefinition(const ClientState& s, uint32_t definitionId) {
    const auto it = s.dataDefinitions.find(definitionId);
    return it == s.dataDefinitions.end() ? nullptr : &it->second;
}

// The datum's variable, units and type must be known and fit together; the
// EXCEPTION otherwise.
std::vector<Bytes> onAddToDataDefinition(ClientState& s, const ClientPacket& p) {
    Datum datum{p.text("datumName"), p.text("unitsName"), p.u32("datumType"), p.fields.at("epsilon").get<float>(),
                p.u32("datumId")};
    // Checks run in the order name, units, type, so the EXCEPTION's parameter index tells the
    // client which one failed first.
    const SimVar* var = gf_findSimVar(datum.name);
    if (var == nullptr) return {encodeException(kExceptionNameUnrecognized, p.sendId, kParamDatumName)};
    if (!gf_unitFactor(var->dimension, datum.units))
        return {encodeException(kExceptionNameUnrecognized, p.sendId, kParamUnits)};
    if (!gf_typeFits(var->dimension, datum.type))
        return {encodeException(kExceptionUnrecognizedId, p.sendId, kParamDatumType)};
    // operator[] creates the definition on its first accepted datum. A refused datum leaves no
    // trace, so a definition whose data were all refused stays unknown to the request handlers.
    s.dataDefinitions[p.u32("definitionId")].push_back(std::move(datum));
    return {};
}

// Applies one block of SetDataOnSimObject to an aircraft, read by the
// registered definition; the EXCEPTION when it does not fit.
std::vector<Bytes> onSetData(const ClientState& s, const ClientPacket& p, Aircraft& aircraft) {
    // All validation runs before any value is written, so a refused packet leaves the aircraft
    // untouched.
    const auto* definition = registeredDefinition(s, p.u32("definitionId"));
    if (definition == nullptr) return {encodeException(kExceptionUnrecognizedId, p.sendId, kParamSetDefinition)};
    size_t blockSize = 0;
    for (const Datum& d : *definition) {
        // A type for which gf_datumSize gives no fixed size makes the block unreadable, so it is
        // refused as a size error on the unitSize parameter.
        const size_t size = gf_datumSize(d.type).value_or(0);
        if (size == 0) return {encodeException(kExceptionInvalidDataSize, p.sendId, kParamSetUnitSize)};
        blockSize += size;
    }
    const auto data = fromHex(p.text("data"));
    // unitSize must equal the sum of the datum sizes, and the data must hold at least that many
    // bytes. Example: two 8-byte data need unitSize 16 and at least 16 bytes. Only the first block
    // is applied.
    if (p.u32("unitSize") != blockSize || !data || data->size() < blockSize)
        return {encodeException(kExceptionInvalidDataSize, p.sendId, kParamSetUnitSize)};
    size_t offset = 0;
    for (const Datum& d : *definition) {
        const SimVar* var = gf_findSimVar(d.name);
        // Each datum is read at its running offset. A datum that is not numeric, or whose variable
        // has no setter, is skipped, but its bytes are still stepped over so later data stay
        // aligned.
        const auto number = gf_readNumberDatum(std::span(*data).subspan(offset), d.type);
        // Divides by the same factor definitionData multiplies by, turning client units back into
        // the variable's dimension. Example: with a factor of 2, a sent 10 is stored as 5.
        if (var->set != nullptr && number) var->set(aircraft, *number / gf_unitFactor(var->dimension, d.units).value_or(1.0));
        offset += gf_datumSize(d.type).value_or(0);
    }
    return {};
}

// Sends a system event only when the client subscribed to it under that name, using the event id
// the client chose. data carries values such as the Sim running flag.
std::vector<Bytes> systemEvent(const ClientState& s, const std::string& name, uint32_t data) {
    const auto id = s.subscribedId(name);
    if (!id) return {};
    return {encodeEvent(0xFFFFFFFFu, *id, data)};
}

// Announces an aircraft object added or removed, under the client's event id for name. Nothing is
// sent when the client did not subscribe.
std::vector<Bytes> addRemove(const ClientState& s, const std::string& name, uint32_t objectId) {
    const auto id = s.subscribedId(name);
    if (!id) return {};
    return {encodeObjectAddRemove(*id, objectId, kObjectTypeAircraft)};
}

// Both the definition and the object must exist before the period is looked at, so a bad id is
// refused even for a period that would send nothing.
std::vector<Bytes> onRequestData(ClientState& s, const ClientPacket& p) {
    const uint32_t request = p.u32("requestId"), definitionId = p.u32("definitionId"), object = p.u32("objectId");
    const auto* definition = registeredDefinition(s, definitionId);
    if (definition == nullptr) return {encodeException(kExceptionUnrecognizedId, p.sendId, kParamRequestDefinition)};
    const Aircraft* aircraft = s.aircraft(object);
    if (aircraft == nullptr) return {encodeException(kExceptionUnrecognizedId, p.sendId, kParamRequestObject)};
    // A per-second request is only recorded here; secondTick sends its data under the same
    // request, definition and object ids.
    if (p.u32("period") == kPeriodSecond) {
        s.everySecond.push_back({request, definitionId, object});
        return {};
    }
    // Any period other than second and once is accepted and answered with nothing.
    if (p.u32("period") != kPeriodOnce) return {};
    // The reply carries the aircraft's own object id, so a request made with wire::kUserObjectId
    // is answered with user.objectId, as entry 1 of 1.
    return {encodeSimObjectData(false, {request, aircraft->objectId, definitionId, 1, 1},
                                definitionData(*definition, *aircraft))};
}

std::vector<Bytes> onRequestDataByType(ClientState& s, const ClientPacket& p) {
    const uint32_t request = p.u32("requestId"), definitionId = p.u32("definitionId");
    const auto* definition = registeredDefinition(s, definitionId);
    if (definition == nullptr) return {encodeException(kExceptionUnrecognizedId, p.sendId, kParamRequestDefinition)};
    // The radius arrives as a whole number of meters and is compared with the computed distance.
    const double radius = p.u32("radiusMeters");
    // The user aircraft is always the first entry, whatever the radius. Objects follow in
    // ascending id order, as the map stores them.
    std::vector<const Aircraft*> inRange{&s.user};
    for (const auto& [id, o] : s.objects) {
        if (distanceMeters(s.user.latitude, s.user.longitude, o.latitude, o.longitude) <= radius) inRange.push_back(&o);
    }
    std::vector<Bytes> out;
    uint32_t entry = 0;
    // Entries are numbered from 1, and every message carries the same total. Example: the user
    // plus two objects in range give entries 1/3, 2/3 and 3/3.
    for (const Aircraft* a : inRange) {
        out.push_back(encodeSimObjectData(
            true, {request, a->objectId, definitionId, ++entry, static_cast<uint32_t>(inRange.size())},
            definitionData(*definition, *a)));
    }
    return out;
}

// On flat ground: the object's reference point stays at least its centre of
// gravity's height above the ground, and it is on the ground there.
void lf_settle(const ClientState& s, AiObject& o) {
    // Without flatGround the object's altitude and on-ground flag stay as they were given.
    if (!s.flatGround) return;
    // Ground elevation comes from the user aircraft. Example: the user is at 1416 ft with 0 ft
    // above ground, and cgHeight is 5. An object given 1400 ft becomes 1421 ft, on the ground, 5
    // ft above it. One given 2000 ft stays airborne at 584 ft above ground.
    const double ground = s.user.altitude - s.user.altAboveGround;
    o.onGround = o.altitude <= ground + o.cgHeight;
    if (o.onGround) o.altitude = ground + o.cgHeight;
    o.altAboveGround = o.altitude - ground;
}

std::vector<Bytes> onCreate(ClientState& s, const ClientPacket& p) {
    // The simulator answers a creation it cannot carry out (for example a
    // title it has no aircraft for) with this EXCEPTION and no object.
    if (s.refusedTitles.count(p.text("containerTitle")) != 0)
        return {encodeException(kExceptionCreateObjectFailed, p.sendId, 0)};
    // The one-shot refusal is checked after the title list, so a refused title does not use it up.
    // It clears itself, so only the next creation fails.
    if (s.refuseNextCreate) {
        s.refuseNextCreate = false;
        return {encodeException(kExceptionCreateObjectFailed, p.sendId, 0)};
    }
    AiObject o;
    // Ids come from nextObjectId, which addai shares, and are taken only once the creation is
    // accepted, so a refused creation uses no id.
    o.objectId = s.nextObjectId++;
    o.title = p.text("containerTitle");
    o.atcId = p.text("tailNumber");
    o.latitude = p.fields.at("latitude").get<double>();
    o.longitude = p.fields.at("longitude").get<double>();
    o.altitude = p.fields.at("altitude").get<double>();
    o.pitch = p.fields.at("pitch").get<double>();
    o.bank = p.fields.at("bank").get<double>();
    o.heading = p.fields.at("heading").get<double>();
    o.onGround = p.u32("onGround") != 0;
    // The starting height above ground is a fixed 0 or 3000 ft; lf_settle recomputes it from the
    // ground when flatGround is set.
    o.altAboveGround = o.onGround ? 0.0 : 3000.0;
    lf_settle(s, o);
    // worldChange compares this send id with the packet it journals, to tell a fresh creation from
    // a refused one.
    o.createSendId = p.sendId;
    s.objects[o.objectId] = o;
    // The object is announced before it can show in any in-range reply.
    return addRemove(s, "ObjectAdded", o.objectId);
}

// Any id not in the object table is refused here, including the user aircraft and objects removed
// earlier.
std::vector<Bytes> onObjectCall(ClientState& s, const ClientPacket& p) {
    const auto it = s.objects.find(p.u32("objectId"));
    if (it == s.objects.end()) return {encodeException(kExceptionUnrecognizedId, p.sendId, kParamObject)};
    AiObject& o = it->second;
    if (p.function == "AIReleaseControl") {
        // released is only recorded; objectTable lists it.
        o.released = true;
    } else if (p.function == "TransmitClientEvent") {
        // Client events are kept with their data in arrival order, duplicates included.
        o.clientEvents.emplace_back(p.u32("eventId"), p.u32("data"));
    } else if (p.function == "SetDataOnSimObject") {
        auto refused = onSetData(s, p, o);
        if (!refused.empty()) return refused;
        // Only an accepted set settles the object and counts toward positionsSet; a refused one
        // has already returned its EXCEPTION.
        lf_settle(s, o);
        ++o.positionsSet;
    } else if (p.function == "AISetAircraftFlightPlan") {
        o.flightPlanPath = p.text("flightPlanPath");
        o.flightPlan = readWhole(o.flightPlanPath);  // the program deletes the file later
    } else if (p.function == "AIRemoveObject") {
        // The id is copied first because erase invalidates the reference o.
        const uint32_t id = o.objectId;
        s.objects.erase(it);
        return addRemove(s, "ObjectRemoved", id);
    }
    return {};
}

}  // namespace

namespace {

// The position fields shared by the "created" and "moved" journal entries.
nlohmann::json positionEntry(const char* event, const AiObject& o) {
    return {{"event", event},         {"objectId", o.objectId},   {"latitude", o.latitude},
            {"longitude", o.longitude}, {"altitude", o.altitude}, {"heading", o.heading},
            {"onGround", o.onGround}};
}

}  // namespace

// Reads the state handlePacket left after handling the same packet.
std::optional<nlohmann::json> worldChange(const ClientState& state, const ClientPacket& packet) {
    if (packet.function == "AICreateNonATCAircraft") {
        // The newest object, when this packet created it (not refused).
        if (state.objects.empty()) return std::nullopt;
        // Ids grow from nextObjectId and the map is ordered, so the last element is the newest
        // object. If that object is foreign or has another send id, this packet created nothing.
        const AiObject& o = state.objects.rbegin()->second;
        if (o.foreign || o.createSendId != packet.sendId) return std::nullopt;
        auto entry = positionEntry("created", o);
        entry["title"] = o.title;
        entry["atcId"] = o.atcId;
        return entry;
    }
    if (packet.function == "SetDataOnSimObject") {
        const auto it = state.objects.find(packet.u32("objectId"));
        if (it == state.objects.end()) return std::nullopt;
        // Reports the object's current position whenever the object exists.
        return positionEntry("moved", it->second);
    }
    if (packet.function == "AIRemoveObject") {
        const uint32_t id = packet.u32("objectId");
        // If the id is still present, nothing was removed; otherwise it is reported as removed.
        if (state.objects.contains(id)) return std::nullopt;
        return nlohmann::json{{"event", "removed"}, {"objectId", id}};
    }
    return std::nullopt;
}

std::vector<nlohmann::json> closeClient(ClientState& state) {
    std::vector<nlohmann::json> removed;
    // The iterator moves on either through erase's return value or through ++it, never both.
    for (auto it = state.objects.begin(); it != state.objects.end();) {
        if (it->second.foreign) {
            ++it;
            continue;
        }
        removed.push_back({{"event", "removed"}, {"objectId", it->first}, {"reason", "client closed"}});
        it = state.objects.erase(it);
    }
    return removed;
}

// A linear scan in ascending event id order, so if the client subscribed one system event under
// several ids, the lowest id wins.
std::optional<uint32_t> ClientState::subscribedId(const std::string& systemEvent) const {
    for (const auto& [id, name] : subscriptions) {
        if (name == systemEvent) return id;
    }
    return std::nullopt;
}

const Aircraft* ClientState::aircraft(uint32_t objectId) const {
    // Both the wire's user id and the user's own objectId resolve to the user; any other id is
    // looked up among the AI objects.
    if (objectId == wire::kUserObjectId || objectId == user.objectId) return &user;
    const auto it = objects.find(objectId);
    return it == objects.end() ? nullptr : &it->second;
}

// JSON object keys must be strings, so the numeric ids are written as decimal text.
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
        // A group that never received a priority shows null.
        g["priority"] = group.priority ? nlohmann::json(*group.priority) : nlohmann::json(nullptr);
    }
    return j;
}

// One row per AI object in id order, foreign ones included, with its recorded client events and
// stored flight plan text.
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
    // Until an Open is accepted, every other function is refused with the unopened EXCEPTION.
    if (f != "Open" && !state.opened) return {encodeException(kExceptionUnopened, packet.sendId, 0)};
    if (f == "Open") {
        // The refusal policy is checked first, so a refused Open changes no state and the client
        // stays unopened.
        if (policy.refuseWithException) return {encodeException(*policy.refuseWithException, packet.sendId, 0)};
        state.opened = true;
        state.applicationName = packet.text("applicationName");
        return {encodeOpen(policy.identity)};
    }
    if (f == "SubscribeToSystemEvent") {
        // Subscribing again under the same event id replaces the name.
        state.subscriptions[packet.u32("eventId")] = packet.text("eventName");
        // The simulation state is told at once.
        if (packet.text("eventName") == "Sim") return systemEvent(state, "Sim", state.running ? 1 : 0);
    } else if (f == "AddToDataDefinition") {
        return onAddToDataDefinition(state, packet);
    } else if (f == "MapClientEventToSimEvent") {
        // A later mapping of the same client event replaces the earlier name.
        state.eventMappings[packet.u32("eventId")] = packet.text("eventName");
    } else if (f == "AddClientEventToNotificationGroup") {
        // The group is created on first mention. Members are appended, so adding an event twice
        // lists it twice.
        state.notificationGroups[packet.u32("groupId")].members.emplace_back(packet.u32("eventId"),
                                                                             packet.u32("maskable") != 0);
    } else if (f == "SetNotificationGroupPriority") {
        // Setting a priority also creates the group if no event has been added to it yet.
        state.notificationGroups[packet.u32("groupId")].priority = packet.u32("priority");
    } else {
        if (f == "RequestDataOnSimObject") return onRequestData(state, packet);
        if (f == "RequestDataOnSimObjectType") return onRequestDataByType(state, packet);
        if (f == "AICreateNonATCAircraft") return onCreate(state, packet);
        if (f == "AIReleaseControl" || f == "TransmitClientEvent" || f == "SetDataOnSimObject" ||
            f == "AISetAircraftFlightPlan" || f == "AIRemoveObject") {
            // A TransmitClientEvent aimed at object 0 is accepted with no reply and nothing
            // recorded; object ids start at 100, so 0 is never in the table.
            if (f == "TransmitClientEvent" && packet.u32("objectId") == 0) return {};
            return onObjectCall(state, packet);
        }
    }
    // Registrations and unknown functions get no reply.
    return {};
}

// While the simulation is paused no periodic data is sent; the requests stay registered and resume
// with it.
std::vector<Bytes> secondTick(ClientState& state) {
    std::vector<Bytes> out;
    if (!state.running) return out;
    for (const PeriodicRequest& r : state.everySecond) {
        const auto* definition = registeredDefinition(state, r.definitionId);
        const Aircraft* aircraft = state.aircraft(r.objectId);
        // A request whose definition or object has gone is skipped each second but not dropped
        // from the list.
        if (definition == nullptr || aircraft == nullptr) continue;  // the object has gone
        out.push_back(encodeSimObjectData(false, {r.requestId, aircraft->objectId, r.definitionId, 1, 1},
                                          definitionData(*definition, *aircraft)));
    }
    return out;
}

std::vector<Bytes> frameTick(ClientState& state, float frameRate) {
    // A frame needs both a "Frame" subscription and a running simulation; the simulation speed is
    // always sent as 1.
    const auto id = state.subscribedId("Frame");
    if (!id || !state.running) return {};
    return {encodeFrame(*id, frameRate, 1.0f)};
}

std::optional<UserPosition> parseUserPosition(const std::string& text) {
    UserPosition position;
    double alt = 0, agl = 0;
    char comma1 = 0, comma2 = 0, comma3 = 0, rest = 0;
    // A space before %c skips whitespace, so each separator read is the next non-space character
    // and must be a comma. The final %c catches any extra text, which makes n 8 and rejects it.
    // Examples: "47.5, 8.5" gives n 3; "47.5,8.5,1400,20" gives n 7.
    const int n = std::sscanf(text.c_str(), "%lf %c %lf %c %lf %c %lf %c", &position.latitude, &comma1,
                              &position.longitude, &comma2, &alt, &comma3, &agl, &rest);
    if (n == 3 && comma1 == ',') return position;
    if (n == 5 && comma1 == ',' && comma2 == ',') {
        position.altitude = alt;
        return position;
    }
    // A negative height above ground is refused; zero means standing on the ground.
    if (n == 7 && comma1 == ',' && comma2 == ',' && comma3 == ',' && agl >= 0) {
        position.altitude = alt;
        position.heightAboveGround = agl;
        return position;
    }
    return std::nullopt;
}

void placeUser(ClientState& state, const UserPosition& position) {
    state.user.latitude = position.latitude;
    state.user.longitude = position.longitude;
    // Without an altitude the user keeps the previous one. The height above ground always resets,
    // to 0 when not given, so a bare position puts the aircraft on the ground.
    if (position.altitude) state.user.altitude = *position.altitude;
    state.user.altAboveGround = position.heightAboveGround.value_or(0.0);
    state.user.onGround = state.user.altAboveGround <= 0.0;
}

// Each known verb returns a message list, empty when nothing is to be sent, and reports failures
// only through reply.
std::optional<std::vector<Bytes>> handleWorldCommand(ClientState& s, const std::string& line, std::string& reply) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    // reply stays "ok" unless an error or a command's own result overwrites it.
    reply = "ok";
    if (verb == "move" || verb == "teleport") {
        double lat = 0, lon = 0;
        // Latitude and longitude are required. Altitude and height above ground are optional and
        // read in that order, so a height needs an altitude before it.
        if (!(in >> lat >> lon)) {
            reply = "error usage: " + verb + " LAT LON [ALT [AGL]]";
            return std::vector<Bytes>{};
        }
        UserPosition position{lat, lon, std::nullopt, std::nullopt};
        double alt = 0, agl = 0;
        if (in >> alt) {
            position.altitude = alt;
            if (in >> agl) {
                if (agl < 0) {
                    reply = "error usage: " + verb + " LAT LON [ALT [AGL]]";
                    return std::vector<Bytes>{};
                }
                position.heightAboveGround = agl;
            }
        }
        placeUser(s, position);
        return std::vector<Bytes>{};
    }
    if (verb == "pause" || verb == "resume") {
        // Each pause or resume sends Sim to a subscribed client, 1 for resume and 0 for pause,
        // even when the state does not change.
        s.running = verb == "resume";
        return systemEvent(s, "Sim", s.running ? 1 : 0);
    }
    if (verb == "flightloaded") return systemEvent(s, "FlightLoaded", 0);
    if (verb == "positionchanged") return systemEvent(s, "PositionChanged", 0);
    if (verb == "refusecreate") {
        std::string title;
        // The rest of the line, without its leading spaces, is the title. An empty one sets the
        // one-shot refusal instead of a lasting one.
        std::getline(in >> std::ws, title);
        if (title.empty()) s.refuseNextCreate = true;
        else s.refusedTitles.insert(title);
        return std::vector<Bytes>{};
    }
    if (verb == "addai") {
        AiObject o;
        // offsetNm starts at 1, so a missing distance places the object 1 nm away.
        double offsetNm = 1.0;
        if (!(in >> o.atcId)) {
            reply = "error usage: addai ATCID [DISTANCE_NM [ALT_ABOVE_GROUND]]";
            return std::vector<Bytes>{};
        }
        in >> offsetNm;
        in >> o.altAboveGround;
        o.objectId = s.nextObjectId++;
        // foreign marks the object as not the client's: closeClient keeps it and worldChange never
        // journals it as created.
        o.foreign = true;
        o.title = "Foreign " + o.atcId;
        // One nautical mile is one minute of latitude, so the object sits offsetNm/60 degrees due
        // north of the user. Example: 3 nm adds 0.05 degrees.
        o.latitude = s.user.latitude + offsetNm / 60.0;
        o.longitude = s.user.longitude;
        // The altitude is the user's altitude plus the given height above ground.
        o.altitude = s.user.altitude + o.altAboveGround;
        o.onGround = o.altAboveGround <= 0.0;
        s.objects[o.objectId] = o;
        reply = "ok " + std::to_string(o.objectId);
        // The reply carries the new id; the client hears of the object only if it subscribed to
        // ObjectAdded.
        return addRemove(s, "ObjectAdded", o.objectId);
    }
    if (verb == "removeai") {
        uint32_t id = 0;
        in >> id;
        // An id that does not parse leaves 0, which no object has, so it is reported missing.
        // Client-created objects can also be removed this way.
        if (s.objects.erase(id) == 0) {
            reply = "error no object " + std::to_string(id);
            return std::vector<Bytes>{};
        }
        return addRemove(s, "ObjectRemoved", id);
    }
    if (verb == "objects") {
        // The table is dumped on one line, and invalid UTF-8, such as from flight plan file
        // content, is replaced instead of throwing.
        reply = "ok " + s.objectTable().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return std::vector<Bytes>{};
    }
    if (verb == "title" || verb == "model") {
        std::string rest;
        // The whole rest of the line becomes the user's title or model, and it may be empty.
        std::getline(in >> std::ws, rest);
        (verb == "title" ? s.user.title : s.user.model) = rest;
        return std::vector<Bytes>{};
    }
    return std::nullopt;
}

}  // namespace standin
