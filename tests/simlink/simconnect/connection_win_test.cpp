// The client library against the simulator stand-in under Wine: every
// transport, the configuration sources, a dropped link and many open/close
// cycles.
#include <windows.h>

#include <gtest/gtest.h>

#include <winsock2.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "core/scoped_win.h"
#include "simlink/simconnect/pipe_transport_win.h"
#include "simlink/simconnect/recv_messages.h"
#include "simlink/simconnect/simconnect.h"
#include "simlink/simconnect/socket_transport_win.h"
#include "simlink/simconnect/transport.h"
#include "core/winsock_use_win.h"
#include "support/files.h"
#include "support/standin_win.h"
#include "support/unanswering_listener_win.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using test::StandIn;

constexpr const wchar_t* kPortsKey = L"SOFTWARE\\Lockheed Martin\\Prepar3D v5";

// Sets the simulator's registry ports for one test and removes them after.
class RegistryPorts {
public:
    RegistryPorts(const std::string& ipv4, const std::string& ipv6) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kPortsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        set(key, L"SimConnect_Port_IPv4", ipv4);
        set(key, L"SimConnect_Port_IPv6", ipv6);
        RegCloseKey(key);
    }
    ~RegistryPorts() { RegDeleteTreeW(HKEY_CURRENT_USER, kPortsKey); }

private:
    static void set(HKEY key, const wchar_t* name, const std::string& value) {
        if (value.empty()) return;
        const std::wstring w(value.begin(), value.end());
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                       static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
    }
};

// SimConnect.cfg in the current folder for one test.
class CurrentCfg {
public:
    explicit CurrentCfg(const std::string& text) : path_(std::filesystem::current_path() / "SimConnect.cfg") {
        test::writeFile(path_, text);
    }
    ~CurrentCfg() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }

private:
    std::filesystem::path path_;
};

struct Received {
    std::vector<std::vector<std::byte>> messages;
    bool has(SimRecvId id) const {
        for (const auto& m : messages) {
            const auto header = gf_readRecvHeader(m);
            if (header && header->id == static_cast<uint32_t>(id)) return true;
        }
        return false;
    }
    const std::vector<std::byte>* find(SimRecvId id) const {
        for (const auto& m : messages) {
            const auto header = gf_readRecvHeader(m);
            if (header && header->id == static_cast<uint32_t>(id)) return &m;
        }
        return nullptr;
    }
};

void keep(const std::byte* message, uint32_t size, void* context) {
    static_cast<Received*>(context)->messages.emplace_back(message, message + size);
}

// Dispatches until a message of the id arrives; the last dispatch result.
SimResult dispatchUntil(SimHandle handle, Received& received, SimRecvId id, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    SimResult result = kSimOk;
    while (std::chrono::steady_clock::now() < deadline) {
        result = SimConnect_CallDispatch(handle, keep, &received);
        if (result != kSimOk || received.has(id)) return result;
        std::this_thread::sleep_for(5ms);
    }
    return result;
}

SimResult dispatchUntilFailure(SimHandle handle, std::chrono::milliseconds timeout = 10s) {
    Received ignored;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    SimResult result = kSimOk;
    while (std::chrono::steady_clock::now() < deadline) {
        result = SimConnect_CallDispatch(handle, keep, &ignored);
        if (result != kSimOk) return result;
        std::this_thread::sleep_for(5ms);
    }
    return result;
}

// Opens with the default configuration and waits for the simulator's OPEN
// answer; null when either fails.
SimHandle openAndAnswered() {
    SimHandle handle = nullptr;
    if (SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, nullptr, 0) != kSimOk) return nullptr;
    Received received;
    if (dispatchUntil(handle, received, SimRecvId::Open) != kSimOk || !received.has(SimRecvId::Open)) {
        SimConnect_Close(handle);
        return nullptr;
    }
    return handle;
}

void expectOpenAnswered(SimHandle handle, const StandIn& standIn, const std::string& transport) {
    Received received;
    ASSERT_EQ(dispatchUntil(handle, received, SimRecvId::Open), kSimOk);
    const auto* message = received.find(SimRecvId::Open);
    ASSERT_NE(message, nullptr);
    const auto open = gf_readRecvOpen(*message);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->applicationName, "Lockheed Martin Prepar3D v5");
    EXPECT_EQ(open->versionMajor, 5u);
    EXPECT_TRUE(standIn.waitForJournal([&](const nlohmann::json& e) {
        return e.value("event", "") == "connected" && e.value("transport", "") == transport;
    }));
    EXPECT_TRUE(standIn.waitForJournal([](const nlohmann::json& e) {
        return e.value("function", "") == "Open" && e["fields"]["alias"] == "00443350" &&
               e["fields"]["applicationName"] == "Corvane_P3D" && e["sendId"] == 1;
    }));
}

