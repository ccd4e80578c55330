// Simulator stand-in: the server side of the SimConnect protocol over the
// named pipe, TCP on IPv4 and TCP on IPv6, for tests and for running the
// program without the simulator. A line-based control channel scripts its
// actions; a journal of JSON lines records every decoded packet and action.
//
//   simstandin [--pipe NAME|none] [--tcp4 PORT] [--tcp6 PORT] [--control PORT]
//              [--control-stdin] [--journal FILE] [--ready-file FILE]
//              [--sim-name TEXT] [--sim-version A.B.C.D] [--refuse-open EXCEPTION]
//              [--parent-pid PID] [--no-position-journal] [--frame-rate N]
//              [--user LAT,LON[,ALT[,AGL]]] [--flat-ground] [--read-rate BYTES]
//
// A port of 0 takes any free port; the ready file (JSON) names the ports once
// every listener is up.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client_state.h"
#include "codec.h"
#include "journal.h"

namespace standin {
namespace {

// Passed as the limit to completePacketLength; when that finds no possible length, the session
// journals "impossible size" and ends.
constexpr size_t kMaxPacket = 1 << 20;     // bytes
// Input and output buffer size of each pipe instance.
constexpr DWORD kPipeBufferSize = 65536;   // bytes
// Read size without --read-rate, and the upper bound of the paced read size with it.
constexpr size_t kReadChunk = 65536;       // bytes
constexpr int kDefaultFramesPerSecond = 40;
// --frame-rate outside 1 to this value fails option parsing and prints the usage.
constexpr int kMaxFramesPerSecond = 100;

// Command-line settings. The Server keeps its own copy, and only policy changes after start,
// through the refuse command under the server mutex.
struct Options {
    // Used unless --pipe is given; --pipe none opens no pipe at all.
    std::string pipeName = "Lockheed Martin Prepar3D v5\\SimConnect";
    // An unset port leaves that listener unopened, and its port is reported as 0.
    std::optional<uint16_t> tcp4, tcp6, control;
    bool controlStdin = false;
    std::string journal, readyFile;
    bool journalPositions = true;  // SetDataOnSimObject packets and "moved" lines
    int framesPerSecond = kDefaultFramesPerSecond;
    DWORD parentPid = 0;  // the stand-in ends when this process ends
    // Read by every packet through Server::policy(), so a refuse command applies to the next
    // packet of each session.
    OpenPolicy policy;
    // Where every client's user aircraft stands at first (degrees, feet).
    std::optional<UserPosition> user;
    // The client's AI objects stand on flat ground at the user aircraft's ground elevation.
    bool flatGround = false;
    // A simulator that drains its link slowly: at most this many bytes a second are read (0: no limit).
    size_t readBytesPerSecond = 0;
};

// Tells a session's ticker that its link has ended.
struct TickerStop {
    std::mutex mutex;
    std::condition_variable ended;
    // Set under the mutex before notify_all, and checked by the ticker's wait predicate, so the
    // end can't be missed between checks.
    bool linkEnded = false;
};

// Owns one Win32 handle and closes it once; both null and INVALID_HANDLE_VALUE mean no handle.
class Handle {
public:
    explicit Handle(HANDLE h = nullptr) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h_ && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    }
    HANDLE get() const { return h_; }
    // Gives ownership away and leaves null, so the destructor closes nothing; servePipe hands a
    // connected instance to PipeLink this way.
    HANDLE release() { return std::exchange(h_, nullptr); }
    bool valid() const { return h_ && h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

// Owns one socket and closes it on destruction; it can be neither copied nor moved.
class Socket {
public:
    explicit Socket(SOCKET s = INVALID_SOCKET) : s_(s) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (s_ != INVALID_SOCKET) ::closesocket(s_);
    }
    SOCKET get() const { return s_; }

private:
    SOCKET s_;
};

// One client connection's byte channel.
class Link {
public:
    virtual ~Link() = default;
    virtual const char* kind() const = 0;
    // Blocks for the next bytes; false when the link is gone.
    virtual bool read(std::byte* buffer, size_t capacity, size_t& count) = 0;
    // True only when every byte went out. Both links serialise writers with a mutex, since the
    // reader thread, the ticker and control commands all write.
    virtual bool write(const Bytes& bytes) = 0;
    // Breaks the link at once (the blocked read returns false).
    virtual void drop() = 0;
};

// Overlapped I/O on one pipe instance, with a separate event for each direction, so a blocked read
// and a write can be in progress at once.
class PipeLink final : public Link {
public:
    // Manual-reset events; transfer resets the right one before each operation.
    explicit PipeLink(HANDLE pipe)
        : pipe_(pipe), readEvent_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          writeEvent_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    const char* kind() const override { return "pipe"; }
    // Not locked: only the session's run thread reads.
    bool read(std::byte* buffer, size_t capacity, size_t& count) override {
        return transfer(true, buffer, capacity, count);
    }
    bool write(const Bytes& bytes) override {
        std::lock_guard lock(writeMutex_);
        size_t count = 0;
        // The const_cast only fits transfer's shared signature, since WriteFile reads the buffer.
        // A short write counts as failure.
        return transfer(false, const_cast<std::byte*>(bytes.data()), bytes.size(), count) && count == bytes.size();
    }
    // The flag under dropMutex_ makes a second call do nothing. CancelIoEx cancels pending I/O
    // from any thread, so a read blocked in GetOverlappedResult fails and returns false;
    // DisconnectNamedPipe then ends the client's side.
    void drop() override {
        std::lock_guard lock(dropMutex_);
        if (dropped_) return;
        dropped_ = true;
        ::CancelIoEx(pipe_.get(), nullptr);
        ::DisconnectNamedPipe(pipe_.get());
    }

private:
    // Starts the operation, then waits on the event until it completes, so both directions block
    // their caller. ERROR_MORE_DATA counts as success with the bytes transferred so far.
    bool transfer(bool reading, std::byte* buffer, size_t size, size_t& count) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = reading ? readEvent_.get() : writeEvent_.get();
        ::ResetEvent(overlapped.hEvent);
        const BOOL ok = reading ? ::ReadFile(pipe_.get(), buffer, static_cast<DWORD>(size), nullptr, &overlapped)
                                : ::WriteFile(pipe_.get(), buffer, static_cast<DWORD>(size), nullptr, &overlapped);
        if (!ok && ::GetLastError() != ERROR_IO_PENDING && ::GetLastError() != ERROR_MORE_DATA) return false;
        DWORD done = 0;
        if (!::GetOverlappedResult(pipe_.get(), &overlapped, &done, TRUE) && ::GetLastError() != ERROR_MORE_DATA) {
            return false;
        }
        count = done;
        // A read of zero bytes counts as the link gone, so run stops; a write reports success here
        // and write() compares the count.
        return done > 0 || !reading;
    }

