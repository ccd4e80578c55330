/*
 * Plays the simulator inside the test process. FakeSim installs a Platform that gives the client
 * library a Transport for each successful open, and the Transport records every written packet in
 * the Platform instead of sending it. Through the latest transport the test can push received
 * messages into the client or fail the link to act as a remote close. Counters, flags and the
 * packet list all live in the Platform under one mutex, and that mutex also gates writes while
 * they are held. The free functions at the end build little-endian byte images of received
 * messages and data blocks.
 */
#include "support/fake_sim.h"

#include <condition_variable>
#include <cstring>

#include "simlink/simconnect/protocol.h"
#include "simlink/simconnect/simconnect.h"

namespace vorn::test {
namespace {

// Every lookup answers empty, so the client finds no configuration files, entries or registry
// port.
class NoFiles : public SimConnectEnvironment {
public:
    std::vector<std::filesystem::path> cfgFiles() const override { return {}; }
    bool sectionHasEntries(const std::filesystem::path&, const std::string&) const override { return false; }
    std::string readValue(const std::filesystem::path&, const std::string&, const std::string&) const override {
        return {};
    }
    std::string registryPort(bool) const override { return {}; }
};

// Bytes past the end of the packet count as zero, so a short packet gives a partial value instead
// of an out-of-range read; e.g. the bytes 01 02 at offset 0 give 0x0201.
uint32_t lf_u32(const std::vector<std::byte>& b, size_t offset) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4 && offset + i < b.size(); ++i) v |= static_cast<uint32_t>(b[offset + i]) << (8 * i);
    return v;
}

}  // namespace

uint32_t SentPacket::u32(size_t offset) const { return lf_u32(bytes, offset); }

