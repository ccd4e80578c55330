#include "core/panel/panel_requests.h"

#include <mutex>
#include <utility>

#include "core/settings.h"

namespace vorn {

std::atomic<bool> rereadRequest{false};
std::atomic<bool> flushStaticRequest{false};
std::atomic<bool> blockCallsignRequest{false};
std::atomic<bool> staticRenewalPending{false};
std::atomic<bool> navLightsRequest{false};
std::atomic<bool> enforceMaxLiveRequest{false};
std::atomic<bool> clearLiveryTablesRequest{false};
std::atomic<bool> autoRangeRequest{false};
std::atomic<bool> clearUnmatchedRequest{false};

std::atomic<int32_t> secondCount{0};
std::atomic<bool> parkAirportLoaded{false};
std::atomic<bool> parkParamsChanged{false};

namespace {
std::mutex destinationMutex;
std::optional<DestinationRequest> pendingDestination;  // guarded by destinationMutex
std::atomic<AirportLookup> airportLookup{nullptr};
}  // namespace

void gf_requestDestination(std::string code, LatLon position) {
    std::lock_guard lock(destinationMutex);
    pendingDestination = DestinationRequest{std::move(code), position};
}

std::optional<DestinationRequest> gf_takeDestinationRequest() {
    std::lock_guard lock(destinationMutex);
    return std::exchange(pendingDestination, std::nullopt);
}

void gf_setAirportLookup(AirportLookup lookup) { airportLookup.store(lookup); }

std::optional<LatLon> gf_lookupAirport(std::string_view icao) {
    const AirportLookup lookup = airportLookup.load();
    if (!lookup) return std::nullopt;
    return lookup(icao);
}

}  // namespace vorn
