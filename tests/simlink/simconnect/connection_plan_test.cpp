#include "simlink/simconnect/connection_plan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vorn {
namespace {

// Three SimConnect.cfg places and the registry, in memory.
class FakeEnvironment : public SimConnectEnvironment {
public:
    // file -> section -> key -> value
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> files;
    std::string port6, port4;

    std::vector<std::filesystem::path> cfgFiles() const override {
        return {"public/SimConnect.cfg", "documents/SimConnect.cfg", "current/SimConnect.cfg"};
    }
    bool sectionHasEntries(const std::filesystem::path& file, const std::string& section) const override {
        const auto f = files.find(file.string());
        if (f == files.end()) return false;
        const auto s = f->second.find(section);
        return s != f->second.end() && !s->second.empty();
    }
    std::string readValue(const std::filesystem::path& file, const std::string& section,
                          const std::string& key) const override {
        const auto f = files.find(file.string());
        if (f == files.end()) return {};
        const auto s = f->second.find(section);
        if (s == f->second.end()) return {};
        const auto k = s->second.find(key);
        return k == s->second.end() ? std::string() : k->second;
    }
    std::string registryPort(bool ipv6) const override { return ipv6 ? port6 : port4; }
};

const ConnectAttempt kDefaultPipe{TransportKind::Pipe, "", ""};
const ConnectAttempt kLastPipe{TransportKind::Pipe, ".", ""};

struct PlanCase {
    const char* name;
    std::map<std::string, std::map<std::string, std::string>> publicDocs, documents, current;  // section -> keys
    std::string port6, port4;
    int32_t index;
    std::vector<ConnectAttempt> attempts;
};

TEST(ConnectionPlan, AttemptsInOrder) {
    const std::vector<PlanCase> cases = {
        {"nothing configured: the default pipe twice", {}, {}, {}, "", "", 0, {kDefaultPipe, kLastPipe}},
        {"registry ports: pipe, IPv6, IPv4, pipe", {}, {}, {}, "5001", "5002", 0,
         {kDefaultPipe, {TransportKind::IPv6, "::1", "5001"}, {TransportKind::IPv4, "127.0.0.1", "5002"}, kLastPipe}},
        {"index -1 reads no file", {}, {}, {{"SimConnect.4294967295", {{"Address", "x"}}}}, "", "", -1,
         {kDefaultPipe, kLastPipe}},
        {"IPv4 to another address: one attempt only", {}, {},
         {{"SimConnect", {{"Protocol", "IPv4"}, {"Address", "192.0.2.7"}, {"Port", "500"}}}}, "", "", 0,
         {{TransportKind::IPv4, "192.0.2.7", "500"}}},
        {"IPv4 local falls back to the pipe", {}, {},
         {{"SimConnect", {{"Protocol", "IPv4"}, {"Address", "127.0.0.1"}, {"Port", "500"}}}}, "6000", "", 0,
         {{TransportKind::IPv4, "127.0.0.1", "500"}, kLastPipe}},
        {"IPv6 local falls back to IPv4 and the pipe", {}, {},
         {{"SimConnect", {{"Protocol", "IPv6"}, {"Address", "::1"}, {"Port", "600"}}}}, "", "700", 0,
         {{TransportKind::IPv6, "::1", "600"}, {TransportKind::IPv4, "127.0.0.1", "700"}, kLastPipe}},
        {"remote pipe does not fall back", {}, {}, {{"SimConnect", {{"Address", "simpc"}, {"Port", "p"}}}}, "1", "2",
         0, {{TransportKind::Pipe, "simpc", "p"}}},
        {"current folder overrides Documents", {}, {{"SimConnect", {{"Protocol", "IPv4"}, {"Address", "10.0.0.1"}}}},
         {{"SimConnect", {{"Address", "10.0.0.2"}, {"Port", "9"}}}}, "", "", 0, {{TransportKind::IPv4, "10.0.0.2", "9"}}},
        {"Documents overrides Public Documents",
         {{"SimConnect", {{"Protocol", "IPv4"}, {"Address", "10.0.0.1"}, {"Port", "8"}}}},
         {{"SimConnect", {{"Address", "10.0.0.3"}}}}, {}, "", "", 0, {{TransportKind::IPv4, "10.0.0.3", "8"}}},
        {"a later protocol takes the registry port of its family",
         {{"SimConnect", {{"Port", "1234"}}}}, {}, {{"SimConnect", {{"Protocol", "IPv4"}, {"Address", "10.0.0.4"}}}},
         "", "4321", 0, {{TransportKind::IPv4, "10.0.0.4", "4321"}}},
        {"index 2 reads its own section", {}, {},
         {{"SimConnect", {{"Address", "wrong"}}},
          {"SimConnect.2", {{"Protocol", "IPv4"}, {"Address", "10.0.0.5"}, {"Port", "77"}}}},
         "", "", 2, {{TransportKind::IPv4, "10.0.0.5", "77"}}},
        {"unknown protocol keeps pipe-first", {}, {}, {{"SimConnect", {{"Protocol", "Carrier pigeon"}}}}, "", "", 0,
         {kDefaultPipe, kLastPipe}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment env;
        if (!c.publicDocs.empty()) env.files["public/SimConnect.cfg"] = c.publicDocs;
        if (!c.documents.empty()) env.files["documents/SimConnect.cfg"] = c.documents;
        if (!c.current.empty()) env.files["current/SimConnect.cfg"] = c.current;
        env.port6 = c.port6;
        env.port4 = c.port4;
        const auto plan = gf_planSimConnectConnection(env, c.index);
        EXPECT_FALSE(plan.sectionMissing);
        ASSERT_EQ(plan.attempts.size(), c.attempts.size());
        for (size_t i = 0; i < c.attempts.size(); ++i) {
            EXPECT_EQ(plan.attempts[i].kind, c.attempts[i].kind) << i;
            EXPECT_EQ(plan.attempts[i].address, c.attempts[i].address) << i;
            EXPECT_EQ(plan.attempts[i].port, c.attempts[i].port) << i;
        }
    }
}

TEST(ConnectionPlan, MaxReceiveSizeOnlyGrows) {
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {"1000", 41088}, {"100000", 100000}, {"junk", 41088}, {"41089", 41089}};
    for (const auto& [value, expected] : cases) {
        FakeEnvironment env;
        env.files["current/SimConnect.cfg"]["SimConnect"]["MaxReceiveSize"] = value;
        EXPECT_EQ(gf_planSimConnectConnection(env, 0).cfg.maxReceiveSize, expected) << value;
    }
}

TEST(ConnectionPlan, DisableNagle) {
    FakeEnvironment env;
    EXPECT_FALSE(gf_planSimConnectConnection(env, 0).cfg.disableNagle);
    env.files["documents/SimConnect.cfg"]["SimConnect"]["DisableNagle"] = "1";
    env.files["current/SimConnect.cfg"]["SimConnect"]["DisableNagle"] = "0";
    EXPECT_TRUE(gf_planSimConnectConnection(env, 0).cfg.disableNagle);
}

TEST(ConnectionPlan, MissingSectionForANonZeroIndex) {
    FakeEnvironment env;
    env.files["current/SimConnect.cfg"]["SimConnect"]["Address"] = "x";
    env.files["current/SimConnect.cfg"]["SimConnect.1"] = {};  // present but empty
    const auto plan = gf_planSimConnectConnection(env, 1);
    EXPECT_TRUE(plan.sectionMissing);
    EXPECT_TRUE(plan.attempts.empty());
    env.files["public/SimConnect.cfg"]["SimConnect.1"]["Port"] = "p";
    EXPECT_FALSE(gf_planSimConnectConnection(env, 1).sectionMissing);
}

TEST(ConnectionPlan, LongAddressIsCut) {
    FakeEnvironment env;
    env.files["current/SimConnect.cfg"]["SimConnect"]["Address"] = std::string(2000, 'a');
    EXPECT_EQ(gf_planSimConnectConnection(env, 0).cfg.address.size(), kCfgValueMaxLength);
}

}  // namespace
}  // namespace vorn
