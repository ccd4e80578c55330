#include "traffic/park_stands.h"

namespace vorn {
namespace {

class NoParkAirport final : public StandService {
public:
    std::vector<ParkStand>* stands() override { return nullptr; }
};

NoParkAirport gNoParkAirport;
StandService* gService = &gNoParkAirport;

}  // namespace

void gf_setStandService(StandService* service) { gService = service ? service : &gNoParkAirport; }

std::vector<ParkStand>* gf_parkStands() { return gService->stands(); }

ParkStand* gf_standById(uint32_t id) {
    auto* stands = gf_parkStands();
    if (!stands || id == 0) return nullptr;
    for (ParkStand& s : *stands)
        if (s.id == id) return &s;
    return nullptr;
}

}  // namespace vorn
