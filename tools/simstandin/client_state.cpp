#include "client_state.h"

namespace standin {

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
    }
    return {};
}

}  // namespace standin
