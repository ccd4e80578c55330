#include "traffic/udp_reader.h"

#include <cstring>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "core/log.h"
#include "core/run_control/stop_causes.h"
#include "traffic/realtraffic_detection.h"

namespace vorn {
namespace {

// The loop looks at its stop flag at least this often.
constexpr std::chrono::milliseconds kReceiveWait{1000};
// After a failed wait, before the next round (no spinning).
constexpr std::chrono::milliseconds kFailedWaitPause{100};

}  // namespace

void UdpReader::run(uint16_t port) {
    try {
        ReaderSocket socket(name_);
        socket.open(port, realTrafficDetected.load());
        onConnected();
        gf_logIndented(fmt::format("{} connected", name_));
        receiveLoop(socket);
    } catch (const std::exception& e) {
        gf_reportReaderStopped(name_, e.what());
    }
    gf_logIndented(fmt::format("{} disconnected", name_));
    threadEnded.store(true);
}

void UdpReader::receiveLoop(ReaderSocket& socket) {
    while (!stop.load()) {
        switch (socket.waitReadable(kReceiveWait)) {
            case ReaderSocket::Wait::TimedOut: continue;
            case ReaderSocket::Wait::Failed: std::this_thread::sleep_for(kFailedWaitPause); continue;
            case ReaderSocket::Wait::Readable: handleReceived(socket.receive(buffer.data(), kReceiveLimit)); break;
        }
    }
    socket.close();
    onStopped();
}

void UdpReader::handleReceived(const ReceiveResult& result) {
    using Kind = ReceiveResult::Kind;
    if (result.kind == Kind::Failed) throw std::runtime_error(fmt::format("receive error: {}", result.errorText));
    if (result.kind == Kind::Ignored || result.bytes == 0) return;
    if (result.kind == Kind::Oversize || result.bytes >= kReceiveLimit) {
        gf_logUnlessStopping(fmt::format("buffer overrun: {} bytes", result.bytes));
        return;
    }
    buffer[result.bytes] = '\0';
    data = buffer.data();
    length = result.bytes;
    datagramCount.fetch_add(1);
    const std::string_view datagram(data, length);
    if (!realTrafficDetected.load()) {
        // From another computer each datagram may arrive twice: keep one.
        if (datagram == lastDatagram) return;
        lastDatagram.assign(datagram);
    }
    onDatagram(datagram);
}

void UdpReader::receiveText(std::string_view datagram) {
    const size_t n = std::min(datagram.size(), kReceiveLimit);
    std::memcpy(buffer.data(), datagram.data(), n);
    handleReceived({ReceiveResult::Kind::Datagram, datagram.size(), {}});
}

}  // namespace vorn