TEST(SimConnectWine, OpensOverTheDefaultPipeAndSetsTheEvent) {
    StandIn standIn(test::freshDir(), "");
    ASSERT_TRUE(standIn.ready());
    const win::ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    SimHandle handle = nullptr;
    ASSERT_EQ(SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, event.get(), 0), kSimOk);
    EXPECT_EQ(WaitForSingleObject(event.get(), 10000), WAIT_OBJECT_0);
    expectOpenAnswered(handle, standIn, "pipe");
    EXPECT_EQ(SimConnect_Close(handle), kSimOk);
}

TEST(SimConnectWine, OpensOverTcpWithRegistryPorts) {
    for (const bool ipv6 : {true, false}) {
        SCOPED_TRACE(ipv6 ? "IPv6" : "IPv4");
        StandIn standIn(test::freshDir(), ipv6 ? "--pipe none --tcp6 0" : "--pipe none --tcp4 0");
        ASSERT_TRUE(standIn.ready());
        const RegistryPorts ports(ipv6 ? "" : std::to_string(standIn.tcp4Port()),
                                  ipv6 ? std::to_string(standIn.tcp6Port()) : "");
        SimHandle handle = nullptr;
        ASSERT_EQ(SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, nullptr, 0), kSimOk);
        EXPECT_EQ(WinsockUse::ownerCount(), 1);
        expectOpenAnswered(handle, standIn, ipv6 ? "tcp6" : "tcp4");
        EXPECT_EQ(SimConnect_Close(handle), kSimOk);
        EXPECT_EQ(WinsockUse::ownerCount(), 0);
    }
}

TEST(SimConnectWine, OpensWithSimConnectCfg) {
    struct Case {
        const char* name;
        std::string standInArgs;
        std::string transport;
        std::function<std::string(const StandIn&)> cfg;
    };
    const std::vector<Case> cases = {
        {"IPv4", "--pipe none --tcp4 0", "tcp4",
         [](const StandIn& s) {
             return "[SimConnect]\r\nProtocol=IPv4\r\nAddress=127.0.0.1\r\nPort=" + std::to_string(s.tcp4Port()) +
                    "\r\n";
         }},
        {"IPv6", "--pipe none --tcp6 0", "tcp6",
         [](const StandIn& s) {
             return "[SimConnect]\r\nProtocol=IPv6\r\nAddress=::1\r\nPort=" + std::to_string(s.tcp6Port()) + "\r\n";
         }},
        {"named pipe", "--pipe CorvaneTest\\SimConnect", "pipe",
         [](const StandIn&) { return std::string("[SimConnect]\r\nProtocol=Pipe\r\nPort=CorvaneTest\\SimConnect\r\n"); }},
        {"IPv4 on the local address falls back to the default pipe", "", "pipe",
         [](const StandIn&) { return std::string("[SimConnect]\r\nProtocol=IPv4\r\nAddress=127.0.0.1\r\nPort=1\r\n"); }},
        {"index 3", "--pipe none --tcp4 0", "tcp4",
         [](const StandIn& s) {
             return "[SimConnect]\r\nProtocol=IPv6\r\nPort=1\r\n[SimConnect.3]\r\nProtocol=IPv4\r\nAddress=127.0.0.1\r\n"
                    "Port=" + std::to_string(s.tcp4Port()) + "\r\n";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn standIn(test::freshDir(), c.standInArgs);
        ASSERT_TRUE(standIn.ready());
        const CurrentCfg cfg(c.cfg(standIn));
        SimHandle handle = nullptr;
        const int32_t index = std::string(c.name) == "index 3" ? 3 : 0;
        ASSERT_EQ(SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, nullptr, index), kSimOk);
        expectOpenAnswered(handle, standIn, c.transport);
        EXPECT_EQ(SimConnect_Close(handle), kSimOk);
    }
    // A section that no file has.
    SimHandle handle = nullptr;
    EXPECT_EQ(SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, nullptr, 5), kSimInvalidArg);
    EXPECT_EQ(handle, nullptr);
}

TEST(SimConnectWine, NoSimulatorFailsTheOpen) {
    SimHandle handle = nullptr;
    EXPECT_EQ(SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, nullptr, 0), kSimFail);
    EXPECT_EQ(handle, nullptr);
}

