/*
 * Implements the public SimConnect calls over a process-wide table that maps opaque handles to
 * shared client objects. SimConnect_Open asks the current platform for a connection plan, tries
 * its transports in order, sends the OPEN packet and only then registers the client under a new
 * handle. Each sending call looks the handle up, takes the library lock, checks the client's
 * state, packs into the client's arena and flushes it. SimConnect_Close removes the handle first,
 * then drains and disconnects the client, and waits for all transports to go once no connection is
 * left.
 */
#include "simlink/simconnect/simconnect.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "core/log.h"
#include "simlink/simconnect/client.h"
#include "simlink/simconnect/connection_plan.h"
#include "simlink/simconnect/packets.h"
#include "simlink/simconnect/transport.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

// Limits of a disconnect's waits: for the last writes to reach the
// simulator, and for the transports' last completions once none is open.
constexpr auto kDisconnectWritesLimit = 100ms;
// Only waited on when the last registered connection closes.
constexpr auto kTransportsGoneLimit = 5000ms;

// The stop token of SimConnect_Open on this thread (SimConnectOpenStop). A
// plain pointer: thread-local objects with destructors are not safe with
// every threads library this builds with.
thread_local const std::stop_token* tOpenStop = nullptr;

// The library lock: taking, filling and sending packets, for all connections.
std::mutex gLibraryLock;

// Guards gConnections and gLastHandle; it is held only for table work, never while packing or
// sending.
std::mutex gTableMutex;
// Clients are shared, so a call that looked one up keeps it alive after Close removes it from the
// table.
std::map<uintptr_t, std::shared_ptr<SimConnectClient>> gConnections;
// Handles count up from 1 and are never reused, so a closed handle finds no client.
uintptr_t gLastHandle = 0;
std::atomic<uint32_t> gConnectionCounter{0};
// Null selects the platform default; a set platform isn't owned and must outlive every call that
// uses it.
std::atomic<SimConnectPlatform*> gPlatform{nullptr};

SimConnectPlatform& lf_platform() {
    SimConnectPlatform* platform = gPlatform.load();
    return platform ? *platform : gf_defaultSimConnectPlatform();
}

// Skips 0 when the counter wraps: at 0xFFFFFFFF the first add gives 0, and the second gives 1.
uint32_t lf_nextConnectionNumber() {
    uint32_t number = gConnectionCounter.fetch_add(1) + 1;
    if (number == 0) number = gConnectionCounter.fetch_add(1) + 1;
    return number;
}

// Returns a copy of the shared pointer taken under the table lock, so the client outlives a
// concurrent Close.
std::shared_ptr<SimConnectClient> lf_lookup(SimHandle handle) {
    if (handle == nullptr) return nullptr;
    std::lock_guard lock(gTableMutex);
    const auto it = gConnections.find(reinterpret_cast<uintptr_t>(handle));
    return it == gConnections.end() ? nullptr : it->second;
}

SimHandle lf_register(std::shared_ptr<SimConnectClient> client) {
    std::lock_guard lock(gTableMutex);
    // Because ids start at 1, a handle is never null.
    const uintptr_t id = ++gLastHandle;
    gConnections.emplace(id, std::move(client));
    return reinterpret_cast<SimHandle>(id);
}

std::shared_ptr<SimConnectClient> lf_unregister(SimHandle handle) {
    if (handle == nullptr) return nullptr;
    std::lock_guard lock(gTableMutex);
    const auto it = gConnections.find(reinterpret_cast<uintptr_t>(handle));
    if (it == gConnections.end()) return nullptr;
    auto client = std::move(it->second);
    gConnections.erase(it);
    return client;
}

// Takes the connection's packet buffer, fills it with pack and sends it.
template <typename Pack>
SimResult lf_send(SimHandle handle, Pack&& pack) {
    // An unknown or closed handle fails before the library lock is taken.
    const auto client = lf_lookup(handle);
    if (!client) return kSimFail;
    std::lock_guard lock(gLibraryLock);
    // Only a connected client sends; a failed one repeats its stored error, and every other state
    // gives kSimFail.
    switch (client->state()) {
        case SimConnectClient::State::Connected: break;
        case SimConnectClient::State::Failed: return client->storedError();
        default: return kSimFail;
    }
    // Packing and the flush both run under the library lock, so packets from different threads
    // don't interleave in the arena.
    const SimResult result = pack(client->arena());
    // A pack that fails sends nothing and its own error is returned.
    if (result == kSimOk) client->flush(true);
    return result;
}

