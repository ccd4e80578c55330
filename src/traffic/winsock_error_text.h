#pragma once
// The texts of Winsock error numbers, for the log lines of the readers and
// the TCP link.
#include <string>

namespace vorn {

// "{code} {text}", for example "10048 Address already in use"; a number
// without a text gives "Unknown errror code".
std::string gf_winsockErrorText(int code);

}  // namespace vorn