TEST(SimConnectWine, PacketsReachTheSimulator) {
    StandIn standIn(test::freshDir(), "--pipe none --tcp4 0");
    ASSERT_TRUE(standIn.ready());
    const RegistryPorts ports(std::to_string(standIn.tcp4Port()), "");
    SimHandle handle = nullptr;
    ASSERT_EQ(SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, nullptr, 0), kSimOk);
    EXPECT_EQ(SimConnect_SubscribeToSystemEvent(handle, 201, "Sim"), kSimOk);
    EXPECT_EQ(SimConnect_AddToDataDefinition(handle, 409, "SIM ON GROUND", "Bool", kSimDatumInt64, 0, 0xFFFFFFFFu),
              kSimOk);
    EXPECT_EQ(SimConnect_MapClientEventToSimEvent(handle, 220, "GEAR_SET"), kSimOk);
    EXPECT_EQ(SimConnect_AddClientEventToNotificationGroup(handle, 301, 220, true), kSimOk);
    EXPECT_EQ(SimConnect_SetNotificationGroupPriority(handle, 301, 1), kSimOk);
    const SimInitPosition position{51.47, -0.46, 83, 0, 0, 270, 1, 0};
    EXPECT_EQ(SimConnect_AICreateNonATCAircraft(handle, "Boeing 777-300ER", "BAW12", position, 104), kSimOk);
    uint32_t sendId = 0;
    EXPECT_EQ(SimConnect_GetLastSentPacketID(handle, &sendId), kSimOk);
    EXPECT_EQ(sendId, 7u);
    const double block[8] = {51.5, -0.4, 0, 0, 1.5, 1000, 0, 150};
    EXPECT_EQ(SimConnect_SetDataOnSimObject(handle, 402, 77, 0, 0, sizeof block, block), kSimOk);

    EXPECT_TRUE(standIn.waitForJournal([](const nlohmann::json& e) {
        return e.value("function", "") == "AICreateNonATCAircraft" && e["fields"]["tailNumber"] == "BAW12" &&
               e["fields"]["containerTitle"] == "Boeing 777-300ER" && e["sendId"] == 7 &&
               e["fields"]["requestId"] == 104;
    }));
    EXPECT_TRUE(standIn.waitForJournal([](const nlohmann::json& e) {
        return e.value("function", "") == "SetDataOnSimObject" && e["size"] == 100 && e["fields"]["objectId"] == 77;
    }));
    const std::string state = standIn.control("state");
    ASSERT_EQ(state.rfind("ok ", 0), 0u) << state;
    const auto summary = nlohmann::json::parse(state.substr(3));
    EXPECT_EQ(summary["subscriptions"]["201"], "Sim");
    EXPECT_EQ(summary["eventMappings"]["220"], "GEAR_SET");
    EXPECT_EQ(summary["notificationGroups"]["301"]["priority"], 1);
    EXPECT_EQ(summary["dataDefinitions"]["409"][0]["name"], "SIM ON GROUND");
    EXPECT_EQ(SimConnect_Close(handle), kSimOk);
}

TEST(SimConnectWine, RefusedOpenArrivesAsException) {
    StandIn standIn(test::freshDir(), "--refuse-open 31");
    ASSERT_TRUE(standIn.ready());
    SimHandle handle = nullptr;
    ASSERT_EQ(SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, nullptr, 0), kSimOk);
    Received received;
    ASSERT_EQ(dispatchUntil(handle, received, SimRecvId::Exception), kSimOk);
    const auto exception = gf_readRecvException(*received.find(SimRecvId::Exception));
    ASSERT_TRUE(exception);
    EXPECT_EQ(exception->exception, 31u);
    EXPECT_EQ(exception->sendId, 1u);
    EXPECT_EQ(SimConnect_Close(handle), kSimOk);
}

TEST(SimConnectWine, BrokenLinkFailsDispatchAndLaterCalls) {
    const std::vector<std::string> breaks = {"drop", "malformed size2", "malformed oversize"};
    for (const auto& action : breaks) {
        SCOPED_TRACE(action);
        StandIn standIn(test::freshDir(), "");
        ASSERT_TRUE(standIn.ready());
        const SimHandle handle = openAndAnswered();
        ASSERT_NE(handle, nullptr);
        Received received;
        EXPECT_EQ(standIn.control(action), "ok");
        EXPECT_LT(dispatchUntilFailure(handle), 0);
        EXPECT_LT(SimConnect_SubscribeToSystemEvent(handle, 201, "Sim"), 0);
        EXPECT_LT(SimConnect_AIRemoveObject(handle, 9, 105), 0);
        EXPECT_LT(SimConnect_CallDispatch(handle, keep, &received), 0);
        EXPECT_EQ(SimConnect_Close(handle), kSimOk);
        EXPECT_EQ(SimConnect_AIRemoveObject(handle, 9, 105), kSimFail);
        EXPECT_EQ(SimConnect_Close(handle), kSimFail);
    }
}

