#pragma once
// Link sockets that play a script: time-outs before the client connects, the
// reply in segments, failing sends; they record what was sent and every wait.
#include <chrono>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "traffic/link_sockets.h"

namespace vorn::test {

class ScriptedSockets final : public LinkSockets {
public:
    using Outcome = LinkSockets::Outcome;
    struct Segment {
        Outcome outcome = Outcome::Done;
        std::string bytes;
    };
    int timeoutsBeforeClient = 0;
    bool clientWaiting = true;
    bool noDelayFails = false;
    std::deque<Segment> segments;  // an empty script times out
    bool sendsFail = false;
    std::function<void()> onAccept;
    std::vector<std::string> sent;
    std::vector<std::chrono::milliseconds> waits;
    bool isListening = true;
    int clientCloses = 0, allCloses = 0;

    void listen(std::string_view) override;
    bool listening() const override;
    AcceptResult accept(std::chrono::milliseconds wait) override;
    std::optional<std::string> send(std::string_view text) override;
    ReceiveResult receive(std::span<char> buffer, std::chrono::milliseconds wait) override;
    void closeClient() override;
    void closeAll() override;
};

}  // namespace vorn::test