    Handle pipe_;
    Handle readEvent_, writeEvent_;
    std::mutex writeMutex_, dropMutex_;
    bool dropped_ = false;
};

// Blocking recv and send on one accepted socket.
class SocketLink final : public Link {
public:
    SocketLink(SOCKET s, bool ipv6) : socket_(s), ipv6_(ipv6) {}
    const char* kind() const override { return ipv6_ ? "tcp6" : "tcp4"; }
    bool read(std::byte* buffer, size_t capacity, size_t& count) override {
        const int n = ::recv(socket_.get(), reinterpret_cast<char*>(buffer), static_cast<int>(capacity), 0);
        // recv gives 0 on an orderly close and a negative value on error; both end the link.
        if (n <= 0) return false;
        count = static_cast<size_t>(n);
        return true;
    }
    bool write(const Bytes& bytes) override {
        std::lock_guard lock(writeMutex_);
        size_t done = 0;
        // send may take fewer bytes than asked, so the rest is sent until all is out or a call
        // fails.
        while (done < bytes.size()) {
            const int n = ::send(socket_.get(), reinterpret_cast<const char*>(bytes.data() + done),
                                 static_cast<int>(bytes.size() - done), 0);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // shutdown wakes a blocked recv without closing the socket; the Socket member closes it when
    // the link is destroyed.
    void drop() override { ::shutdown(socket_.get(), SD_BOTH); }

private:
    Socket socket_;
    bool ipv6_;
    std::mutex writeMutex_;
};

class Server;

// One client connection. run reads and answers packets on its own thread, a ticker thread sends
// frames, and control commands call worldCommand, send and drop from other threads; stateMutex_
// guards state_ across all of them.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(Server& server, int id, std::unique_ptr<Link> link) : server_(server), id_(id), link_(std::move(link)) {}
    int id() const { return id_; }
    void run();
    void send(const Bytes& bytes, const std::string& what);
    void drop() { link_->drop(); }
    // A locked snapshot, used by the state command.
    nlohmann::json summary() {
        std::lock_guard lock(stateMutex_);
        return state_.summary();
    }
    // A world command on this client; nothing when the verb is not one.
    std::optional<std::string> worldCommand(const std::string& line) {
        // The command runs under the state lock, but its messages are sent after the lock is
        // released, so a slow link doesn't hold up the ticker or the reader.
        std::string reply;
        std::optional<std::vector<Bytes>> messages;
        {
            std::lock_guard lock(stateMutex_);
            messages = handleWorldCommand(state_, line, reply);
        }
        if (!messages) return std::nullopt;
        // Each message is journaled as a send, tagged with the command line.
        for (const Bytes& m : *messages) send(m, "reply to " + line);
        return reply;
    }

private:
    // Frames at a steady rate and the once-per-second replies, until the link
    // ends: each frame is due one period after the last, and the end of the
    // link wakes the ticker at once.
    void tick(TickerStop& stop, int framesPerSecond) {
        using Clock = std::chrono::steady_clock;
        // At 40 frames a second the period is 1 s / 40 = 25 ms.
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / framesPerSecond;
        auto nextFrame = Clock::now();
        int frame = 0;
        for (;;) {
            // Advanced from the last due time, not from now, so the time spent building and
            // sending frames doesn't slow the rate.
            nextFrame += period;
            // A frame late by more than a period is not made up in a burst.
            if (const auto now = Clock::now(); now > nextFrame + period) nextFrame = now;
            {
                std::unique_lock lock(stop.mutex);
                // True only when the predicate holds, that is when the link ended; a timeout with
                // the predicate false means the frame is due. The predicate also absorbs spurious
                // wake-ups.
                if (stop.ended.wait_until(lock, nextFrame, [&stop] { return stop.linkEnded; })) return;
            }
            std::vector<Bytes> due;
            {
                std::lock_guard lock(stateMutex_);
                // Messages are built under the state lock and written after it is released.
                due = frameTick(state_, static_cast<float>(framesPerSecond));
                // Once every framesPerSecond frames: at 40, frames 40, 80 and so on. Frames
                // skipped after a late wake are not counted, so a second tick can come later than
                // a second.
                if (++frame % framesPerSecond == 0) {
                    auto second = secondTick(state_);
                    due.insert(due.end(), second.begin(), second.end());
                }
            }
            for (const Bytes& m : due) {
                // Frames go straight to the link, not through send, so they are not journaled; a
                // failed write ends the ticker.
                if (!link_->write(m)) return;
            }
        }
    }

    Server& server_;
    const int id_;
    std::unique_ptr<Link> link_;
    std::mutex stateMutex_;
    ClientState state_;
};

// Owns the options, the journal and the list of live sessions. listen starts a detached thread per
// listener; each accepted connection becomes a Session on its own detached thread. mutex_ guards
// sessions_, lastSessionId_ and options_.policy.
class Server {
public:
    explicit Server(Options options) : options_(std::move(options)), journal_(options_.journal) {}

