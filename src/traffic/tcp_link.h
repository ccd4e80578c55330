#pragma once
// The TCP link to the live-traffic application: what closing down asks of it.

namespace vorn {

// Says "exit" to a connected live-traffic application, closes the listen and
// the client socket and releases Winsock.
void gf_closeLiveTrafficLink();

}  // namespace vorn
