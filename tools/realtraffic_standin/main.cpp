// realtraffic_standin: plays RealTraffic's side of the traffic link for the
// tests and tools/run. Roles live in their own files; this only reads the
// command line and starts them.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "inputs.h"
#include "tcp_client_role.h"
#include "tcp_socket.h"
#include "udp_player.h"
#include "udp_sender.h"

namespace {

constexpr const char* kUsage =
    "usage: realtraffic_standin [--shift-to-now] [--start S] [--qnh HPA] [--rate X] [--traffic-port N] [--qnh-port N]\n"
    "                           [--print] [TCP client options] FILE...\n"
    "  FILE  a traffic script (<seconds><TAB><datagram> lines) or a trajectory description (*.traj)\n"
    "  TCP client: --tcp | --tcp-port N, [--reply standard|professional|garbage|split|none] [--version TEXT]\n"
    "              [--steer] [--control PORT] [--journal FILE] [--ready-file FILE] [--parent-pid PID]\n";

struct Options {
    rtstandin::UdpPlayOptions udp;
    bool print = false;
    double start = 0.0;  // script seconds skipped
    std::vector<std::filesystem::path> files;
    bool tcp = false;
    rtstandin::TcpClientOptions client;
    uint32_t parentPid = 0;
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
        else if (a == "--start") o.start = std::stod(value());
        else if (a == "--qnh") o.udp.qnh = std::stoi(value());
        else if (a == "--rate") o.udp.rate = std::stod(value());
        else if (a == "--traffic-port") o.udp.trafficPort = static_cast<uint16_t>(std::stoi(value()));
        else if (a == "--qnh-port") o.udp.qnhPort = static_cast<uint16_t>(std::stoi(value()));
        else if (a == "--print") o.print = true;
        else if (a == "--tcp") o.tcp = true;
        else if (a == "--tcp-port") {
            o.tcp = true;
            o.client.port = static_cast<uint16_t>(std::stoi(value()));
        } else if (a == "--reply") {
            const std::string name = value();
            const auto mode = rtstandin::parseReplyMode(name);
            if (!mode) throw std::runtime_error("unknown reply " + name);
            o.client.reply = *mode;
        } else if (a == "--version") o.client.version = value();
        else if (a == "--steer") o.client.steer = true;
        else if (a == "--control") o.client.control = static_cast<uint16_t>(std::stoi(value()));
        else if (a == "--journal") o.client.journal = value();
        else if (a == "--ready-file") o.client.readyFile = value();
        else if (a == "--parent-pid") o.parentPid = static_cast<uint32_t>(std::stoul(value()));
        else if (a.rfind("--", 0) == 0) throw std::runtime_error("unknown option " + std::string(a));
        else o.files.emplace_back(argv[i]);
    }
    if (o.files.empty() && !o.udp.qnh && !o.tcp) throw std::runtime_error("nothing to play");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options o = parse(argc, argv);
        const auto clock = rtstandin::systemClock();
        const auto entries = rtstandin::fromOffset(rtstandin::loadInputs(o.files, clock.now() - o.start), o.start);
        if (o.print) {
            std::fputs(rtstandin::scriptText(entries).c_str(), stdout);
            return EXIT_SUCCESS;
        }
        // The stand-in ends with the test that started it.
        rtstandin::watchParentProcess(o.parentPid, [] { std::_Exit(EXIT_SUCCESS); });
        const rtstandin::TcpSocket::Library sockets;
        // Never destroyed: its control thread may still wait for a command.
        static rtstandin::TcpClientRole* client = nullptr;
        if (o.tcp) {
            client = new rtstandin::TcpClientRole(o.client);
            if (!client->start()) throw std::runtime_error("the control channel cannot listen");
        }
        std::thread udp;
        if (!entries.empty() || o.udp.qnh) {
            udp = std::thread([&] {
                try {
                    rtstandin::UdpSender sender;
                    std::unique_ptr<rtstandin::TrafficSteering> steering;
                    if (client) steering = std::make_unique<rtstandin::TrafficSteering>(client->steering());
                    const size_t sent =
                        rtstandin::playUdp(entries, o.udp, [&](uint16_t port, std::string_view datagram) {
                            const std::string out = steering ? steering->steer(datagram) : std::string(datagram);
                            const bool ok = sender.send(port, out);
                            if (client && port == o.udp.trafficPort) client->journalSent(out);
                            return ok;
                        });
                    std::printf("sent %zu datagrams\n", sent);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "realtraffic_standin: %s\n", e.what());
                }
            });
        }
        if (!client) {
            udp.join();
            return EXIT_SUCCESS;
        }
        // RealTraffic's client ends the stand-in ("exit" from the program, or "stop").
        client->run();
        std::fflush(stdout);
        std::_Exit(EXIT_SUCCESS);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "realtraffic_standin: %s\n%s", e.what(), kUsage);
        return 2;
    }
}