TEST(SimConnectWine, ShortMessagesAreDroppedAndTheLinkStays) {
    StandIn standIn(test::freshDir(), "");
    ASSERT_TRUE(standIn.ready());
    const SimHandle handle = openAndAnswered();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(standIn.control("malformed short"), "ok");
    EXPECT_EQ(standIn.control("malformed truncated-open"), "ok");
    EXPECT_EQ(standIn.control("quit"), "ok");
    Received after;
    ASSERT_EQ(dispatchUntil(handle, after, SimRecvId::Quit), kSimOk);
    // The 8-byte message never reaches the handler; the short OPEN does, and
    // its reader refuses it.
    ASSERT_EQ(after.messages.size(), 2u);
    EXPECT_FALSE(gf_readRecvOpen(after.messages[0]));
    EXPECT_EQ(SimConnect_Close(handle), kSimOk);
}

// A message larger than the receive buffer arrives through the message pipe
// in more than one read and is whole when it is dispatched.
TEST(SimConnectWine, AMessageLongerThanTheReceiveBufferArrivesWhole) {
    StandIn standIn(test::freshDir(), "--pipe CorvaneTest\\Long");
    ASSERT_TRUE(standIn.ready());
    const CurrentCfg cfg("[SimConnect]\r\nProtocol=Pipe\r\nPort=CorvaneTest\\Long\r\n");
    const SimHandle handle = openAndAnswered();
    ASSERT_NE(handle, nullptr);
    const std::string title(3000, 'T');
    EXPECT_EQ(standIn.control("title " + title), "ok");
    EXPECT_EQ(SimConnect_AddToDataDefinition(handle, 407, "TITLE", "", kSimDatumStringV, 0, 0xFFFFFFFFu), kSimOk);
    EXPECT_EQ(SimConnect_RequestDataOnSimObject(handle, 106, 407, 0, kSimPeriodOnce), kSimOk);
    Received received;
    ASSERT_EQ(dispatchUntil(handle, received, SimRecvId::SimObjectData), kSimOk);
    const auto* message = received.find(SimRecvId::SimObjectData);
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(message->size(), 40u + 3004u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(message->data() + 40)), title);
    EXPECT_EQ(SimConnect_Close(handle), kSimOk);
}

// A sink that closes its transport (and writes to it) from inside the failure
// callback, as a connection that gives up may.
class ClosingSink : public TransportSink {
public:
    void onMessage(std::span<const std::byte>) override {}
    void onFailure(ConnectionFailure, uint32_t) override {
        if (auto t = transport.lock()) {
            t->write(std::vector<std::byte>(16));
            t->close();
        }
        closed.set_value();
    }
    std::weak_ptr<Transport> transport;
    std::promise<void> closed;
};

TEST(SimConnectWine, TheFailureCallbackMayCloseItsTransport) {
    StandIn standIn(test::freshDir(), "--pipe CorvaneTest\\Reentrant");
    ASSERT_TRUE(standIn.ready());
    auto sink = std::make_shared<ClosingSink>();
    auto closed = sink->closed.get_future();
    auto transport = gf_openPipeTransport(".", "CorvaneTest\\Reentrant", 41088, sink, {});
    ASSERT_NE(transport, nullptr);
    sink->transport = transport;
    ASSERT_TRUE(standIn.waitForJournal([](const nlohmann::json& e) { return e.value("event", "") == "connected"; }));
    EXPECT_EQ(standIn.control("drop"), "ok");
    EXPECT_EQ(closed.wait_for(10s), std::future_status::ready);
    transport->close();
}

