// libFuzzer target: arbitrary bytes as what a client of the RealTraffic link
// sends in reply to the version request, through the whole handshake
// (gf_waitForRealTraffic) on scripted sockets. The input is a script:
//   0x00      ends the current segment (the next bytes arrive in a new one)
//   0x01      a receive that times out
//   0x02      the client closes the connection
//   0x03      a receive that fails
//   0x04 x    the byte x itself, as data
//   any other byte is data of the current segment.
// After the script the client closes, so no input waits for the real time-out.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "traffic/link_sockets.h"
#include "traffic/realtraffic_detection.h"
#include "traffic/tcp_link.h"

using namespace vorn;

namespace {

using Outcome = LinkSockets::Outcome;

enum ScriptByte : uint8_t { kSegmentEnd = 0x00, kTimeOut = 0x01, kClose = 0x02, kFailure = 0x03, kEscape = 0x04 };

struct Step {
    Outcome outcome = Outcome::Done;
    std::string bytes;  // Done only
};

std::deque<Step> lf_script(const uint8_t* data, size_t size) {
    std::deque<Step> steps;
    std::string segment;
    const auto endSegment = [&] {
        if (!segment.empty()) steps.push_back({Outcome::Done, std::move(segment)});
        segment.clear();
    };
    for (size_t i = 0; i < size; ++i) {
        switch (data[i]) {
        case kSegmentEnd:
            endSegment();
            break;
        case kTimeOut:
        case kClose:
        case kFailure:
            endSegment();
            steps.push_back({data[i] == kTimeOut ? Outcome::TimedOut
                             : data[i] == kClose ? Outcome::Closed
                                                 : Outcome::Failed,
                             {}});
            break;
        case kEscape:
            if (i + 1 < size) segment.push_back(static_cast<char>(data[++i]));
            break;
        default:
            segment.push_back(static_cast<char>(data[i]));
        }
    }
    endSegment();
    return steps;
}

// A client that connects at once and sends the script's segments.
class ScriptedLinkSockets final : public LinkSockets {
public:
    std::deque<Step> steps;

    void listen(std::string_view) override {}
    bool listening() const override { return true; }
    AcceptResult accept(std::chrono::milliseconds) override { return {Outcome::Done, {}, false}; }
    std::optional<std::string> send(std::string_view) override { return std::nullopt; }
    ReceiveResult receive(std::span<char> buffer, std::chrono::milliseconds) override {
        if (steps.empty()) return {Outcome::Closed, 0, {}};
        Step& next = steps.front();
        if (next.outcome != Outcome::Done) {
            const Outcome outcome = next.outcome;
            steps.pop_front();
            return {outcome, 0, outcome == Outcome::Failed ? "10054 Connection reset by peer" : ""};
        }
        const size_t count = std::min(buffer.size(), next.bytes.size());
        std::memcpy(buffer.data(), next.bytes.data(), count);
        next.bytes.erase(0, count);
        if (next.bytes.empty()) steps.pop_front();
        return {Outcome::Done, count, {}};
    }
    void closeClient() override {}
    void closeAll() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptedLinkSockets sockets;
    static const bool ready = [] {
        gf_setLinkSocketsForTest(&sockets);
        realTrafficDetected.store(true);
        return true;
    }();
    (void)ready;
    sockets.steps = lf_script(data, size);
    linkConnected.store(false);
    gf_waitForRealTraffic();
    gf_closeLiveTrafficLink();
    return 0;
}
