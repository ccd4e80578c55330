/*
 * Runs the client protocol on real sockets. start opens the optional control listener on a
 * detached thread and announces the ports; run keeps connecting to the link port and serving each
 * connection until stopped. wanted_, stopping_ and connected_ are atomics shared with the control
 * thread. The reply mode sits under mutex_, and changes to wanted_ or stopping_ go through
 * setAndWake so run's condition wait sees them. Each received line is journalled and turned into
 * an action by actionFor. Replies go out segment by segment, positions go to the steering centre,
 * and "exit" stops the role, not just the connection.
 */
#include "tcp_client_role.h"

#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "journal.h"
#include "tcp_socket.h"

namespace rtstandin {
namespace {

using namespace std::chrono_literals;

// The pause between connect attempts while the program is not listening.
constexpr auto kConnectRetry = 200ms;
// The longest wait for data, so a drop or stop is noticed within about this time.
constexpr int kReceiveWaitMs = 100;
constexpr auto kBetweenSegments = 300ms;  // a split reply's pause
constexpr size_t kReadChunk = 4096;

}  // namespace

TcpClientRole::TcpClientRole(const TcpClientOptions& options)
    : options_(options), journal_(std::make_unique<standin::Journal>(options.journal)), mode_(options.reply) {
    steering_.setSteering(options.steer);
}

TcpClientRole::~TcpClientRole() = default;

// Storing under the mutex that run's wait holds means the change cannot fall between its check and
// its wait and be missed.
void TcpClientRole::setAndWake(std::atomic<bool>& flag, bool value) {
    {
        std::lock_guard lock(mutex_);
        flag.store(value);
    }
    wakeUp_.notify_all();
}

// The detached control thread uses this, so the role must stay alive while that thread runs.
bool TcpClientRole::start() {
    uint16_t control = 0;
    if (options_.control) {
        controlListener_ = TcpSocket::listenLoopback(*options_.control);
        if (!controlListener_) return false;
        // With control port 0 this is the port the system chose; 0 in the ready record means no
        // control channel.
        control = controlListener_->localPort();
        std::thread([this] { serveControl(); }).detach();
    }
    const nlohmann::json ready{{"control", control}, {"port", options_.port}};
    journal_->write({{"event", "started"}, {"ready", ready}});
    // Written after the listener is up, so whoever reads the file can connect to the control port
    // at once.
    if (!options_.readyFile.empty()) std::ofstream(options_.readyFile, std::ios::binary | std::ios::trunc) << ready.dump() << '\n';
    return true;
}

void TcpClientRole::run() {
    while (!stopping_.load()) {
        if (!wanted_.load()) {
            // Dropped: wait until told to connect again, or to stop.
            std::unique_lock lock(mutex_);
            // Wakes only when connect or stop was asked for.
            wakeUp_.wait(lock, [this] { return wanted_.load() || stopping_.load(); });
            continue;
        }
        const std::unique_ptr<TcpSocket> connection = TcpSocket::connectLoopback(options_.port);
        if (!connection) {
            std::this_thread::sleep_for(kConnectRetry);
            continue;
        }
        journal_->write({{"event", "connected"}, {"port", options_.port}});
        // Returns on drop, close, error, exit or stop; the loop then decides whether to connect
        // again.
        serve(*connection);
    }
    journal_->write({{"event", "ended"}});
}

void TcpClientRole::serve(TcpSocket& connection) {
    connected_.store(true);
    LineSplitter splitter;
    char buffer[kReadChunk];
    std::string why = "stopped";
    while (!stopping_.load()) {
        if (!wanted_.load()) {
            why = "dropped";
            break;
        }
        const int ready = connection.waitReadable(kReceiveWaitMs);
        // A timeout loops back to check the flags again.
        if (ready == 0) continue;
        // A poll error is treated like a receive error.
        const int count = ready < 0 ? -1 : connection.receive(buffer, sizeof buffer);
        if (count <= 0) {
            why = count == 0 ? "closed by the program" : "receive error";
            break;
        }
        bool ended = false;
        for (const std::string& line : splitter.feed(std::string_view(buffer, static_cast<size_t>(count))))
            if (!ended && !handle(connection, line)) ended = true;
        if (ended) {
            why = "exit";
            break;
        }
    }
    connected_.store(false);
    journal_->write({{"event", "closed"}, {"why", why}});
}

bool TcpClientRole::handle(TcpSocket& connection, const std::string& line) {
    journal_->write({{"event", "line"}, {"text", line}});
    ReplyMode mode;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock so a "reply" command cannot change the mode in the middle of this
        // reply.
        mode = mode_;
    }
    const LineAction action = actionFor(line, mode, options_.version);
    for (size_t i = 0; i < action.send.size(); ++i) {
        // The pause comes only between segments, so a split reply's halves are sent 300 ms apart.
        if (i > 0) std::this_thread::sleep_for(kBetweenSegments);
        connection.send(action.send[i]);
    }
    if (!action.send.empty())
        journal_->write({{"event", "replied"}, {"reply", replyModeName(mode)}, {"segments", action.send.size()}});
    // report is true only while steering, so only positions that moved the centre are journalled.
    if (action.position && steering_.report(*action.position))
        journal_->write({{"event", "steer"}, {"lat", action.position->latDeg}, {"lon", action.position->lonDeg}});
    // Setting stopping_ makes run end instead of connecting again.
    if (action.end) setAndWake(stopping_, true);
    return !action.end;
}

void TcpClientRole::journalSent(std::string_view datagram) {
    journal_->write({{"event", "sent"}, {"datagram", std::string(datagram)}});
}

std::string TcpClientRole::control(const std::string& line) {
    if (line == "drop" || line == "connect") {
        // drop makes serve close the connection within one wait; connect wakes the idle run loop.
        setAndWake(wanted_, line == "connect");
        return "ok";
    }
    if (line == "stop") {
        setAndWake(stopping_, true);
        return "ok";
    }
    if (line == "steer on" || line == "steer off") {
        steering_.setSteering(line == "steer on");
        return "ok";
    }
    // The text after "reply " must be a mode name, e.g. "reply split".
    if (line.rfind("reply ", 0) == 0) {
        const auto mode = parseReplyMode(line.substr(6));
        if (!mode) return "error unknown reply " + line.substr(6);
        std::lock_guard lock(mutex_);
        mode_ = *mode;
        return "ok";
    }
    if (line == "status") {
        const auto centre = steering_.centre();
        // std::to_string prints six decimals, e.g. "ok connected 1 centre 52.000000 4.000000".
        return "ok connected " + std::to_string(connected_.load() ? 1 : 0) +
               (centre ? " centre " + std::to_string(centre->first) + " " + std::to_string(centre->second) : "");
    }
    return "error unknown command " + line;
}

void TcpClientRole::serveControl() {
    // One command per connection; the loop ends when accept fails.
    while (const std::unique_ptr<TcpSocket> s = controlListener_->accept()) {
        std::string line;
        char c;
        // Reads byte by byte up to a newline or the end of the connection, dropping CRs; a
        // connection closed early still gets the text read so far handled.
        while (s->receive(&c, 1) == 1 && c != '\n')
            if (c != '\r') line += c;
        const std::string reply = control(line);
        journal_->write({{"event", "control"}, {"command", line}, {"reply", reply}});
        // The reply is sent and the socket closes when s goes out of scope.
        s->send(reply + "\n");
    }
}

}  // namespace rtstandin