    Journal& journal() { return journal_; }
    // A copy under the lock, since the refuse command may change the policy at the same time.
    OpenPolicy policy() {
        std::lock_guard lock(mutex_);
        return options_.policy;
    }

    // Ids start at 1 and are never reused. The thread's copy of the shared_ptr keeps the session
    // alive until run returns and it is taken off the list.
    void startSession(std::unique_ptr<Link> link) {
        // Taken before the link is moved into the session.
        const std::string kind = link->kind();
        std::shared_ptr<Session> session;
        {
            std::lock_guard lock(mutex_);
            session = std::make_shared<Session>(*this, ++lastSessionId_, std::move(link));
            sessions_.push_back(session);
        }
        // Written after the session is listed and before its thread starts, so "connected" comes
        // before any packet line of that session.
        journal_.write({{"event", "connected"}, {"session", session->id()}, {"transport", kind}});
        std::thread([this, session] {
            session->run();
            std::lock_guard lock(mutex_);
            sessions_.erase(std::remove(sessions_.begin(), sessions_.end(), session), sessions_.end());
        }).detach();
    }

    // A copy, so callers can send or drop without holding mutex_; each shared_ptr keeps its
    // session alive during the call.
    std::vector<std::shared_ptr<Session>> sessions() {
        std::lock_guard lock(mutex_);
        return sessions_;
    }

