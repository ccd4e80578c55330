/*
 * Collects scan messages in one mutex-guarded list; any thread may append, and taking swaps out
 * the whole list, so each message is returned once.
 */
#include "airports/scan_messages.h"

#include <mutex>
#include <utility>

namespace vorn {

namespace {
std::mutex scanMessagesMutex;
std::vector<std::string> scanMessages;
}  // namespace

void gf_addScanMessage(std::string text) {
    std::lock_guard lock(scanMessagesMutex);
    scanMessages.push_back(std::move(text));
}

std::vector<std::string> gf_takeScanMessages() {
    std::lock_guard lock(scanMessagesMutex);
    return std::exchange(scanMessages, {});
}

}  // namespace vorn
