// realtraffic_standin: plays RealTraffic's side of the traffic link for the
// tests and tools/run. Roles live in their own files; this only reads the
// command line and starts them.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "inputs.h"
#include "udp_player.h"
#include "udp_sender.h"

namespace {

constexpr const char* kUsage =
    "usage: realtraffic_standin [--shift-to-now] [--qnh HPA] [--rate X] [--traffic-port N] [--qnh-port N]\n"
    "                           [--print] FILE...\n"
    "  FILE  a traffic script (<seconds><TAB><datagram> lines) or a trajectory description (*.traj)\n";

struct Options {
    rtstandin::UdpPlayOptions udp;
    bool print = false;
    std::vector<std::filesystem::path> files;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(std::string(a) + " needs a value");
            return argv[++i];
        };
        if (a == "--shift-to-now") o.udp.shiftToNow = true;
        else if (a == "--qnh") o.udp.qnh = std::stoi(value());
        else if (a == "--rate") o.udp.rate = std::stod(value());
        else if (a == "--traffic-port") o.udp.trafficPort = static_cast<uint16_t>(std::stoi(value()));
        else if (a == "--qnh-port") o.udp.qnhPort = static_cast<uint16_t>(std::stoi(value()));
        else if (a == "--print") o.print = true;
        else if (a.rfind("--", 0) == 0) throw std::runtime_error("unknown option " + std::string(a));
        else o.files.emplace_back(argv[i]);
    }
    if (o.files.empty() && !o.udp.qnh) throw std::runtime_error("nothing to play");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options o = parse(argc, argv);
        const auto clock = rtstandin::systemClock();
        const auto entries = rtstandin::loadInputs(o.files, clock.now());
        if (o.print) {
            std::fputs(rtstandin::scriptText(entries).c_str(), stdout);
            return EXIT_SUCCESS;
        }
        rtstandin::UdpSender sender;
        const size_t sent = rtstandin::playUdp(entries, o.udp, [&](uint16_t port, std::string_view datagram) {
            return sender.send(port, datagram);
        });
        std::printf("sent %zu datagrams\n", sent);
        return EXIT_SUCCESS;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "realtraffic_standin: %s\n%s", e.what(), kUsage);
        return 2;
    }
}