    bool listen(uint16_t& tcp4, uint16_t& tcp6, uint16_t& control);
    // Runs one control command; the reply line (without its end).
    std::string command(const std::string& line);
    void writeReadyFile(uint16_t tcp4, uint16_t tcp6, uint16_t control);
    const Options& options() const { return options_; }

private:
    // Each session journals its own send line; with no clients nothing is sent.
    void sendToAll(const Bytes& bytes, const std::string& what) {
        for (const auto& session : sessions()) session->send(bytes, what);
    }
    // One more listening instance of the pipe (INVALID_HANDLE_VALUE on failure).
    HANDLE createPipeInstance() const {
        const std::wstring path =
            L"\\\\.\\pipe\\" + std::wstring(options_.pipeName.begin(), options_.pipeName.end());
        // Message mode, as the simulator's: each message sent is one pipe
        // message. This end reads the client's packets as a stream of bytes,
        // so one read takes every packet waiting (the packets carry their
        // sizes), not one packet per read.
        return ::CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                  PIPE_TYPE_MESSAGE | PIPE_READMODE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
                                  kPipeBufferSize, kPipeBufferSize, 0, nullptr);
    }
    void servePipe(HANDLE firstInstance);
    void serveTcp(SOCKET listener, bool ipv6);
    void serveControl(SOCKET listener);
    void controlConnection(SOCKET s);