double SentPacket::f64(size_t offset) const {
    // The low word comes first, as Block::f64 writes it. The bits are copied, not converted, so
    // the result is exactly the double that was sent.
    const uint64_t bits = u32(offset) | (static_cast<uint64_t>(u32(offset + 4)) << 32);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string SentPacket::text(size_t offset, size_t arraySize) const {
    std::string out;
    // Stops at the first zero byte, at the end of the fixed array or at the end of the packet,
    // whichever comes first.
    for (size_t i = offset; i < offset + arraySize && i < bytes.size() && bytes[i] != std::byte{0}; ++i)
        out += static_cast<char>(bytes[i]);
    return out;
}

// The transport the client holds. It keeps the client's sink until close or fail, and it records
// its writes into the Platform's shared state.
class FakeSim::Transport : public vorn::Transport, public CountedTransportObject {
public:
    Transport(std::shared_ptr<TransportSink> sink, FakeSim::Platform& platform) : sink_(std::move(sink)), platform_(platform) {}
    void write(std::vector<std::byte> bytes) override;
    size_t queuedBytes() const override;
    void close() override {
        std::lock_guard lock(mutex_);
        // After close, deliver and fail do nothing and write drops its bytes.
        sink_.reset();
    }
    void deliver(const Message& message) {
        std::lock_guard lock(mutex_);
        // The sink is called while the transport's lock is held, so a concurrent close waits until
        // the message has been handed over.
        if (sink_) sink_->onMessage(message);
    }
    void fail() {
        std::lock_guard lock(mutex_);
        if (!sink_) return;
        // Resetting the sink means the failure is reported once; a second drop does nothing.
        sink_->onFailure(ConnectionFailure::RemoteClosed, 0);
        sink_.reset();
    }
    bool open() {
        std::lock_guard lock(mutex_);
        return sink_ != nullptr;
    }

private:
    std::mutex mutex_;
    std::shared_ptr<TransportSink> sink_;
    FakeSim::Platform& platform_;
};

class FakeSim::Platform : public SimConnectPlatform {
public:
    const SimConnectEnvironment& environment() override { return env_; }
    std::shared_ptr<vorn::Transport> openTransport(const ConnectAttempt&, const SimConnectCfg&,
                                                   std::shared_ptr<TransportSink> sink, const std::stop_token&) override {
        std::lock_guard lock(mutex);
        // Every call is counted, including the ones that fail with a null transport because the
        // platform is unavailable.
        ++attempts;
        if (!available) return nullptr;
        auto made = std::make_shared<FakeSim::Transport>(std::move(sink), *this);
        // Only a weak reference is kept, so send, drop and connected act on the latest transport
        // for as long as the client keeps it alive.
        transport = made;
        return made;
    }
    std::function<void()> notifier(void*, uint32_t, void*) override { return {}; }

    std::shared_ptr<FakeSim::Transport> current() {
        std::lock_guard lock(mutex);
        return transport.lock();
    }

    mutable std::mutex mutex;
    std::condition_variable writesReleased;
    bool holdWrites = false;
    int waitingWrites = 0;
    bool available = true;
    int attempts = 0;
    size_t queuedBytes = 0;
    std::vector<SentPacket> packets;
    std::weak_ptr<FakeSim::Transport> transport;

private:
    NoFiles env_;
};

void FakeSim::Transport::write(std::vector<std::byte> bytes) {
    {
        std::lock_guard lock(mutex_);
        // The sink check holds the transport's lock only briefly, and the platform's lock is taken
        // after that lock is released.
        if (!sink_) return;
    }
    std::unique_lock lock(platform_.mutex);
    ++platform_.waitingWrites;
    // While holdWrites is set the writer waits here and is counted in waitingWrites. The wait
    // releases the platform's lock meanwhile, so the test can still query, and holdWrites(false)
    // wakes the writer.
    platform_.writesReleased.wait(lock, [this] { return !platform_.holdWrites; });
    --platform_.waitingWrites;
    // One write carries one packet (the library sends every call at once).
    SentPacket p;
    // The packet id sits at byte 8, after size and version, and function is that id minus
    // kPacketIdBase; the send id follows at byte 12.
    p.function = lf_u32(bytes, 8) - simconnect::kPacketIdBase;
    p.sendId = lf_u32(bytes, 12);
    p.bytes = std::move(bytes);
    platform_.packets.push_back(std::move(p));
}

// The platform stays registered with the library for as long as this object lives, and the
// destructor unregisters it.
FakeSim::FakeSim() : platform_(std::make_unique<Platform>()) { gf_setSimConnectPlatform(platform_.get()); }
FakeSim::~FakeSim() { gf_setSimConnectPlatform(nullptr); }

size_t FakeSim::Transport::queuedBytes() const {
    std::lock_guard lock(platform_.mutex);
    return platform_.queuedBytes;
}

void FakeSim::setQueuedBytes(size_t bytes) {
    std::lock_guard lock(platform_->mutex);
    platform_->queuedBytes = bytes;
}

void FakeSim::holdWrites(bool hold) {
    {
        std::lock_guard lock(platform_->mutex);
        platform_->holdWrites = hold;
    }
    // The notify comes after the lock is released; each waiter rechecks holdWrites under the lock.
    platform_->writesReleased.notify_all();
}

int FakeSim::heldWrites() const {
    std::lock_guard lock(platform_->mutex);
    // Returns zero whenever the hold is off, even if released writers have not woken yet.
    return platform_->holdWrites ? platform_->waitingWrites : 0;
}

void FakeSim::setAvailable(bool available) {
    std::lock_guard lock(platform_->mutex);
    platform_->available = available;
}

int FakeSim::openAttempts() const {
    std::lock_guard lock(platform_->mutex);
    return platform_->attempts;
}

std::vector<SentPacket> FakeSim::packets() const {
    std::lock_guard lock(platform_->mutex);
    return platform_->packets;
}

// Filters a copy taken under the lock, so packets added meanwhile do not change this result.
std::vector<SentPacket> FakeSim::packets(SimFunction function) const {
    std::vector<SentPacket> out;
    for (auto& p : packets())
        if (p.function == static_cast<uint32_t>(function)) out.push_back(p);
    return out;
}

void FakeSim::clearPackets() {
    std::lock_guard lock(platform_->mutex);
    platform_->packets.clear();
}

void FakeSim::send(const Message& message) {
    // Without a live transport the message is discarded.
    if (auto t = platform_->current()) t->deliver(message);
}

void FakeSim::drop() {
    if (auto t = platform_->current()) t->fail();
}

bool FakeSim::connected() const {
    auto t = platform_->current();
    // True only while the latest transport still exists and has been neither closed nor failed.
    return t && t->open();
}

// ---- messages ---------------------------------------------------------------------

Block& Block::u32(uint32_t value) {
    // Least significant byte first.
    for (size_t i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
    return *this;
}
Block& Block::i64(int64_t value) {
    const auto v = static_cast<uint64_t>(value);
    // The low 32 bits go first, then the high 32 bits.
    return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32));
}
Block& Block::f64(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return i64(static_cast<int64_t>(bits));
}
Block& Block::text(const std::string& value, size_t arraySize) {
    for (size_t i = 0; i < arraySize; ++i)
        bytes_.push_back(i < value.size() ? static_cast<std::byte>(value[i]) : std::byte{0});
    return *this;
}

