#include "core/user_error.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(UserErrorExceptionTest, MessageIsCodeAndTextExceptFor99) {
    struct Case {
        int32_t code;
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{41, "x", "41: x"}, Case{99, "x", "x"}, Case{-3, "", "-3: "},
                          Case{151, "No P3D install path detected", "151: No P3D install path detected"}}) {
        const UserErrorException error(c.code, c.text);
        EXPECT_STREQ(error.what(), c.message) << c.code;
    }
}

TEST(UserErrorExceptionTest, IsCaughtAsRuntimeError) {
    try {
        throw UserErrorException(5, "gone");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "5: gone");
        return;
    }
    FAIL() << "not caught";
}

}  // namespace
}  // namespace vorn
