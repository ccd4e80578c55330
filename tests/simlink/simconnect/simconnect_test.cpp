/*
 * Drives the SimConnect API through a fake platform. FakePlatform records each connect attempt and
 * returns a FakeTransport only at the attempt chosen by succeedAtAttempt. That transport logs
 * every write into a WriteLog and passes injected bytes through a ReceiveFramer to the
 * connection's sink, so a test can feed reads and collect them with SimConnect_CallDispatch. The
 * fixture installs the platform before each test and removes it afterwards. The tests cover the
 * open packet, dispatch order, framing failures, closed and null handles, and calls that race a
 * close.
 */
#include "simlink/simconnect/simconnect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "simlink/simconnect/recv_messages.h"
#include "simlink/simconnect/transport.h"

namespace vorn {
namespace {

// What the fake transports wrote; outlives them.
struct WriteLog {
    std::mutex mutex;
    std::vector<std::vector<std::byte>> writes;
    // Returns a copy taken under the lock, so a test can read the log while a transport thread
    // appends to it.
    std::vector<std::vector<std::byte>> all() {
        std::lock_guard lock(mutex);
        return writes;
    }
};

class FakeTransport : public Transport, public CountedTransportObject {
public:
    FakeTransport(std::shared_ptr<TransportSink> sink, uint32_t maxReceiveSize, WriteLog& log)
        : sink_(std::move(sink)), framer_(maxReceiveSize), log_(log) {}

    // Writes after close are dropped without an error.
    void write(std::vector<std::byte> bytes) override {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        std::lock_guard logLock(log_.mutex);
        log_.writes.push_back(std::move(bytes));
    }
    // Once closed, writes and receives do nothing, and the sink reference is released.
    void close() override {
        std::lock_guard lock(mutex_);
        closed_ = true;
        sink_.reset();
    }
    // Bytes as one read of the transport.
    void receive(const std::vector<std::byte>& bytes) {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        // The bytes go into the framer's free space and are committed as one read; each whole
        // message found goes to the sink at once, still under the transport's lock.
        auto space = framer_.freeSpace();
        std::memcpy(space.data(), bytes.data(), std::min(space.size(), bytes.size()));
        const auto failure = framer_.commit(bytes.size(), [&](auto m) { sink_->onMessage(m); });
        // A framing failure is reported once, closes the transport and drops the sink, so later
        // receives are ignored.
        if (failure != ConnectionFailure::None) {
            closed_ = true;
            sink_->onFailure(failure, 0);
            sink_.reset();
        }
    }

private:
    std::mutex mutex_;
    bool closed_ = false;
    std::shared_ptr<TransportSink> sink_;
    ReceiveFramer framer_;
    WriteLog& log_;
};

class NoFiles : public SimConnectEnvironment {
public:
    std::vector<std::filesystem::path> cfgFiles() const override { return {}; }
    bool sectionHasEntries(const std::filesystem::path&, const std::string&) const override { return false; }
    std::string readValue(const std::filesystem::path&, const std::string&, const std::string&) const override {
        return {};
    }
    // Only an IPv4 port is returned, and OpenFailures expects the IPv4 attempt on port 5002.
    std::string registryPort(bool ipv6) const override { return ipv6 ? "" : "5002"; }
};

class FakePlatform : public SimConnectPlatform {
public:
    // Counted from 0 over the attempts list, so tests clear attempts before reopening; -1 never
    // matches, so no attempt gets a transport.
    int succeedAtAttempt = 0;  // index of the attempt that connects; -1 none
    std::vector<ConnectAttempt> attempts;
    WriteLog log;
    // The connection owns its transport; the test only looks at it.
    std::weak_ptr<FakeTransport> transport;

    // Only a weak pointer is held, so this does nothing once the connection has released its
    // transport.
    void receive(const std::vector<std::byte>& bytes) {
        if (auto t = transport.lock()) t->receive(bytes);
    }

