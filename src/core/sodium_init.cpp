#include "core/sodium_init.h"

#include <stdexcept>

#include <sodium.h>

namespace vorn {

void gf_initSodium() {
    // sodium_init is idempotent and thread-safe: 0 first time, 1 afterwards.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace vorn
