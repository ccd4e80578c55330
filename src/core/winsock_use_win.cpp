/*
 * Counts Winsock use process-wide under one mutex. The constructor starts Winsock only for the
 * first owner, the destructor cleans it up when the count drops back to zero, and an owner whose
 * start failed is not counted and cleans nothing up.
 */
#include "core/winsock_use_win.h"

#include <winsock2.h>

#include <mutex>

#include "core/log.h"

namespace vorn {
namespace {

constexpr WORD kWinsockVersion = MAKEWORD(2, 0);

std::mutex gWinsockMutex;
int gWinsockOwners = 0;

}  // namespace

WinsockUse::WinsockUse(std::string_view owner) : owner_(owner) {
    std::lock_guard lock(gWinsockMutex);
    if (gWinsockOwners == 0) {
        WSADATA data{};
        const int error = ::WSAStartup(kWinsockVersion, &data);
        // On failure the count stays as it is, so the next owner tries WSAStartup again.
        if (error != 0) {
            gf_logMarkedF("{}: WSAStartup failed with {}", owner_, error);
            startError_ = error;
            return;
        }
    }
    ++gWinsockOwners;
    started_ = true;
}

WinsockUse::~WinsockUse() {
    if (!started_) return;
    std::lock_guard lock(gWinsockMutex);
    // Counting down and cleaning up under the same lock keeps a new owner from starting Winsock
    // between the two.
    if (--gWinsockOwners == 0) ::WSACleanup();
}

int WinsockUse::ownerCount() {
    std::lock_guard lock(gWinsockMutex);
    return gWinsockOwners;
}

}  // namespace vorn
