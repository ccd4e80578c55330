/*
 * Opens the client end of a named pipe and runs it through OverlappedTransport.
 * gf_openPipeTransport builds the pipe path, opens it for overlapped I/O while retrying when every
 * instance is busy, and asks for message read mode. It then hands the handle to begin, which binds
 * completions and issues the first read. PipeTransport supplies overlapped ReadFile and WriteFile
 * calls, one manual-reset event per direction, and a closeHandle that cancels outstanding I/O
 * before closing.
 */
#include "simlink/simconnect/pipe_transport_win.h"

#include <windows.h>

#include <cstdio>

#include "core/log.h"
#include "core/scoped_win.h"
#include "core/utf.h"
#include "simlink/simconnect/connection_plan.h"
#include "simlink/simconnect/overlapped_transport_win.h"

namespace vorn {
namespace {

// Opening a busy pipe waits for it at most this many times.
constexpr int kPipeBusyRetries = 5;

win::ScopedHandle lf_createIoEvent() {
    // Manual-reset and initially unsignalled; a failure is printed rather than thrown.
    HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) std::printf("CreateEvent failed with %lu.\n", ::GetLastError());
    return win::ScopedHandle(event);
}

class PipeTransport final : public OverlappedTransport {
public:
    PipeTransport(win::ScopedFile pipe, uint32_t maxReceiveSize)
        : OverlappedTransport(maxReceiveSize),
          pipe_(std::move(pipe)),
          readEvent_(lf_createIoEvent()),
          writeEvent_(lf_createIoEvent()) {}

    HANDLE handle() const { return pipe_.get(); }

protected:
    bool startRead(std::span<std::byte> buffer, OVERLAPPED* overlapped, DWORD& error) override {
        if (::ReadFile(pipe_.get(), buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, overlapped)) return true;
        error = ::GetLastError();
        // ERROR_MORE_DATA counts as started: in message mode only part of a message fit, and
        // readCompleted treats that error as a full buffer and reads the rest next.
        return error == ERROR_IO_PENDING || error == ERROR_MORE_DATA;
    }
    bool startWrite(std::span<const std::byte> bytes, OVERLAPPED* overlapped, DWORD& error) override {
        if (::WriteFile(pipe_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, overlapped)) return true;
        error = ::GetLastError();
        // Only a pending write counts as started; any other error makes issueWriteLocked report
        // WriteFailed.
        return error == ERROR_IO_PENDING;
    }
    void closeHandle() override {
        // The early return makes a repeated call from close and fail do nothing. Cancelling first
        // makes outstanding operations complete, which releases their keepAlive references.
        if (!pipe_.valid()) return;
        ::CancelIoEx(pipe_.get(), nullptr);
        pipe_.reset();
    }
    HANDLE readEvent() const override { return readEvent_.get(); }
    HANDLE writeEvent() const override { return writeEvent_.get(); }

private:
    win::ScopedFile pipe_;
    // The events stay until the last completion has released the transport.
    win::ScopedHandle readEvent_;
    win::ScopedHandle writeEvent_;
};

// Waits until an instance of the busy pipe is free, at most kPipeBusyWaitMs;
// false when it did not come free, the pipe went away or stop was requested.
bool lf_waitForPipe(const std::wstring& path, const std::stop_token& stop) {
    // Waits in slices so that a stop request is seen between them; ERROR_SEM_TIMEOUT means a slice
    // ran out and the loop goes on, while any other error ends the wait.
    for (unsigned waited = 0; waited < kPipeBusyWaitMs; waited += kPipeBusyWaitSliceMs) {
        if (stop.stop_requested()) return false;
        if (::WaitNamedPipeW(path.c_str(), kPipeBusyWaitSliceMs)) return true;
        if (::GetLastError() != ERROR_SEM_TIMEOUT) return false;
    }
    return false;
}

}  // namespace

std::wstring gf_simConnectPipePath(const std::string& address, const std::string& port) {
    // An empty address or port falls back to the local machine and the default pipe name, in the
    // form \\machine\pipe\name.
    const std::string machine = address.empty() ? std::string(kLocalPipeMachine) : address;
    const std::string name = port.empty() ? std::string(kDefaultPipeName) : port;
    return gf_utf8ToUtf16("\\\\" + machine + "\\pipe\\" + name);
}

std::shared_ptr<Transport> gf_openPipeTransport(const std::string& address, const std::string& port,
                                                uint32_t maxReceiveSize, std::shared_ptr<TransportSink> sink,
                                                const std::stop_token& stop) {
    std::wstring path;
    // Any exception while the path is built becomes a null result rather than leaving this
    // function.
    try {
        path = gf_simConnectPipePath(address, port);
    } catch (const std::exception&) {
        return nullptr;
    }
    win::ScopedFile pipe;
    for (int attempt = 0;; ++attempt) {
        pipe.reset(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr));
        if (pipe.valid()) break;
        // Only ERROR_PIPE_BUSY retries; with kPipeBusyRetries at 5 the open is tried at most six
        // times, with a wait before each retry.
        if (::GetLastError() != ERROR_PIPE_BUSY || attempt >= kPipeBusyRetries) return nullptr;
        if (!lf_waitForPipe(path, stop)) return nullptr;
    }
    // Whole messages as the simulator sends them; a byte pipe refuses this
    // and stays as it is.
    DWORD mode = PIPE_READMODE_MESSAGE;
    ::SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr);
    auto transport = std::make_shared<PipeTransport>(std::move(pipe), maxReceiveSize);
    const HANDLE handle = transport->handle();
    // begin closes the handle itself on failure, so the transport is just dropped here.
    if (!transport->begin(handle, std::move(sink))) return nullptr;
    return transport;
}

}  // namespace vorn
