#pragma once
// What the stand-in keeps of one connected client, the small world it shows
// that client (the user aircraft and the AI objects), and its answers to the
// client's packets and to control commands. Portable, so the behaviour is
// tested natively; the transports only move bytes.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "codec.h"
#include "sim_vars.h"

namespace standin {

struct Datum {
    std::string name;
    std::string units;
    uint32_t type = 0;
    float epsilon = 0;
    uint32_t datumId = 0;
};

struct NotificationGroup {
    std::vector<std::pair<uint32_t, bool>> members;  // event id, maskable
    std::optional<uint32_t> priority;
};

// How the stand-in answers OPEN: with its identity, or refused with an EXCEPTION.
struct OpenPolicy {
    SimIdentity identity;
    std::optional<uint32_t> refuseWithException;
};

// The user's aircraft: object id 1, standing at Zurich.
struct UserAircraft : Aircraft {
    UserAircraft() {
        objectId = 1;
        title = "Beechcraft Baron 58";
        atcId = "USER";
        model = "BE58";
        latitude = 47.4582;
        longitude = 8.5555;
        altitude = 1416.0;
    }
};

// An AI object: created by the client or added by a control command (foreign).
struct AiObject : Aircraft {
    bool foreign = false;
    bool released = false;
    uint32_t createSendId = 0;
    std::vector<std::pair<uint32_t, uint32_t>> clientEvents;  // event id, data
    uint32_t positionsSet = 0;
    std::string flightPlanPath;
    std::string flightPlan;  // the file's content when it arrived
};

struct PeriodicRequest {
    uint32_t requestId = 0;
    uint32_t definitionId = 0;
    uint32_t objectId = 0;
};

struct ClientState {
    bool opened = false;
    std::string applicationName;
    std::map<uint32_t, std::string> subscriptions;              // event id -> system event
    std::map<uint32_t, std::vector<Datum>> dataDefinitions;     // definition id -> data in order
    std::map<uint32_t, std::string> eventMappings;              // client event -> simulator event
    std::map<uint32_t, NotificationGroup> notificationGroups;   // group id -> members

    // The world.
    bool running = true;  // "Sim" 1
    UserAircraft user;
    // The AI objects stand on flat ground at the user aircraft's ground
    // elevation: never below it, on the ground when they reach it. Without
    // it they are airborne (3000 ft above ground) unless created on the ground.
    bool flatGround = false;
    std::map<uint32_t, AiObject> objects;
    uint32_t nextObjectId = 100;
    bool refuseNextCreate = false;
    std::set<std::string> refusedTitles;  // refused at every creation
    std::vector<PeriodicRequest> everySecond;

    nlohmann::json summary() const;
    nlohmann::json objectTable() const;
    // The client's event id of a system event; none when not subscribed.
    std::optional<uint32_t> subscribedId(const std::string& systemEvent) const;
    // The aircraft of an object id (0 is the user's); null for an unknown one.
    const Aircraft* aircraft(uint32_t objectId) const;
};

// Applies one packet and returns the messages to send back. Before OPEN every
// other packet is refused with an EXCEPTION; ids the client never registered
// (definitions, objects) are refused the same way.
std::vector<Bytes> handlePacket(ClientState& state, const ClientPacket& packet, const OpenPolicy& policy);

// What a handled packet changed of the client's AI objects, for the journal:
// "created" (object id, title, ATC id, position), "moved" (the position a
// SetDataOnSimObject left) or "removed"; nothing for any other packet or when
// nothing changed.
std::optional<nlohmann::json> worldChange(const ClientState& state, const ClientPacket& packet);

// The simulator removes every object a client created when that client's
// link closes (foreign objects stay). Returns a "removed" journal entry with
// the reason "client closed" for each object removed so.
std::vector<nlohmann::json> closeClient(ClientState& state);

// The messages due every second (the replies of the requests with period second).
std::vector<Bytes> secondTick(ClientState& state);
// One simulator frame: EVENT_FRAME when the client subscribed "Frame".
std::vector<Bytes> frameTick(ClientState& state, float frameRate);

// Where the user aircraft is: degrees, and feet when given. With a height
// above ground above 0 it is airborne; without one it stands on the ground.
struct UserPosition {
    double latitude = 0, longitude = 0;
    std::optional<double> altitude;
    std::optional<double> heightAboveGround;  // feet
};
// "LAT,LON", "LAT,LON,ALT" or "LAT,LON,ALT,AGL"; nothing when the text is not that.
std::optional<UserPosition> parseUserPosition(const std::string& text);
void placeUser(ClientState& state, const UserPosition& position);

// A control command that acts on the client's world: move, teleport, pause,
// resume, flightloaded, positionchanged, addai, removeai, refusecreate,
// objects, title, model. Returns the messages to send; reply is the reply line
// ("ok ..." or "error ..."); nothing at all when the verb is not one of these.
std::optional<std::vector<Bytes>> handleWorldCommand(ClientState& state, const std::string& line, std::string& reply);

}  // namespace standin
