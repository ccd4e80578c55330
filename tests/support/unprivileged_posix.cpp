#include "support/unprivileged_posix.h"

#include <unistd.h>

namespace vorn::test {

namespace {
constexpr uid_t kNobody = 65534;
}  // namespace

ScopedUnprivileged::ScopedUnprivileged() : was_(geteuid()) {
    if (was_ == 0 && seteuid(kNobody) != 0) was_ = kNobody;
}

ScopedUnprivileged::~ScopedUnprivileged() {
    if (was_ == 0) (void)seteuid(0);
}

bool ScopedUnprivileged::active() const { return geteuid() != 0; }

}  // namespace vorn::test
