/*
 * Checks the conversions between tick counts and broken-down dates, the seeded random source's
 * repeatability and bounds, and the typed views of registry values.
 */
#include <gtest/gtest.h>

#include "sys/random.h"
#include "sys/registry.h"
#include "sys/time_zone.h"

namespace korv {
namespace {

TEST(Calendar, FileTimeAndSystemTimeRoundTrip) {
    struct Case {
        SystemTime st;
        uint64_t ticks;
    } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
        {{2000, 2, 2, 29, 12, 30, 15, 250}, 125963010152500000ull},
        {{9999, 12, 5, 31, 23, 59, 0, 0}, 2650467743400000000ull},
    };
    // The third field of each date is its day of week, and the round trip must restore it along
    // with the rest; the cases run from tick zero to a date in year 9999.
    for (const auto& c : cases) {
        FileTime ft;
        ASSERT_TRUE(systemTimeToFileTime(c.st, ft));
        EXPECT_EQ(ft.ticks, c.ticks);
        SystemTime back;
        ASSERT_TRUE(fileTimeToSystemTime(ft, back));
        EXPECT_EQ(back, c.st);
    }
}

TEST(Calendar, RejectsFieldsThatNameNoDate) {
    FileTime ft;
    // Each date is refused for one field: a year before 1601, 29 February in a non-leap year, 31
    // April, and hour 24.
    EXPECT_FALSE(systemTimeToFileTime({1600, 12, 0, 31, 0, 0, 0, 0}, ft));
    EXPECT_FALSE(systemTimeToFileTime({2023, 2, 0, 29, 0, 0, 0, 0}, ft));
    EXPECT_FALSE(systemTimeToFileTime({2023, 4, 0, 31, 0, 0, 0, 0}, ft));
    EXPECT_FALSE(systemTimeToFileTime({2023, 1, 0, 1, 24, 0, 0, 0}, ft));
    SystemTime st;
    EXPECT_FALSE(fileTimeToSystemTime(FileTime{0x8000000000000000ull}, st));
}

TEST(StandardRandom, SeededDrawsRepeatAndStayBelowTheBound) {
    StandardRandom a(42), b(42);
    // The bounds include 1, where every draw must be 0, and UINT64_MAX; two generators with equal
    // seeds must draw the same values across all of them.
    for (uint64_t bound : {uint64_t{1}, uint64_t{7}, uint64_t{1} << 33, UINT64_MAX}) {
        for (int i = 0; i < 100; ++i) {
            const uint64_t x = a.below(bound);
            EXPECT_EQ(x, b.below(bound));
            EXPECT_LT(x, bound);
        }
    }
    EXPECT_EQ(a.below(0), 0u);
}

TEST(RegValue, TypedViewsRefuseTheWrongTypeOrSize) {
    EXPECT_EQ(RegValue::dword(0x01020304).asDword(), 0x01020304u);
    EXPECT_EQ(RegValue::string(L"8.0b").asString(), L"8.0b");
    EXPECT_FALSE(RegValue::string(L"1").asDword());
    EXPECT_FALSE(RegValue::binary("\1\2\3", 3).asDword());
    RegValue wide = RegValue::dword(5);
    // One extra byte makes the data five bytes long, so asDword refuses a value that was built by
    // dword.
    wide.data.push_back(0);
    EXPECT_FALSE(wide.asDword());
}

}  // namespace
}  // namespace korv
