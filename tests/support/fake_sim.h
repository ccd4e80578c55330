#pragma once
// A simulator in the test process: a SimConnect platform whose one transport
// records every packet the client library writes and lets the test hand the
// client received messages or break the link. Portable, so the SimClient
// thread and its handlers are tested natively, under the sanitizers.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "simlink/simconnect/sim_types.h"
#include "simlink/simconnect/transport.h"

namespace vorn::test {

using Message = std::vector<std::byte>;

// One packet the client sent.
struct SentPacket {
    uint32_t function = 0;  // function id (packet id minus the base)
    uint32_t sendId = 0;
    std::vector<std::byte> bytes;  // the whole packet
    uint32_t u32(size_t offset) const;
    double f64(size_t offset) const;
    std::string text(size_t offset, size_t arraySize) const;
};

class FakeSim {
public:
    FakeSim();   // installs itself as the library's platform
    ~FakeSim();  // restores the default platform
    FakeSim(const FakeSim&) = delete;
    FakeSim& operator=(const FakeSim&) = delete;

    // Opens fail while this is false.
    void setAvailable(bool available);
    int openAttempts() const;
    std::vector<SentPacket> packets() const;
    std::vector<SentPacket> packets(SimFunction function) const;
    void clearPackets();
    // Queues a message for the client's next dispatch.
    void send(const Message& message);
    // Breaks the link (the transport reports a remote close).
    void drop();
    // What the transport reports as written and not yet taken: a simulator
    // that is behind.
    void setQueuedBytes(size_t bytes);
    // While held, every write waits in the transport: a simulator that does
    // not drain its link.
    void holdWrites(bool hold);
    // Writes waiting while held.
    int heldWrites() const;
    bool connected() const;

private:
    class Transport;
    class Platform;
    std::unique_ptr<Platform> platform_;
};

// Received messages of the simulator.
Message gf_msgOpen(const std::string& name, uint32_t major, uint32_t minor, uint32_t buildMajor, uint32_t buildMinor);
Message gf_msgQuit();
Message gf_msgException(uint32_t exception, uint32_t sendId, uint32_t index);
Message gf_msgEvent(uint32_t eventId, uint32_t data);
Message gf_msgFilename(uint32_t eventId);
Message gf_msgAddRemove(uint32_t eventId, uint32_t objectId, uint32_t objectType);
Message gf_msgFrame(float frameRate);
// SIMOBJECT_DATA (byType false) or SIMOBJECT_DATA_BYTYPE with the data bytes.
Message gf_msgData(bool byType, uint32_t requestId, uint32_t objectId, uint32_t definitionId,
                   const std::vector<std::byte>& data);
// Any message: size, version, id, then the body.
Message gf_msgRaw(uint32_t id, const std::vector<std::byte>& body);

// Little-endian builders of data blocks.
class Block {
public:
    Block& f64(double value);
    Block& i64(int64_t value);
    Block& u32(uint32_t value);
    Block& text(const std::string& value, size_t arraySize);
    const std::vector<std::byte>& bytes() const { return bytes_; }

private:
    std::vector<std::byte> bytes_;
};

// The 96-byte user aircraft block of definition 403.
std::vector<std::byte> gf_userBlock(double lat, double lon, double altitude = 100.0, double groundSpeed = 0.0);
// The 56-byte block of definition 404.
std::vector<std::byte> gf_inRangeBlock(double altAboveGround, double groundAltitude, int64_t onGround,
                                       const std::string& atcId);

}  // namespace vorn::test
