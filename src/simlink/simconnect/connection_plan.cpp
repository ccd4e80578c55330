#include "simlink/simconnect/connection_plan.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vorn {
namespace {

bool lf_equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

uint32_t lf_parseDecimal(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool lf_findSimConnectCfgSection(const SimConnectEnvironment& environment, const std::filesystem::path& file,
                                 int32_t index) {
    return environment.sectionHasEntries(file, gf_simConnectCfgSectionName(index));
}

// Applies one file's section over what the earlier files set.
void lf_readSimConnectCfgSection(const SimConnectEnvironment& environment, const std::filesystem::path& file,
                                 int32_t index, SimConnectCfg& cfg) {
    const std::string section = gf_simConnectCfgSectionName(index);
    const std::string protocol = environment.readValue(file, section, "Protocol");
    if (!protocol.empty()) {
        if (lf_equalsNoCase(protocol, "Auto") || lf_equalsNoCase(protocol, "Pipe")) {
            cfg.protocol = TransportKind::Pipe;
        } else if (lf_equalsNoCase(protocol, "IPv6") || lf_equalsNoCase(protocol, "IPv4")) {
            const bool ipv6 = lf_equalsNoCase(protocol, "IPv6");
            cfg.protocol = ipv6 ? TransportKind::IPv6 : TransportKind::IPv4;
            if (!cfg.port.empty()) cfg.port = environment.registryPort(ipv6);
        }
    }
    const std::string address = environment.readValue(file, section, "Address");
    if (!address.empty()) cfg.address = address.substr(0, kCfgValueMaxLength);
    const std::string port = environment.readValue(file, section, "Port");
    if (!port.empty()) cfg.port = port.substr(0, kCfgValueMaxLength);
    const std::string maxReceive = environment.readValue(file, section, "MaxReceiveSize");
    if (!maxReceive.empty()) cfg.maxReceiveSize = std::max(cfg.maxReceiveSize, lf_parseDecimal(maxReceive));
    const std::string disableNagle = environment.readValue(file, section, "DisableNagle");
    if (!disableNagle.empty() && lf_parseDecimal(disableNagle) != 0) cfg.disableNagle = true;
}

}  // namespace

const char* gf_transportKindName(TransportKind kind) {
    switch (kind) {
        case TransportKind::Pipe: return "pipe";
        case TransportKind::IPv6: return "IPv6";
        case TransportKind::IPv4: return "IPv4";
    }
    return "?";
}

std::string gf_simConnectCfgSectionName(int32_t index) {
    return index == 0 ? std::string("SimConnect") : "SimConnect." + std::to_string(static_cast<uint32_t>(index));
}

ConnectionPlan gf_planSimConnectConnection(const SimConnectEnvironment& environment, int32_t configIndex) {
    ConnectionPlan plan;
    SimConnectCfg& cfg = plan.cfg;
    if (configIndex != -1) {
        const auto files = environment.cfgFiles();
        if (configIndex != 0 && std::none_of(files.begin(), files.end(), [&](const auto& file) {
                return lf_findSimConnectCfgSection(environment, file, configIndex);
            })) {
            plan.sectionMissing = true;
            return plan;
        }
        for (const auto& file : files) lf_readSimConnectCfgSection(environment, file, configIndex, cfg);
    }

    // The fall-back chain: pipe -> IPv6 on ::1 -> IPv4 on 127.0.0.1 -> default
    // local pipe. Each step continues only from a local address; a TCP step
    // without a port makes no attempt but counts as failed.
    TransportKind step = cfg.protocol;
    std::string address = cfg.address;
    std::string port = cfg.port;
    for (;;) {
        if (step == TransportKind::Pipe) {
            plan.attempts.push_back({TransportKind::Pipe, address, port});
            if (!address.empty() && address != kLocalPipeMachine) break;
            step = TransportKind::IPv6;
            address = kLocalIPv6Address;
            port = environment.registryPort(true);
        } else if (step == TransportKind::IPv6) {
            if (!port.empty()) plan.attempts.push_back({TransportKind::IPv6, address, port});
            if (address != kLocalIPv6Address) break;
            step = TransportKind::IPv4;
            address = kLocalIPv4Address;
            port = environment.registryPort(false);
        } else {
            if (!port.empty()) plan.attempts.push_back({TransportKind::IPv4, address, port});
            if (address != kLocalIPv4Address) break;
            plan.attempts.push_back({TransportKind::Pipe, kLocalPipeMachine, ""});
            break;
        }
    }
    return plan;
}

}  // namespace vorn
