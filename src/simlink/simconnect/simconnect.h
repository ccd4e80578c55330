#pragma once
// The SimConnect client API: one function per packet, plus open, dispatch,
// close and the last send id. Every function takes the connection handle first
// and returns an HRESULT; a handle that is closed, or being closed by another
// thread, gives a failure.
#include <cstdint>
#include <stop_token>

#include "simlink/simconnect/sim_types.h"

namespace vorn {

class SimConnectPlatform;

SimResult SimConnect_Open(SimHandle* handle, const char* name, void* window, uint32_t userMessageId,
                          void* eventHandle, int32_t configIndex);
SimResult SimConnect_Close(SimHandle handle);
SimResult SimConnect_CallDispatch(SimHandle handle, SimDispatchProc proc, void* context);
SimResult SimConnect_GetLastSentPacketID(SimHandle handle, uint32_t* sendId);

SimResult SimConnect_MapClientEventToSimEvent(SimHandle handle, uint32_t eventId, const char* eventName);
SimResult SimConnect_TransmitClientEvent(SimHandle handle, uint32_t objectId, uint32_t eventId, uint32_t data,
                                         uint32_t groupId, uint32_t flags);
SimResult SimConnect_AddClientEventToNotificationGroup(SimHandle handle, uint32_t groupId, uint32_t eventId,
                                                       bool maskable);
SimResult SimConnect_SetNotificationGroupPriority(SimHandle handle, uint32_t groupId, uint32_t priority);
SimResult SimConnect_AddToDataDefinition(SimHandle handle, uint32_t definitionId, const char* datumName,
                                         const char* unitsName, uint32_t datumType, float epsilon,
                                         uint32_t datumId);
SimResult SimConnect_RequestDataOnSimObject(SimHandle handle, uint32_t requestId, uint32_t definitionId,
                                            uint32_t objectId, uint32_t period, uint32_t flags = 0,
                                            uint32_t origin = 0, uint32_t interval = 0, uint32_t limit = 0);
SimResult SimConnect_RequestDataOnSimObjectType(SimHandle handle, uint32_t requestId, uint32_t definitionId,
                                                uint32_t radiusMeters, uint32_t objectType);
SimResult SimConnect_SetDataOnSimObject(SimHandle handle, uint32_t definitionId, uint32_t objectId, uint32_t flags,
                                        uint32_t arrayCount, uint32_t unitSize, const void* data);
SimResult SimConnect_SubscribeToSystemEvent(SimHandle handle, uint32_t eventId, const char* eventName);
SimResult SimConnect_AICreateNonATCAircraft(SimHandle handle, const char* containerTitle, const char* tailNumber,
                                            const SimInitPosition& position, uint32_t requestId);
SimResult SimConnect_AIReleaseControl(SimHandle handle, uint32_t objectId, uint32_t requestId);
SimResult SimConnect_AIRemoveObject(SimHandle handle, uint32_t objectId, uint32_t requestId);
SimResult SimConnect_AISetAircraftFlightPlan(SimHandle handle, uint32_t objectId, const char* flightPlanPath,
                                             uint32_t requestId);

// While it lives, SimConnect_Open on this thread stops connecting as soon as
// stop is requested (a busy pipe or an unanswered TCP connect is given up at
// once, and no further attempt is made). Not part of the SimConnect API: the
// program's SimClient thread passes its own stop token.
class SimConnectOpenStop {
public:
    explicit SimConnectOpenStop(std::stop_token stop);
    ~SimConnectOpenStop();
    SimConnectOpenStop(const SimConnectOpenStop&) = delete;
    SimConnectOpenStop& operator=(const SimConnectOpenStop&) = delete;

private:
    std::stop_token stop_;
    const std::stop_token* previous_;
};

// Replaces the platform (tests); null restores the default one.
void gf_setSimConnectPlatform(SimConnectPlatform* platform);
// Number of open connections (handles not yet closed).
size_t gf_openSimConnectCount();
// The bytes the connection has sent that the simulator has not taken yet
// (0 for an unknown handle): how far the simulator is behind.
size_t gf_simConnectQueuedBytes(SimHandle handle);

}  // namespace vorn