void lf_disconnect(std::shared_ptr<SimConnectClient> client) {
    // Gives queued writes a short time to reach the simulator before the transport is torn down.
    client->waitForWrites(kDisconnectWritesLimit);
    client->disconnect();
    // Releases this function's reference before the wait below, so it doesn't keep the client
    // alive during it.
    client.reset();
    // Counts registered handles only: a client being closed is already out of the table, and a
    // failed Open never entered it.
    if (gf_openSimConnectCount() > 0) return;
    // The closed transports go when their cancelled I/O has completed.
    CountedTransportObject::waitUntilNone(kTransportsGoneLimit);
}

}  // namespace

// Installs this stop token for SimConnect_Open on the current thread and keeps the one it
// replaces, so scopes nest; the object must stay alive across the Open call.
SimConnectOpenStop::SimConnectOpenStop(std::stop_token stop) : stop_(std::move(stop)), previous_(tOpenStop) {
    tOpenStop = &stop_;
}

// Restores the outer token, or none.
SimConnectOpenStop::~SimConnectOpenStop() { tOpenStop = previous_; }

// Passing null returns to the default platform.
void gf_setSimConnectPlatform(SimConnectPlatform* platform) { gPlatform.store(platform); }

// Reports 0 for an unknown handle.
size_t gf_simConnectQueuedBytes(SimHandle handle) {
    const auto client = lf_lookup(handle);
    return client ? client->queuedBytes() : 0;
}

// A client still inside SimConnect_Open isn't counted until it is registered.
size_t gf_openSimConnectCount() {
    std::lock_guard lock(gTableMutex);
    return gConnections.size();
}

SimResult SimConnect_Open(SimHandle* handle, const char* name, void* window, uint32_t userMessageId,
                          void* eventHandle, int32_t configIndex) {
    if (handle == nullptr || name == nullptr) return kSimInvalidArg;
    SimConnectPlatform& platform = lf_platform();
    const ConnectionPlan plan = gf_planSimConnectConnection(platform.environment(), configIndex);
    // When the plan reports its section missing, the call fails as an argument error before any
    // transport is tried.
    if (plan.sectionMissing) return kSimInvalidArg;

    std::shared_ptr<SimConnectClient> client;
    // Without a SimConnectOpenStop on this thread the default token is used, which never requests
    // a stop.
    const std::stop_token stop = tOpenStop ? *tOpenStop : std::stop_token();
    for (const ConnectAttempt& attempt : plan.attempts) {
        if (stop.stop_requested()) break;
        // Each attempt gets a fresh client and connection number, and that client is the sink of
        // its own transport; a failed attempt's client is just dropped.
        auto candidate = std::make_shared<SimConnectClient>(lf_nextConnectionNumber());
        auto transport = platform.openTransport(attempt, plan.cfg, candidate, stop);
        if (transport) {
            candidate->attach(std::move(transport));
            client = std::move(candidate);
            break;
        }
    }
    // No attempt connected, or a stop was requested before one did.
    if (!client) return kSimFail;
    // Set before the OPEN packet is sent and before the handle is handed out.
    client->setNotifier(platform.notifier(window, userMessageId, eventHandle));

    SimResult result = kSimOk;
    {
        // OPEN is packed and flushed under the library lock like any other packet.
        std::lock_guard lock(gLibraryLock);
        result = gf_packOpen(client->arena(), name);
        if (result == kSimOk) client->flush(false);
    }
    // A failed OPEN tears the connection down; the client was never registered, so no handle
    // reaches the caller.
    if (result != kSimOk) {
        lf_disconnect(std::move(client));
        return result;
    }
    *handle = lf_register(std::move(client));
    return kSimOk;
}

SimResult SimConnect_Close(SimHandle handle) {
    // Removing the handle first makes every later lookup fail, so no new packet can be started on
    // it.
    auto client = lf_unregister(handle);
    if (!client) return kSimFail;
    {
        // The flush and markClosed run under the library lock, so they wait for a packet another
        // thread is sending.
        std::lock_guard lock(gLibraryLock);
        client->flush(false);
        client->markClosed();
    }
    lf_disconnect(std::move(client));
    return kSimOk;
}

SimResult SimConnect_CallDispatch(SimHandle handle, SimDispatchProc proc, void* context) {
    // Dispatch doesn't take the library lock here; the client handles it.
    if (proc == nullptr) return kSimInvalidArg;
    const auto client = lf_lookup(handle);
    if (!client) return kSimFail;
    return client->dispatch(proc, context);
}

SimResult SimConnect_GetLastSentPacketID(SimHandle handle, uint32_t* sendId) {
    // A null output pointer gives kSimFail, not kSimInvalidArg.
    if (sendId == nullptr) return kSimFail;
    const auto client = lf_lookup(handle);
    if (!client) return kSimFail;
    // Read under the library lock, so it sees the id of a finished send and not of one being
    // packed.
    std::lock_guard lock(gLibraryLock);
    *sendId = client->arena().lastSendId();
    return kSimOk;
}