    const SimConnectEnvironment& environment() override { return env_; }
    std::shared_ptr<Transport> openTransport(const ConnectAttempt& attempt, const SimConnectCfg& cfg,
                                             std::shared_ptr<TransportSink> sink, const std::stop_token&) override {
        attempts.push_back(attempt);
        // Every attempt other than the chosen index returns null, and the caller goes on to its
        // next attempt.
        if (static_cast<int>(attempts.size()) - 1 != succeedAtAttempt) return nullptr;
        auto made = std::make_shared<FakeTransport>(std::move(sink), cfg.maxReceiveSize, log);
        transport = made;
        return made;
    }
    std::function<void()> notifier(void*, uint32_t, void*) override { return {}; }

private:
    NoFiles env_;
};

// Writes size, 35, id and value, skipping any word that would pass the end; an 8-byte message
// therefore carries only its size and 35.
std::vector<std::byte> recvMessage(uint32_t size, uint32_t id, uint32_t value = 0) {
    std::vector<std::byte> m(size);
    auto put = [&](size_t offset, uint32_t v) {
        if (offset + 4 > m.size()) return;
        for (size_t i = 0; i < 4; ++i) m[offset + i] = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
    };
    put(0, size);
    put(4, 35);
    put(8, id);
    put(12, value);
    return m;
}

struct Seen {
    std::vector<std::pair<uint32_t, uint32_t>> messages;  // id, size
};

// Records each dispatched message's id and size, with 0xFFFFFFFF as the id where the header cannot
// be read.
void collect(const std::byte* message, uint32_t size, void* context) {
    auto header = gf_readRecvHeader({message, size});
    static_cast<Seen*>(context)->messages.emplace_back(header ? header->id : 0xFFFFFFFFu, size);
}

class SimConnectApi : public testing::Test {
protected:
    void SetUp() override { gf_setSimConnectPlatform(&platform); }
    void TearDown() override { gf_setSimConnectPlatform(nullptr); }
    FakePlatform platform;
};

TEST_F(SimConnectApi, OpenSendsTheOpenPacketAndDispatchHandsMessagesInOrder) {
    SimHandle handle = nullptr;
    ASSERT_EQ(SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, nullptr, 0), kSimOk);
    ASSERT_NE(handle, nullptr);
    auto writes = platform.log.all();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].size(), 296u);
    uint32_t sendId = 0;
    EXPECT_EQ(SimConnect_GetLastSentPacketID(handle, &sendId), kSimOk);
    EXPECT_EQ(sendId, 1u);

    ASSERT_EQ(SimConnect_SubscribeToSystemEvent(handle, 201, "Sim"), kSimOk);
    EXPECT_EQ(platform.log.all().size(), 2u);
    EXPECT_EQ(SimConnect_GetLastSentPacketID(handle, &sendId), kSimOk);
    EXPECT_EQ(sendId, 2u);

    auto bytes = recvMessage(24, 4, 201);
    const auto shortOne = recvMessage(8, 3);  // under 12 bytes: skipped
    const auto quit = recvMessage(12, 3);
    bytes.insert(bytes.end(), shortOne.begin(), shortOne.end());
    bytes.insert(bytes.end(), quit.begin(), quit.end());
    // All three messages arrive in one read; the 8-byte one is dropped and the other two are
    // dispatched in arrival order.
    platform.receive(bytes);
    Seen seen;
    EXPECT_EQ(SimConnect_CallDispatch(handle, collect, &seen), kSimOk);
    ASSERT_EQ(seen.messages.size(), 2u);
    EXPECT_EQ(seen.messages[0], std::make_pair(4u, 24u));
    EXPECT_EQ(seen.messages[1], std::make_pair(3u, 12u));
    EXPECT_EQ(SimConnect_Close(handle), kSimOk);
}

