#pragma once
// What the stand-in keeps of one connected client, and its answers to the
// client's packets. Portable, so the behaviour is tested natively; the
// transports only move bytes. New simulator behaviour (user aircraft, AI
// objects, frames, system events) adds a handler to handlePacket and state here.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "codec.h"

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

struct ClientState {
    bool opened = false;
    std::string applicationName;
    std::map<uint32_t, std::string> subscriptions;              // event id -> system event
    std::map<uint32_t, std::vector<Datum>> dataDefinitions;     // definition id -> data in order
    std::map<uint32_t, std::string> eventMappings;              // client event -> simulator event
    std::map<uint32_t, NotificationGroup> notificationGroups;   // group id -> members
    std::vector<ClientPacket> requests;                         // data requests, AI calls, client events

    nlohmann::json summary() const;
};

// Applies one packet and returns the messages to send back.
std::vector<Bytes> handlePacket(ClientState& state, const ClientPacket& packet, const OpenPolicy& policy);

}  // namespace standin
