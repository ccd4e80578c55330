#pragma once
// The texts of Winsock error numbers, for the log lines of the readers and
// the TCP link.
#include <string>

namespace vorn {

// "<code> <text>", e.g. "10048 Address already in use"; an unknown code gets
// "Unknown errror code".
std::string gf_winsockErrorText(int code);

}  // namespace vorn