TEST_F(SimConnectApi, FramingErrorsFailDispatchAndLaterCalls) {
    // Each size replaces the low three bytes of a 16-byte message's size word, whose top byte is
    // already 0. The framer fails, so dispatch and later calls return negative results, but Close
    // still succeeds.
    for (uint32_t badSize : {2u, 41089u}) {
        // Clearing the record lets succeedAtAttempt 0 match the first attempt of this Open again.
        platform.attempts.clear();
        SimHandle handle = nullptr;
        ASSERT_EQ(SimConnect_Open(&handle, "Corvane_P3D", nullptr, 0, nullptr, 0), kSimOk);
        auto bad = recvMessage(16, 4);
        bad[0] = static_cast<std::byte>(badSize & 0xFF);
        bad[1] = static_cast<std::byte>((badSize >> 8) & 0xFF);
        bad[2] = static_cast<std::byte>((badSize >> 16) & 0xFF);
        platform.receive(bad);
        Seen seen;
        EXPECT_LT(SimConnect_CallDispatch(handle, collect, &seen), 0) << badSize;
        EXPECT_TRUE(seen.messages.empty());
        EXPECT_LT(SimConnect_AIRemoveObject(handle, 5, 105), 0);
        EXPECT_EQ(SimConnect_Close(handle), kSimOk);
        // The handle is gone now: every call fails without touching anything.
        EXPECT_EQ(SimConnect_AIRemoveObject(handle, 5, 105), kSimFail);
        EXPECT_EQ(SimConnect_CallDispatch(handle, collect, &seen), kSimFail);
        EXPECT_EQ(SimConnect_Close(handle), kSimFail);
        uint32_t id = 0;
        EXPECT_EQ(SimConnect_GetLastSentPacketID(handle, &id), kSimFail);
    }
}

TEST_F(SimConnectApi, OpenFailures) {
    SimHandle handle = nullptr;
    EXPECT_EQ(SimConnect_Open(nullptr, "x", nullptr, 0, nullptr, 0), kSimInvalidArg);
    EXPECT_EQ(SimConnect_Open(&handle, nullptr, nullptr, 0, nullptr, 0), kSimInvalidArg);
    EXPECT_EQ(SimConnect_Open(&handle, "x", nullptr, 0, nullptr, 1), kSimInvalidArg);  // no section
    platform.succeedAtAttempt = -1;
    EXPECT_EQ(SimConnect_Open(&handle, "x", nullptr, 0, nullptr, 0), kSimFail);
    ASSERT_EQ(platform.attempts.size(), 3u);  // pipe, IPv4 on the registry port, last pipe
    EXPECT_EQ(platform.attempts[1], (ConnectAttempt{TransportKind::IPv4, "127.0.0.1", "5002"}));
    EXPECT_EQ(handle, nullptr);

    platform.succeedAtAttempt = 0;
    platform.attempts.clear();
    // A 256-character name is one more than Open's array can hold with its NUL, so Open fails
    // before writing anything and no connection remains open.
    const std::string longName(256, 'n');
    EXPECT_EQ(SimConnect_Open(&handle, longName.c_str(), nullptr, 0, nullptr, 0), kSimStringTooLong);
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(platform.log.all().empty());
    EXPECT_EQ(gf_openSimConnectCount(), 0u);
}

TEST_F(SimConnectApi, NullHandleAndPointers) {
    EXPECT_EQ(SimConnect_Close(nullptr), kSimFail);
    EXPECT_EQ(SimConnect_TransmitClientEvent(nullptr, 1, 2, 3, 4, 0), kSimFail);
    SimHandle handle = nullptr;
    ASSERT_EQ(SimConnect_Open(&handle, "x", nullptr, 0, nullptr, 0), kSimOk);
    EXPECT_EQ(SimConnect_GetLastSentPacketID(handle, nullptr), kSimFail);
    EXPECT_EQ(SimConnect_CallDispatch(handle, nullptr, nullptr), kSimInvalidArg);
    EXPECT_EQ(SimConnect_Close(handle), kSimOk);
}

// A second thread keeps sending and dispatching while the main thread closes the handle after
// about 2 ms. After the join, the closed handle must reject calls with kSimFail.
TEST_F(SimConnectApi, CallsRacingAClose) {
    SimHandle handle = nullptr;
    ASSERT_EQ(SimConnect_Open(&handle, "x", nullptr, 0, nullptr, 0), kSimOk);
    std::atomic<bool> closed{false};
    std::atomic<int> failuresAfterClose{0};
    std::thread caller([&] {
        for (int i = 0; i < 2000; ++i) {
            const bool wasClosed = closed.load();
            const SimResult r = SimConnect_TransmitClientEvent(handle, 9, 208, 1, 301, 0);
            if (wasClosed && r != kSimOk) ++failuresAfterClose;
            Seen seen;
            SimConnect_CallDispatch(handle, collect, &seen);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(SimConnect_Close(handle), kSimOk);
    closed = true;
    caller.join();
    EXPECT_EQ(SimConnect_TransmitClientEvent(handle, 9, 208, 1, 301, 0), kSimFail);
}

}  // namespace
}  // namespace vorn