    Options options_;
    Journal journal_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Session>> sessions_;
    // The last id handed out; the first session gets 1.
    int lastSessionId_ = 0;
};

// Sets up the client state, starts the ticker, then reads until the link fails or a packet has an
// impossible size, answering each packet in order. At the end it breaks the link, journals what
// closeClient reports, journals "closed", and joins the ticker.
void Session::run() {
    {
        std::lock_guard lock(stateMutex_);
        // Done before the ticker starts, so the first frame already sees the user position and
        // ground setting.
        if (const auto& user = server_.options().user) placeUser(state_, *user);
        state_.flatGround = server_.options().flatGround;
    }
    TickerStop stop;
    // The rate is captured by value; stop lives on this stack, which is why the ticker must be
    // joined before run returns.
    std::thread ticker([this, &stop, rate = server_.options().framesPerSecond] { tick(stop, rate); });
    // Its destructor runs on every way out of run after this point, exceptions included. Declared
    // after stop and ticker, it is destroyed first, so the ticker is stopped and joined while both
    // still exist.
    struct EndTicker {
        TickerStop& stop;
        std::thread& ticker;
        ~EndTicker() {
            {
                std::lock_guard lock(stop.mutex);
                stop.linkEnded = true;
            }
            stop.ended.notify_all();
            ticker.join();
        }
    } endTicker{stop, ticker};
    // Bytes received that don't yet make a whole packet.
    Bytes pending;
    const size_t readRate = server_.options().readBytesPerSecond;
    // --read-rate plays a simulator that drains its link slowly: it takes a
    // tenth of its second's bytes a read and paces itself to that rate. This
    // is the peer's own speed, not a wait for something to happen.
    std::vector<std::byte> chunk(readRate > 0 ? std::clamp<size_t>(readRate / 10, 1, kReadChunk) : kReadChunk);
    // Chunk sizes: --read-rate 5 gives 5 / 10 = 0, clamped to 1 byte; --read-rate 10000000 gives
    // 1000000, clamped to 65536.
    for (;;) {
        size_t count = 0;
        if (!link_->read(chunk.data(), chunk.size(), count)) break;
        // At --read-rate 2000 a chunk is 200 bytes, and a full read sleeps 200 * 1000000 / 2000 =
        // 100000 µs, so ten reads make 2000 bytes a second.
        if (readRate > 0) std::this_thread::sleep_for(std::chrono::microseconds(count * 1'000'000 / readRate));
        pending.insert(pending.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
        bool broken = false;
        // The packets are taken from the front; what is left is moved down once per read.
        size_t used = 0;
        for (;;) {
            const std::span<const std::byte> rest = std::span<const std::byte>(pending).subspan(used);
            // No value means an impossible size, 0 means the packet at the front isn't complete
            // yet, and any other value is its whole length.
            const auto length = completePacketLength(rest, kMaxPacket);
            if (!length) {
                server_.journal().write({{"event", "malformed"}, {"session", id_}, {"error", "impossible size"},
                                         {"bytes", toHex(rest.first(std::min<size_t>(16, rest.size())))}});
                // Packets before the bad one in this read were already answered; the loop still
                // erases them before ending.
                broken = true;
                break;
            }
            if (*length == 0) break;
            const std::span<const std::byte> bytes = rest.first(*length);
            const DecodeResult decoded = decodeClientPacket(bytes);
            // A packet that fails to decode is journaled and skipped by its length, and the
            // session goes on, unlike an impossible size.
            if (!decoded.packet) {
                server_.journal().write({{"event", "malformed"}, {"session", id_}, {"error", decoded.error},
                                         {"bytes", toHex(bytes)}});
            } else {
                const ClientPacket& p = *decoded.packet;
                // --no-position-journal hides both the packet line and its world change line for
                // SetDataOnSimObject; the packet is still handled.
                const bool journalled =
                    server_.options().journalPositions || p.function != "SetDataOnSimObject";
                if (journalled)
                    server_.journal().write({{"event", "packet"}, {"session", id_}, {"function", p.function},
                                             {"sendId", p.sendId}, {"size", p.size}, {"fields", p.fields}});
                std::vector<Bytes> replies;
                std::optional<nlohmann::json> change;
                {
                    std::lock_guard lock(stateMutex_);
                    replies = handlePacket(state_, p, server_.policy());
                    // In the same locked step as handlePacket, so no tick or world command runs
                    // between them.
                    change = worldChange(state_, p);
                }
                if (change && journalled) {
                    (*change)["session"] = id_;
                    server_.journal().write(std::move(*change));
                }
                // Replies go out after the lock is released, each journaled by send.
                for (const Bytes& reply : replies) send(reply, "reply to " + p.function);
            }
            used += *length;
        }
        // Bytes of a partial packet stay at the front for the next read.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
        if (broken) break;
    }
    // Also covers a session ended by an impossible size, where the client's side is still open.
    link_->drop();
    std::vector<nlohmann::json> removed;
    {
        std::lock_guard lock(stateMutex_);
        // The entries it returns are journaled with the session id before the "closed" line.
        removed = closeClient(state_);
    }
    for (auto& entry : removed) {
        entry["session"] = id_;
        server_.journal().write(std::move(entry));
    }
    server_.journal().write({{"event", "closed"}, {"session", id_}});
}

// Every attempt is journaled with its result, failures included. Replies and control messages use
// this; ticker frames don't.
void Session::send(const Bytes& bytes, const std::string& what) {
    const bool ok = link_->write(bytes);
    server_.journal().write(
        {{"action", "send"}, {"session", id_}, {"message", what}, {"size", bytes.size()}, {"ok", ok}});
}

// Waits for a client on the current instance, hands a connected instance to a new session, then
// creates the next instance, so one instance waits at a time.
void Server::servePipe(HANDLE firstInstance) {
    auto instance = std::make_unique<Handle>(firstInstance);
    Handle connectEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    for (;;) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = connectEvent.get();
        ::ResetEvent(overlapped.hEvent);
        bool connected = ::ConnectNamedPipe(instance->get(), &overlapped) != 0;
        if (!connected) {
            const DWORD error = ::GetLastError();
            // A client that connected between CreateNamedPipe and ConnectNamedPipe counts as
            // connected.
            if (error == ERROR_PIPE_CONNECTED) {
                connected = true;
            } else if (error == ERROR_IO_PENDING) {
                DWORD ignored = 0;
                // Blocks until a client arrives or the connect fails.
                connected = ::GetOverlappedResult(instance->get(), &overlapped, &ignored, TRUE) != 0;
            }
        }
        // release hands the instance to the link, so replacing the Handle below closes nothing.
        if (connected) startSession(std::make_unique<PipeLink>(instance->release()));
        // When the connect failed, replacing the Handle closes the unused instance.
        instance = std::make_unique<Handle>(createPipeInstance());
        if (!instance->valid()) {
            journal_.write({{"event", "error"}, {"error", "CreateNamedPipe failed"}, {"code", ::GetLastError()}});
            // The pipe thread ends: no further pipe clients are accepted, while live sessions go
            // on.
            return;
        }
    }
}

void Server::serveTcp(SOCKET listener, bool ipv6) {
    for (;;) {
        const SOCKET s = ::accept(listener, nullptr, nullptr);
        // A failing accept ends this listener's thread for good.
        if (s == INVALID_SOCKET) return;
        startSession(std::make_unique<SocketLink>(s, ipv6));
    }
}

// Control connections are served one after the other on this thread: a test
// sends its line and waits for the reply. A thread per connection crashed the
// stand-in now and then at the start of such a short-lived detached thread
// (its state arrived as null), when a test polled the control channel.
void Server::serveControl(SOCKET listener) {
    for (;;) {
        const SOCKET s = ::accept(listener, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        // A control connection that stays open holds off every other until it closes.
        controlConnection(s);
    }
}

// Splits the stream into lines ended by '\n', drops a trailing '\r', and replies to each line in
// order; a partial line waits in the buffer, and one left when the peer closes is discarded.
void Server::controlConnection(SOCKET raw) {
    Socket s(raw);
    std::string buffer;
    char chunk[512];
    for (;;) {
        const int n = ::recv(s.get(), chunk, sizeof chunk, 0);
        if (n <= 0) return;
        buffer.append(chunk, static_cast<size_t>(n));
        size_t end;
        while ((end = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string reply = command(line) + "\n";
            ::send(s.get(), reply.data(), static_cast<int>(reply.size()), 0);
        }
    }
}

// World verbs are tried on the sessions before the built-in verbs. The command is journaled only
// when it succeeds; every error reply returns before the journal line.
std::string Server::command(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    nlohmann::json entry{{"action", verb}, {"line", line}};
    std::string reply = "ok";
    // Reads the next number or gives the fallback; clear() resets the stream after a miss. Text
    // that isn't a number stays unread, so later arguments fall back too: "event 1 x 3" gives
    // group 1, event 0, data 0.
    auto u32Arg = [&](uint32_t fallback) {
        uint32_t v = fallback;
        if (!(in >> v)) v = fallback;
        in.clear();
        return v;
    };
    if (verb.empty()) return "error empty command";
    {
        std::optional<std::string> worldReply;
        // Every session is asked, and the reply of the last one that knows the verb wins. With no
        // clients a world verb falls through to the built-in verbs, and most often to "unknown
        // command".
        for (const auto& session : sessions()) {
            if (auto r = session->worldCommand(line)) worldReply = r;
        }
        if (worldReply) {
            journal_.write(entry);
            return *worldReply;
        }
    }
    // Only breaks the links; each session's run thread then journals its own close.
    if (verb == "drop") {
        for (const auto& session : sessions()) session->drop();
    } else if (verb == "quit") {
        sendToAll(encodeQuit(), "QUIT");
    } else if (verb == "exception") {
        // "exception 5 12" gives exception 5, sendId 12, index 0; with no arguments the exception
        // is 1.
        const uint32_t exception = u32Arg(1), sendId = u32Arg(0), index = u32Arg(0);
        sendToAll(encodeException(exception, sendId, index), "EXCEPTION");
    } else if (verb == "event") {
        const uint32_t group = u32Arg(0), event = u32Arg(0), data = u32Arg(0);
        sendToAll(encodeEvent(group, event, data), "EVENT");
    } else if (verb == "malformed") {
        std::string kind;
        in >> kind;
        Bytes bytes;
        if (kind == "size2") {
            bytes = *fromHex("0200000000000000");
        } else if (kind == "oversize") {
            bytes = *fromHex("01001000230000000400000000000000");  // size 0x100001
        } else if (kind == "short") {
            bytes = *fromHex("0800000023000000");  // a whole message of 8 bytes
        } else if (kind == "truncated-open") {
            bytes = Bytes(100);
            bytes[0] = std::byte{100};
            bytes[4] = std::byte{35};
            bytes[8] = std::byte{2};
        } else {
            return "error unknown malformed kind";
        }
        // The kind goes into the command's journal line and into each send line.
        entry["kind"] = kind;
        sendToAll(bytes, "malformed " + kind);
    } else if (verb == "send") {
        std::string hex;
        in >> hex;
        // Text that isn't hex gives the error reply and sends nothing.
        const auto bytes = fromHex(hex);
        if (!bytes) return "error bad hex";
        sendToAll(*bytes, "raw");
    } else if (verb == "refuse") {
        std::string value;
        in >> value;
        std::lock_guard lock(mutex_);
        if (value == "off") {
            // "off" clears the refusal; any other text is read by strtoul, where text without
            // digits gives 0.
            options_.policy.refuseWithException.reset();
        } else {
            options_.policy.refuseWithException = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        }
    } else if (verb == "clients") {
        // Counts sessions whose run hasn't returned yet.
        reply = "ok " + std::to_string(sessions().size());
    } else if (verb == "state") {
        const auto all = sessions();
        // The last listed session is the most recently connected one still live; with no clients
        // the reply is "ok null".
        reply = "ok " + (all.empty() ? std::string("null") : all.back()->summary().dump());
    } else if (verb == "stop") {
        // Journaled first because ExitProcess doesn't return, so no reply line is ever sent.
        journal_.write(entry);
        ::ExitProcess(0);
    } else {
        return "error unknown command " + verb;
    }
    journal_.write(entry);
    return reply;
}

// Binds to the loopback address only; port 0 lets the system choose, and getsockname reads back
// the port actually bound. On any failure the socket is closed, INVALID_SOCKET is returned and
// boundPort is left as it was.
SOCKET lf_listenTcp(int family, uint16_t port, uint16_t& boundPort) {
    SOCKET s = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_storage address{};
    int length = 0;
    if (family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        a->sin6_port = htons(port);
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a->sin_port = htons(port);
        length = sizeof *a;
    }
    // The steps run in order and stop at the first failure.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(s, SOMAXCONN) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(s);
        return INVALID_SOCKET;
    }
    boundPort = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                         : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return s;
}

// Opens the pipe and then each configured TCP listener, each served by its own detached thread. A
// failure prints to stderr and returns false, and main then exits with 1; ports of unopened
// listeners keep the caller's 0.
bool Server::listen(uint16_t& tcp4, uint16_t& tcp6, uint16_t& control) {
    if (options_.pipeName != "none") {
        HANDLE first = createPipeInstance();
        if (first == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "simstandin: cannot create pipe %s (%lu)\n", options_.pipeName.c_str(),
                         ::GetLastError());
            return false;
        }
        // The first instance is created here, so a pipe error is reported before the ready file is
        // written.
        std::thread([this, first] { servePipe(first); }).detach();
    }
    struct Listener {
        std::optional<uint16_t> port;
        int family;
        uint16_t* bound;
        const char* name;
    };
    // The control channel also listens on IPv4 loopback.
    for (const Listener& l : {Listener{options_.tcp4, AF_INET, &tcp4, "tcp4"}, Listener{options_.tcp6, AF_INET6, &tcp6, "tcp6"},
                              Listener{options_.control, AF_INET, &control, "control"}}) {
        if (!l.port) continue;
        const SOCKET s = lf_listenTcp(l.family, *l.port, *l.bound);
        if (s == INVALID_SOCKET) {
            std::fprintf(stderr, "simstandin: cannot listen for %s on port %u\n", l.name, *l.port);
            return false;
        }
        // The control entry is told apart from the client listeners by the address of its port
        // variable.
        if (l.bound == &control) {
            std::thread([this, s] { serveControl(s); }).detach();
        } else {
            const bool ipv6 = l.family == AF_INET6;
            std::thread([this, s, ipv6] { serveTcp(s, ipv6); }).detach();
        }
    }
    return true;
}

void Server::writeReadyFile(uint16_t tcp4, uint16_t tcp6, uint16_t control) {
    nlohmann::json ready{{"pipe", options_.pipeName}, {"tcp4", tcp4}, {"tcp6", tcp6}, {"control", control},
                         {"pid", ::GetCurrentProcessId()}};
    // The same object is journaled even when no ready file was asked for.
    journal_.write({{"event", "listening"}, {"ready", ready}});
    if (options_.readyFile.empty()) return;
    // Written to a temporary file and then moved over the name, so a reader polling for the file
    // sees either no file or a complete line.
    const std::string temp = options_.readyFile + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << ready.dump() << '\n';
    }
    ::MoveFileExA(temp.c_str(), options_.readyFile.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Needs four numbers: "1.2.3" fails, and text after the fourth number is ignored.
bool lf_parseVersion(const std::string& text, SimIdentity& sim) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4) return false;
    sim.versionMajor = a;
    sim.versionMinor = b;
    sim.buildMajor = c;
    sim.buildMinor = d;
    return true;
}

