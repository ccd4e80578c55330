#pragma once
// The two UDP readers: one class owns the socket, the receive buffer and the
// receive loop; the Traffic Reader parses traffic reports, the QNH Reader
// decodes the local QNH.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/snapshot.h"
#include "traffic/reader_socket.h"

namespace vorn {

class UdpReader {
public:
    // Datagrams of this size or more are dropped as overruns.
    static constexpr size_t kReceiveLimit = 16384;

    explicit UdpReader(std::string_view name) : name_(name) {}
    virtual ~UdpReader() = default;
    UdpReader(const UdpReader&) = delete;
    UdpReader& operator=(const UdpReader&) = delete;

    const std::string& name() const { return name_; }

    // The thread body: socket, lights, receive loop until `stop`; an error is
    // reported as a reader stop. Sets threadEnded last.
    void run(uint16_t port);
    // Step 2 of the receive loop: one result of the socket (the bytes are in
    // `buffer`). Throws std::runtime_error "receive error: {}" for a failure.
    void handleReceived(const ReceiveResult& result);
    // Copies a datagram into the buffer and handles it as received (tests,
    // benchmarks); a text of the limit or more is an overrun.
    void receiveText(std::string_view datagram);

    const char* data = nullptr;
    size_t length = 0;
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> datagramCount{0};
    std::atomic<uint32_t> checkedCount{0};
    std::array<char, kReceiveLimit + 1> buffer{};
    std::string lastDatagram;
    // The liveness check last set the light to "receiving".
    std::atomic<bool> lightSetByCheck{true};
    // No thread runs this reader (set at its very end).
    std::atomic<bool> threadEnded{true};

protected:
    virtual void onDatagram(std::string_view datagram) = 0;
    virtual void onStopped() = 0;
    virtual void onConnected() = 0;

private:
    void receiveLoop(ReaderSocket& socket);
    std::string name_;
};

class TrafficReader final : public UdpReader {
public:
    // A datagram with fewer fields is an end marker, not a report.
    static constexpr size_t kMinFields = 29;

    TrafficReader();
    // Splits the datagram into `fields` and parses it (a " VEH" datagram and a
    // short one are dropped without a word).
    void onDatagram(std::string_view datagram) override;
    // Parses the fields of the current datagram; logs its own errors.
    void processLineSub(std::string_view datagram);

    // Empties seenCallsigns and starts collecting.
    void startCollecting();
    // The callsigns seen since startCollecting; stops collecting.
    std::unordered_set<std::string> takeSeenCallsigns();
    bool seenCallsign(const std::string& callsign);
    void clearSeenCallsigns();

    std::vector<std::string_view> fields;
    // Elevation of the current park airport, feet.
    Snapshot<std::optional<double>> referenceElevation;
    std::atomic<bool> collectCallsigns{false};
    // Datagrams dropped for too few fields.
    std::atomic<uint64_t> shortDatagramCount{0};

protected:
    void onStopped() override;
    void onConnected() override;

private:
    std::mutex seenMutex_;
    std::unordered_set<std::string> seenCallsigns_;  // guarded by seenMutex_
};

// How a QNH datagram is answered: a QNH to publish, or a line to log.
struct QnhVerdict {
    enum class Log { None, Line, Marked };
    std::optional<int> qnh;  // hPa, 930..1080
    Log log = Log::None;
    std::string text;
};
// Decodes one QNH datagram (a JSON object with the member "QNH").
QnhVerdict gf_decodeQnh(std::string_view datagram);

class QnhReader final : public UdpReader {
public:
    QnhReader() : UdpReader("QNH Reader") {}
    void onDatagram(std::string_view datagram) override;
    // The last accepted QNH (worker and reader).
    std::atomic<int> lastQnh{0};

protected:
    void onStopped() override;
    void onConnected() override;
};

}  // namespace vorn
