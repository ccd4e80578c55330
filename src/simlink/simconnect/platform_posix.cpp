// Portable stand-in of the Windows platform: no configuration files, no
// registry ports, and no transport ever connects.
#include "simlink/simconnect/transport.h"

namespace vorn {
namespace {

// Answers every query with nothing: no files, no section with entries, empty values and no
// registry port.
class NoEnvironment final : public SimConnectEnvironment {
public:
    std::vector<std::filesystem::path> cfgFiles() const override { return {}; }
    bool sectionHasEntries(const std::filesystem::path&, const std::string&) const override { return false; }
    std::string readValue(const std::filesystem::path&, const std::string&, const std::string&) const override {
        return {};
    }
    std::string registryPort(bool) const override { return {}; }
};

class NoPlatform final : public SimConnectPlatform {
public:
    const SimConnectEnvironment& environment() override { return environment_; }
    // Each connection attempt fails, so no transport is ever attached on this platform.
    std::shared_ptr<Transport> openTransport(const ConnectAttempt&, const SimConnectCfg&,
                                             std::shared_ptr<TransportSink>, const std::stop_token&) override {
        return nullptr;
    }
    // An empty function, so no window message or event is signalled.
    std::function<void()> notifier(void*, uint32_t, void*) override { return {}; }

private:
    NoEnvironment environment_;
};

}  // namespace

// One process-wide instance, built on the first call.
SimConnectPlatform& gf_defaultSimConnectPlatform() {
    static NoPlatform platform;
    return platform;
}

}  // namespace vorn
