#pragma once
// The messages of the add-on airport scan: everything a scan skips or
// notices, one line each of its report file. Any task may add one.
#include <string>
#include <vector>

namespace vorn {

// Appends a message under the list's mutex.
void gf_addScanMessage(std::string text);
// The messages so far, in the order they were added; the list is emptied.
std::vector<std::string> gf_takeScanMessages();

}  // namespace vorn