// The three flags take no value; every other option needs a following argument, and a missing
// value, an unknown option or a bad value gives no options, which prints the usage. A repeated
// option overrides the earlier one.
std::optional<Options> lf_parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Peeked for every argument, but i moves past it only for options that take a value.
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        // Text without digits gives 0, which takes any free port.
        auto port = [&]() { return static_cast<uint16_t>(std::strtoul(value.c_str(), nullptr, 10)); };
        if (arg == "--control-stdin") {
            o.controlStdin = true;
            continue;
        }
        if (arg == "--no-position-journal") {
            o.journalPositions = false;
            continue;
        }
        if (arg == "--flat-ground") {
            o.flatGround = true;
            continue;
        }
        if (!hasValue) return std::nullopt;
        ++i;
        if (arg == "--pipe") o.pipeName = value;
        else if (arg == "--tcp4") o.tcp4 = port();
        else if (arg == "--tcp6") o.tcp6 = port();
        else if (arg == "--control") o.control = port();
        else if (arg == "--journal") o.journal = value;
        else if (arg == "--parent-pid") o.parentPid = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        else if (arg == "--ready-file") o.readyFile = value;
        else if (arg == "--frame-rate") {
            o.framesPerSecond = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
            // "--frame-rate 0" or "--frame-rate 150" is rejected.
            if (o.framesPerSecond < 1 || o.framesPerSecond > kMaxFramesPerSecond) return std::nullopt;
        }
        else if (arg == "--read-rate") {
            o.readBytesPerSecond = static_cast<size_t>(std::strtoull(value.c_str(), nullptr, 10));
            // An explicit 0 is rejected, so 0 (no limit) only comes from leaving the option out.
            if (o.readBytesPerSecond == 0) return std::nullopt;
        }
        else if (arg == "--sim-name") o.policy.identity.name = value;
        else if (arg == "--user") {
            // A position parseUserPosition can't read fails the options.
            o.user = parseUserPosition(value);
            if (!o.user) return std::nullopt;
        }
        else if (arg == "--sim-version") {
            if (!lf_parseVersion(value, o.policy.identity)) return std::nullopt;
        } else if (arg == "--refuse-open") {
            o.policy.refuseWithException = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        } else {
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace
}  // namespace standin

