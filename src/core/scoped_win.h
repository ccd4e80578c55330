#pragma once
// Small owners of Win32 handles: each closes its handle in its destructor.
#include <windows.h>

#include <utility>

namespace vorn::win {

template <typename Handle, BOOL(WINAPI* Close)(Handle), Handle Invalid>
class ScopedHandleT {
public:
    ScopedHandleT() = default;
    explicit ScopedHandleT(Handle h) noexcept : h_(h) {}
    ScopedHandleT(const ScopedHandleT&) = delete;
    ScopedHandleT& operator=(const ScopedHandleT&) = delete;
    ScopedHandleT(ScopedHandleT&& o) noexcept : h_(std::exchange(o.h_, Invalid)) {}
    ScopedHandleT& operator=(ScopedHandleT&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, Invalid));
        return *this;
    }
    ~ScopedHandleT() { reset(); }

    void reset(Handle h = Invalid) noexcept {
        if (h_ != Invalid && h_ != nullptr) Close(h_);
        h_ = h;
    }
    Handle release() noexcept { return std::exchange(h_, Invalid); }
    Handle get() const noexcept { return h_; }
    bool valid() const noexcept { return h_ != Invalid && h_ != nullptr; }
    explicit operator bool() const noexcept { return valid(); }

private:
    Handle h_ = Invalid;
};

inline BOOL WINAPI closeKernelHandle(HANDLE h) { return ::CloseHandle(h); }
inline BOOL WINAPI deleteGdiObject(HGDIOBJ h) { return ::DeleteObject(h); }

// Kernel objects whose "no handle" is null (mutexes, events, threads).
using ScopedHandle = ScopedHandleT<HANDLE, closeKernelHandle, nullptr>;
inline BOOL WINAPI closeFind(HANDLE h) { return ::FindClose(h); }

// Handles whose "no handle" is INVALID_HANDLE_VALUE.
template <BOOL(WINAPI* Close)(HANDLE)>
class ScopedInvalidableHandle {
public:
    ScopedInvalidableHandle() = default;
    explicit ScopedInvalidableHandle(HANDLE h) noexcept : h_(h) {}
    ScopedInvalidableHandle(const ScopedInvalidableHandle&) = delete;
    ScopedInvalidableHandle& operator=(const ScopedInvalidableHandle&) = delete;
    ScopedInvalidableHandle(ScopedInvalidableHandle&& o) noexcept : h_(std::exchange(o.h_, INVALID_HANDLE_VALUE)) {}
    ScopedInvalidableHandle& operator=(ScopedInvalidableHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, INVALID_HANDLE_VALUE));
        return *this;
    }
    ~ScopedInvalidableHandle() { reset(); }
    void reset(HANDLE h = INVALID_HANDLE_VALUE) noexcept {
        if (h_ != INVALID_HANDLE_VALUE && h_ != nullptr) Close(h_);
        h_ = h;
    }
    HANDLE get() const noexcept { return h_; }
    bool valid() const noexcept { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Files and pipes.
using ScopedFile = ScopedInvalidableHandle<closeKernelHandle>;
// A directory search of FindFirstFileW.
using ScopedFind = ScopedInvalidableHandle<closeFind>;

// GDI objects (brushes, pens, fonts).
template <typename T>
class ScopedGdiObj {
public:
    ScopedGdiObj() = default;
    explicit ScopedGdiObj(T h) noexcept : h_(h) {}
    ScopedGdiObj(const ScopedGdiObj&) = delete;
    ScopedGdiObj& operator=(const ScopedGdiObj&) = delete;
    ~ScopedGdiObj() {
        if (h_) ::DeleteObject(h_);
    }
    T get() const noexcept { return h_; }

private:
    T h_ = nullptr;
};

// Selects an object into a device context and restores the previous one.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ obj) noexcept : dc_(dc), prev_(::SelectObject(dc, obj)) {}
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;
    ~ScopedSelect() {
        if (prev_) ::SelectObject(dc_, prev_);
    }

private:
    HDC dc_;
    HGDIOBJ prev_;
};

}  // namespace vorn::win
