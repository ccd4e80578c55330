#pragma once
// Root opens any folder: a test that needs a folder it may not open runs
// as nobody (effective user id only) for a while. POSIX only.
#include <sys/types.h>

namespace vorn::test {

class ScopedUnprivileged {
public:
    ScopedUnprivileged();
    ~ScopedUnprivileged();
    ScopedUnprivileged(const ScopedUnprivileged&) = delete;
    ScopedUnprivileged& operator=(const ScopedUnprivileged&) = delete;
    bool active() const;

private:
    uid_t was_;
};

}  // namespace vorn::test