Message gf_msgRaw(uint32_t id, const std::vector<std::byte>& body) {
    Block b;
    // The header holds the total size including its own 12 bytes, then the protocol version, then
    // the id; e.g. a 12-byte body gives a size of 24.
    b.u32(static_cast<uint32_t>(12 + body.size())).u32(simconnect::kProtocolVersion).u32(id);
    Message m = b.bytes();
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

Message gf_msgOpen(const std::string& name, uint32_t major, uint32_t minor, uint32_t buildMajor,
                   uint32_t buildMinor) {
    Block b;
    b.text(name, 256).u32(major).u32(minor).u32(buildMajor).u32(buildMinor);
    // This makes 256 + 16 + 24 = 296 body bytes, or 308 with the 12-byte header.
    for (int i = 0; i < 6; ++i) b.u32(0);  // the rest of the 308 bytes
    return gf_msgRaw(2, b.bytes());
}
Message gf_msgQuit() { return gf_msgRaw(3, {}); }
Message gf_msgException(uint32_t exception, uint32_t sendId, uint32_t index) {
    return gf_msgRaw(1, Block().u32(exception).u32(sendId).u32(index).bytes());
}
Message gf_msgEvent(uint32_t eventId, uint32_t data) {
    return gf_msgRaw(4, Block().u32(0xFFFFFFFFu).u32(eventId).u32(data).bytes());
}
Message gf_msgFilename(uint32_t eventId) {
    Block b;
    b.u32(0xFFFFFFFFu).u32(eventId).u32(0).text("flight.fxml", 260).u32(0);
    return gf_msgRaw(6, b.bytes());
}
Message gf_msgAddRemove(uint32_t eventId, uint32_t objectId, uint32_t objectType) {
    return gf_msgRaw(5, Block().u32(0xFFFFFFFFu).u32(eventId).u32(objectId).u32(objectType).bytes());
}
Message gf_msgFrame(float frameRate) {
    uint32_t rate = 0;
    std::memcpy(&rate, &frameRate, sizeof rate);
    const float one = 1.0f;
    uint32_t speed = 0;
    std::memcpy(&speed, &one, sizeof speed);
    // Both floats are copied bit for bit into u32 words, and the speed word always holds 1.0.
    return gf_msgRaw(7, Block().u32(0xFFFFFFFFu).u32(204).u32(0).u32(rate).u32(speed).bytes());
}
Message gf_msgData(bool byType, uint32_t requestId, uint32_t objectId, uint32_t definitionId,
                   const std::vector<std::byte>& data) {
    Block b;
    // The data bytes follow these seven words directly.
    b.u32(requestId).u32(objectId).u32(definitionId).u32(0).u32(1).u32(1).u32(1);
    std::vector<std::byte> body = b.bytes();
    body.insert(body.end(), data.begin(), data.end());
    return gf_msgRaw(byType ? 9 : 8, body);
}

std::vector<std::byte> gf_userBlock(double lat, double lon, double altitude, double groundSpeed) {
    Block b;
    // Eight doubles (64 bytes) plus four int64 values (32 bytes) make the 96 bytes; the slots not
    // given as arguments hold zero.
    b.f64(lat).f64(lon).f64(0).f64(0).f64(0).f64(altitude).f64(0).f64(groundSpeed);
    b.i64(43200).i64(32).i64(2026).i64(0);
    return b.bytes();
}

std::vector<std::byte> gf_inRangeBlock(double altAboveGround, double groundAltitude, int64_t onGround,
                                       const std::string& atcId) {
    Block b;
    // 8 + 8 + 8 + 32 = 56 bytes, with the ATC id cut or zero-padded to 32 bytes.
    b.f64(altAboveGround).f64(groundAltitude).i64(onGround).text(atcId, 32);
    return b.bytes();
}

}  // namespace vorn::test
