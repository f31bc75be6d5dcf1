#include <gtest/gtest.h>

#include "sys/win32/win32_platform.h"

namespace korv::test {
namespace {

TEST(Win32Platform, HandsOutItsOwnServices) {
    Win32Platform owner;
    Platform p = owner.platform();
    EXPECT_EQ(&p.fs, static_cast<FileSystem*>(&owner.fs));
    EXPECT_EQ(&p.tz, static_cast<TimeZone*>(&owner.tz));
    EXPECT_EQ(&p.registry, static_cast<Registry*>(&owner.registry));
    EXPECT_EQ(&p.clock, static_cast<Clock*>(&owner.clock));
    EXPECT_EQ(&p.random, static_cast<Random*>(&owner.random));
    uint32_t a = 0;
    // The root of drive C is expected to exist and to carry the directory attribute.
    EXPECT_EQ(p.fs.getAttributes(L"C:\\", a), err::kSuccess);
    EXPECT_TRUE(a & attr::kDirectory);
    p.random.seed(1);
    EXPECT_LT(p.random.below(10), 10u);
}

}  // namespace
}  // namespace korv::test
