#include "traffic/tcp_link.h"

namespace vorn {

// Until the TCP link exists no socket is opened and nothing connects or is sent.
void gf_createListenSocket(std::string_view) {}
void gf_waitForRealTraffic() {}
void gf_sendQs123(int64_t) {}
void gf_sendOwnPosition() {}
void gf_closeLiveTrafficLink() {}

}  // namespace vorn
