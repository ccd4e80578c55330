#include "traffic/livery_seam.h"

#include <fmt/format.h>

#include "core/log.h"

namespace vorn {
namespace {

class NoLiveries final : public LiveryService {
public:
    void matchLiveAc(AircraftData& aircraft) override {
        aircraft.liveryTitle.clear();
        aircraft.fsltlLivery = false;
    }
    void couldNotBeCreated(const AircraftData& aircraft) override {
        gf_logLine(fmt::format("{} '{}' could not be created by your Sim!", gf_liveAcText(aircraft),
                               aircraft.liveryTitle));
    }
};

NoLiveries gNoLiveries;
LiveryService* gService = &gNoLiveries;

}  // namespace

void gf_setLiveryService(LiveryService* service) { gService = service ? service : &gNoLiveries; }
void gf_matchLiveryLiveAc(AircraftData& aircraft) { gService->matchLiveAc(aircraft); }
void gf_liveryCouldNotBeCreated(const AircraftData& aircraft) { gService->couldNotBeCreated(aircraft); }

}  // namespace vorn
