#pragma once
// SimConnect.cfg, the registry ports and the order of connection attempts.
// Portable: the files, folders and registry come through SimConnectEnvironment.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "simlink/simconnect/framer.h"

namespace vorn {

inline constexpr size_t kCfgValueMaxLength = 1023;  // characters of Address and Port
inline constexpr const char* kDefaultPipeName = "Lockheed Martin Prepar3D v5\\SimConnect";
inline constexpr const char* kLocalPipeMachine = ".";
inline constexpr const char* kLocalIPv6Address = "::1";
inline constexpr const char* kLocalIPv4Address = "127.0.0.1";

enum class TransportKind { Pipe, IPv6, IPv4 };
const char* gf_transportKindName(TransportKind kind);

struct SimConnectCfg {
    TransportKind protocol = TransportKind::Pipe;  // the first attempt; the pipe means pipe-first
    std::string address;
    std::string port;  // TCP port, or the pipe's name
    uint32_t maxReceiveSize = kDefaultMaxReceiveSize;
    bool disableNagle = false;
};

// Where the configuration comes from: SimConnect.cfg files read as INI files,
// and the simulator's ports in the registry.
class SimConnectEnvironment {
public:
    virtual ~SimConnectEnvironment() = default;
    // SimConnect.cfg in the Public Documents folder, the Documents folder and
    // the current folder, in that order (a folder that is unknown is left out).
    virtual std::vector<std::filesystem::path> cfgFiles() const = 0;
    // Whether the file has the section with at least one entry.
    virtual bool sectionHasEntries(const std::filesystem::path& file, const std::string& section) const = 0;
    // A value of a section; empty when the file, section or key is missing.
    virtual std::string readValue(const std::filesystem::path& file, const std::string& section,
                                  const std::string& key) const = 0;
    // "SimConnect_Port_IPv6" or "SimConnect_Port_IPv4"; empty when missing.
    virtual std::string registryPort(bool ipv6) const = 0;
};

struct ConnectAttempt {
    TransportKind kind = TransportKind::Pipe;
    std::string address;
    std::string port;
    bool operator==(const ConnectAttempt&) const = default;
};

struct ConnectionPlan {
    bool sectionMissing = false;  // no section for a non-zero index: result 3
    SimConnectCfg cfg;
    // The attempts made, in order, when every one of them fails; the first that
    // succeeds ends the list.
    std::vector<ConnectAttempt> attempts;
};

// "SimConnect" for index 0, "SimConnect.<index>" otherwise.
std::string gf_simConnectCfgSectionName(int32_t index);

// Reads the configuration of the index (-1 reads none) and plans the attempts.
ConnectionPlan gf_planSimConnectConnection(const SimConnectEnvironment& environment, int32_t configIndex);

}  // namespace vorn