SimResult SimConnect_MapClientEventToSimEvent(SimHandle handle, uint32_t eventId, const char* eventName) {
    // Each call below wraps its packer in a lambda that lf_send runs against the client's arena;
    // capturing the arguments by reference holds because lf_send runs it before returning.
    return lf_send(handle, [&](SendArena& a) { return gf_packMapClientEventToSimEvent(a, eventId, eventName); });
}

SimResult SimConnect_TransmitClientEvent(SimHandle handle, uint32_t objectId, uint32_t eventId, uint32_t data,
                                         uint32_t groupId, uint32_t flags) {
    return lf_send(handle, [&](SendArena& a) {
        return gf_packTransmitClientEvent(a, objectId, eventId, data, groupId, flags);
    });
}

SimResult SimConnect_AddClientEventToNotificationGroup(SimHandle handle, uint32_t groupId, uint32_t eventId,
                                                       bool maskable) {
    return lf_send(handle, [&](SendArena& a) {
        return gf_packAddClientEventToNotificationGroup(a, groupId, eventId, maskable);
    });
}

SimResult SimConnect_SetNotificationGroupPriority(SimHandle handle, uint32_t groupId, uint32_t priority) {
    return lf_send(handle, [&](SendArena& a) { return gf_packSetNotificationGroupPriority(a, groupId, priority); });
}

SimResult SimConnect_AddToDataDefinition(SimHandle handle, uint32_t definitionId, const char* datumName,
                                         const char* unitsName, uint32_t datumType, float epsilon,
                                         uint32_t datumId) {
    return lf_send(handle, [&](SendArena& a) {
        return gf_packAddToDataDefinition(a, definitionId, datumName, unitsName, datumType, epsilon, datumId);
    });
}

SimResult SimConnect_RequestDataOnSimObject(SimHandle handle, uint32_t requestId, uint32_t definitionId,
                                            uint32_t objectId, uint32_t period, uint32_t flags, uint32_t origin,
                                            uint32_t interval, uint32_t limit) {
    return lf_send(handle, [&](SendArena& a) {
        return gf_packRequestDataOnSimObject(a, requestId, definitionId, objectId, period, flags, origin, interval,
                                             limit);
    });
}

SimResult SimConnect_RequestDataOnSimObjectType(SimHandle handle, uint32_t requestId, uint32_t definitionId,
                                                uint32_t radiusMeters, uint32_t objectType) {
    return lf_send(handle, [&](SendArena& a) {
        return gf_packRequestDataOnSimObjectType(a, requestId, definitionId, radiusMeters, objectType);
    });
}

SimResult SimConnect_SetDataOnSimObject(SimHandle handle, uint32_t definitionId, uint32_t objectId, uint32_t flags,
                                        uint32_t arrayCount, uint32_t unitSize, const void* data) {
    // The data pointer is read by the packer inside lf_send, so it only has to stay valid for the
    // call.
    return lf_send(handle, [&](SendArena& a) {
        return gf_packSetDataOnSimObject(a, definitionId, objectId, flags, arrayCount, unitSize, data);
    });
}

SimResult SimConnect_SubscribeToSystemEvent(SimHandle handle, uint32_t eventId, const char* eventName) {
    return lf_send(handle, [&](SendArena& a) { return gf_packSubscribeToSystemEvent(a, eventId, eventName); });
}

SimResult SimConnect_AICreateNonATCAircraft(SimHandle handle, const char* containerTitle, const char* tailNumber,
                                            const SimInitPosition& position, uint32_t requestId) {
    return lf_send(handle, [&](SendArena& a) {
        return gf_packAICreateNonATCAircraft(a, containerTitle, tailNumber, position, requestId);
    });
}

SimResult SimConnect_AIReleaseControl(SimHandle handle, uint32_t objectId, uint32_t requestId) {
    return lf_send(handle, [&](SendArena& a) { return gf_packAIReleaseControl(a, objectId, requestId); });
}

SimResult SimConnect_AIRemoveObject(SimHandle handle, uint32_t objectId, uint32_t requestId) {
    return lf_send(handle, [&](SendArena& a) { return gf_packAIRemoveObject(a, objectId, requestId); });
}

SimResult SimConnect_AISetAircraftFlightPlan(SimHandle handle, uint32_t objectId, const char* flightPlanPath,
                                             uint32_t requestId) {
    // As with the others, a closed or failed connection returns kSimFail or its stored error
    // without packing anything.
    return lf_send(handle, [&](SendArena& a) {
        return gf_packAISetAircraftFlightPlan(a, objectId, flightPlanPath, requestId);
    });
}

}  // namespace vorn