// A pipe whose one instance another client holds is busy: the open waits for
// it, and a stop request ends the wait.
TEST(SimConnectWine, AStopRequestEndsTheWaitForABusyPipe) {
    const wchar_t* path = L"\\\\.\\pipe\\CorvaneTest\\Busy";
    const win::ScopedHandle server(CreateNamedPipeW(path, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_WAIT, 1, 4096,
                                                    4096, 0, nullptr));
    ASSERT_NE(server.get(), INVALID_HANDLE_VALUE);
    const win::ScopedHandle holder(
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE);
    std::stop_source stop;
    auto open = std::async(std::launch::async, [&] {
        return gf_openPipeTransport(".", "CorvaneTest\\Busy", 41088, std::make_shared<ClosingSink>(),
                                    stop.get_token());
    });
    // Whether the request comes before or during the wait, the open ends at once.
    EXPECT_EQ(open.wait_for(300ms), std::future_status::timeout);
    stop.request_stop();
    ASSERT_EQ(open.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(open.get(), nullptr);
}

// A simulator whose pipe accepts the connection but never answers: closing
// ends at once.
TEST(SimConnectWine, CloseEndsAtOnceWhenThePipeNeverAnswers) {
    const wchar_t* path = L"\\\\.\\pipe\\CorvaneTest\\Silent";
    const win::ScopedHandle server(CreateNamedPipeW(path, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_WAIT, 1, 4096,
                                                    4096, 0, nullptr));
    ASSERT_NE(server.get(), INVALID_HANDLE_VALUE);
    const CurrentCfg cfg("[SimConnect]\r\nProtocol=Pipe\r\nPort=CorvaneTest\\Silent\r\n");
    SimHandle handle = nullptr;
    ASSERT_EQ(SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, nullptr, 0), kSimOk);
    auto close = std::async(std::launch::async, [&] { return SimConnect_Close(handle); });
    ASSERT_EQ(close.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(close.get(), kSimOk);
    EXPECT_EQ(CountedTransportObject::liveCount(), 0);
}

TEST(SimConnectWine, AnUnansweredTcpConnectTimesOutOrEndsAtAStopRequest) {
    const test::UnansweringListener listener;
    std::stop_source stop;
    auto open = std::async(std::launch::async, [&] {
        return gf_openSocketTransport(false, "127.0.0.1", listener.port(), 41088, false,
                                      std::make_shared<ClosingSink>(), stop.get_token());
    });
    EXPECT_EQ(open.wait_for(300ms), std::future_status::timeout);
    stop.request_stop();
    ASSERT_EQ(open.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(open.get(), nullptr);

    // Without a stop request the connect gives up after its time-out.
    auto timedOut = std::async(std::launch::async, [&] {
        return gf_openSocketTransport(false, "127.0.0.1", listener.port(), 41088, false,
                                      std::make_shared<ClosingSink>(), std::stop_token());
    });
    ASSERT_EQ(timedOut.wait_for(kSocketConnectTimeout * 5), std::future_status::ready);
    EXPECT_EQ(timedOut.get(), nullptr);
}

// Open handles of this process, counted by probing the handle values (Wine's
// GetProcessHandleCount reports 0).
DWORD handleCount() {
    constexpr uintptr_t kHighestProbe = 0x10000;
    DWORD count = 0;
    for (uintptr_t value = 4; value < kHighestProbe; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

TEST(SimConnectWine, ManyOpenCloseCyclesLeakNothing) {
    StandIn standIn(test::freshDir(), "--tcp4 0");
    ASSERT_TRUE(standIn.ready());
    constexpr int kCycles = 200;
    constexpr int kTcpEvery = 10;  // every tenth cycle goes over TCP
    auto cycle = [&](int i) {
        std::unique_ptr<CurrentCfg> cfg;
        if (i % kTcpEvery == 0) {
            cfg = std::make_unique<CurrentCfg>("[SimConnect]\r\nProtocol=IPv4\r\nAddress=127.0.0.1\r\nPort=" +
                                               std::to_string(standIn.tcp4Port()) + "\r\n");
        }
        SimHandle handle = nullptr;
        ASSERT_EQ(SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, nullptr, 0), kSimOk) << "cycle " << i;
        // A read is pending now; half of the cycles also take the OPEN answer.
        if (i % 2 == 0) {
            Received received;
            EXPECT_EQ(dispatchUntil(handle, received, SimRecvId::Open), kSimOk);
        }
        ASSERT_EQ(SimConnect_Close(handle), kSimOk);
    };
    for (int i = 0; i < kTcpEvery; ++i) cycle(i);  // warm-up: the system's own first-use handles
    const DWORD before = handleCount();
    ASSERT_GT(before, 0u);
    for (int i = kTcpEvery; i < kCycles; ++i) {
        cycle(i);
        if (HasFatalFailure()) return;
    }
    const DWORD after = handleCount();
    EXPECT_LE(after, before + 8) << "before " << before << ", after " << after;
    EXPECT_EQ(CountedTransportObject::liveCount(), 0);
    EXPECT_EQ(WinsockUse::ownerCount(), 0);
    EXPECT_EQ(gf_openSimConnectCount(), 0u);
}

}  // namespace
}  // namespace vorn
