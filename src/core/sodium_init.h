#pragma once

namespace vorn {

// Initialises libsodium once per process (safe from any thread). Throws
// std::runtime_error when the library cannot be initialised.
void gf_initSodium();

}  // namespace vorn
