#pragma once
// The numbers the program registers with the simulator: system events, data
// definitions, request ids, client events and the notification group.
#include <cstdint>

namespace vorn {

// System events.
inline constexpr uint32_t kEventSim = 201;
inline constexpr uint32_t kEventObjectAdded = 202;
inline constexpr uint32_t kEventObjectRemoved = 203;
inline constexpr uint32_t kEventFrame = 204;
inline constexpr uint32_t kEventPositionChanged = 205;
inline constexpr uint32_t kEventFlightLoaded = 206;

// Data definitions.
inline constexpr uint32_t kDefSpoilersThrottles = 401;
inline constexpr uint32_t kDefAiPosition = 402;
inline constexpr uint32_t kDefUserAircraft = 403;
inline constexpr uint32_t kDefAiInRange = 404;
inline constexpr uint32_t kDefAiStatic = 405;
inline constexpr uint32_t kDefLightOnStates = 406;
inline constexpr uint32_t kDefUserTitle = 407;
inline constexpr uint32_t kDefUserModel = 408;
inline constexpr uint32_t kDefUserOnGround = 409;

// Request ids of data requests and AI calls.
inline constexpr uint32_t kReqAiInRange = 101;
inline constexpr uint32_t kReqAiStatic = 102;
inline constexpr uint32_t kReqAiReleaseControl = 103;
inline constexpr uint32_t kReqAiCreate = 104;
inline constexpr uint32_t kReqAiRemove = 105;
inline constexpr uint32_t kReqUserTitle = 106;
inline constexpr uint32_t kReqUserModel = 107;
inline constexpr uint32_t kReqUserOnGround = 108;
inline constexpr uint32_t kReqUserPosition = 109;
inline constexpr uint32_t kReqAiFlightPlan = 110;

// Client events.
inline constexpr uint32_t kClientBeaconLightsSet = 207;
inline constexpr uint32_t kClientNavLightsSet = 208;
inline constexpr uint32_t kClientTaxiLightsSet = 209;
inline constexpr uint32_t kClientStrobesSet = 210;
inline constexpr uint32_t kClientLandingLightsSet = 211;
inline constexpr uint32_t kClientCabinLightsSet = 212;
inline constexpr uint32_t kClientLogoLightsSet = 213;
inline constexpr uint32_t kClientAllLightsToggle = 214;
inline constexpr uint32_t kClientFreezeLatLonSet = 215;
inline constexpr uint32_t kClientFreezeAltitudeSet = 216;
inline constexpr uint32_t kClientFreezeAttitudeSet = 217;
inline constexpr uint32_t kClientFlapsSet = 218;
inline constexpr uint32_t kClientSpoilersSet = 219;
inline constexpr uint32_t kClientGearSet = 220;
inline constexpr uint32_t kClientEngineAutoStart = 221;
inline constexpr uint32_t kClientEngineAutoShutdown = 222;
inline constexpr uint32_t kClientThrottleSet = 223;

// The one notification group of the client events; they are always sent with it.
inline constexpr uint32_t kNotificationGroup = 301;

// Ids of other objects are above this: 1..10000 are static parked aircraft.
inline constexpr uint32_t kLastStaticKey = 10000;

}  // namespace vorn
