#include "traffic/tcp_link.h"

namespace vorn {

// Until the TCP link exists no socket is open and nothing is connected.
void gf_closeLiveTrafficLink() {}

}  // namespace vorn