// Exits 2 on bad options and 1 when startup fails; the ready file is written only after every
// listener is up.
int main(int argc, char** argv) {
    using namespace standin;
    const auto options = lf_parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: simstandin [--pipe NAME|none] [--tcp4 PORT] [--tcp6 PORT] [--control PORT] "
                     "[--control-stdin] [--journal FILE] [--ready-file FILE] [--sim-name TEXT] "
                     "[--sim-version A.B.C.D] [--refuse-open EXCEPTION] [--parent-pid PID] "
                     "[--user LAT,LON[,ALT]] [--flat-ground] [--no-position-journal] [--frame-rate N] "
                     "[--read-rate BYTES]\n");
        // Usage errors are told apart from startup failures, which return 1.
        return 2;
    }
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
    if (options->parentPid != 0) {
        // A test that crashes must not leave its stand-in serving the next run.
        HANDLE parent = ::OpenProcess(SYNCHRONIZE, FALSE, options->parentPid);
        if (parent == nullptr) return 1;
        // Waits on the parent in the background and ends the whole process when it exits.
        std::thread([parent] {
            ::WaitForSingleObject(parent, INFINITE);
            ::ExitProcess(0);
        }).detach();
    }
    // The detached serving threads keep a pointer to this server.
    static Server server(*options);
    uint16_t tcp4 = 0, tcp6 = 0, control = 0;
    if (!server.listen(tcp4, tcp6, control)) return 1;
    server.writeReadyFile(tcp4, tcp6, control);
    if (options->controlStdin) {
        std::string line;
        // Each stdin line is answered on stdout; the end of input returns 0 and ends the process.
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::cout << server.command(line) << std::endl;
        }
        return 0;
    }
    // Without stdin control the process runs until the stop command, the parent's exit or an
    // outside kill.
    for (;;) ::Sleep(INFINITE);
}
