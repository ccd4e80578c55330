#include "support/scripted_link_sockets.h"

#include <algorithm>
#include <cstring>

namespace vorn::test {

using std::chrono::milliseconds;

void ScriptedSockets::listen(std::string_view) { isListening = true; }

bool ScriptedSockets::listening() const { return isListening; }

LinkSockets::AcceptResult ScriptedSockets::accept(milliseconds wait) {
    waits.push_back(wait);
    if (onAccept) onAccept();
    if (!isListening) return {Outcome::Failed, "no listen socket", false};
    if (timeoutsBeforeClient > 0 || !clientWaiting) {
        --timeoutsBeforeClient;
        return {Outcome::TimedOut, {}, false};
    }
    if (noDelayFails) return {Outcome::Failed, "10022 Invalid argument", true};
    return {Outcome::Done, {}, false};
}

std::optional<std::string> ScriptedSockets::send(std::string_view text) {
    if (sendsFail) return "10054 Connection reset by peer";
    sent.emplace_back(text);
    return std::nullopt;
}

LinkSockets::ReceiveResult ScriptedSockets::receive(std::span<char> buffer, milliseconds wait) {
    waits.push_back(wait);
    if (segments.empty()) return {Outcome::TimedOut, 0, {}};
    Segment& next = segments.front();
    if (next.outcome != Outcome::Done) {
        const Outcome outcome = next.outcome;
        segments.pop_front();
        return {outcome, 0, outcome == Outcome::Failed ? "10054 Connection reset by peer" : ""};
    }
    const size_t count = std::min(buffer.size(), next.bytes.size());
    std::memcpy(buffer.data(), next.bytes.data(), count);
    next.bytes.erase(0, count);
    if (next.bytes.empty()) segments.pop_front();
    return {Outcome::Done, count, {}};
}

void ScriptedSockets::closeClient() { ++clientCloses; }

void ScriptedSockets::closeAll() { ++allCloses; }

}  // namespace vorn::test
