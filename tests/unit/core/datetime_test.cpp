/*
 * Checks the day-count date values: calendar fields encode to a double of days counted from
 * 1899-12-30 and decode back, impossible fields are refused, and millisecond conversion stays
 * linear across the zero point.
 */
#include <gtest/gtest.h>

#include "core/datetime.h"

namespace korv {
namespace {

TEST(DateTime, EncodesAndDecodesAcrossTheWholeRange) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
        // Whole days count from 1899-12-30, and the time adds a fraction away from zero: 06:00 on
        // 1899-12-29 is -1 day and a quarter, so -1.25, and 23:59 adds 1439/1440 of a day.
        double value;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, 0.0},
        {1899, 12, 29, 6, 0, 0, 0, -1.25},
        {1900, 1, 1, 12, 0, 0, 0, 2.5},
        {1601, 1, 1, 0, 0, 0, 0, -109205.0},
        {1980, 1, 1, 0, 0, 0, 0, 29221.0},
        {2024, 2, 29, 18, 0, 0, 0, 45351.75},
        {9999, 12, 31, 23, 59, 0, 0, 2958465.0 + 1439.0 / 1440.0},
    };
    for (const auto& c : cases) {
        TDateTime v;
        ASSERT_TRUE(TryEncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, v));
        EXPECT_NEAR(v, c.value, 1e-9) << c.y << "-" << c.mo << "-" << c.d;
        SystemTime st;
        ASSERT_TRUE(DecodeDateTime(v, st));
        EXPECT_EQ(std::make_tuple(st.year, st.month, st.day, st.hour, st.minute, st.second,
                                  st.milliseconds),
                  std::make_tuple(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms));
    }
}

TEST(DateTime, RefusesFieldsThatNameNoDateOrTime) {
    TDateTime v;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, v));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, v));
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, v));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
    SystemTime st;
    EXPECT_FALSE(DecodeDateTime(1e12, st));
}

TEST(DateTime, MillisecondScaleIsLinearOnBothSidesOfTheEpoch) {
    TDateTime a, b;
    ASSERT_TRUE(TryEncodeDateTime(1899, 12, 29, 23, 0, 0, 0, a));
    ASSERT_TRUE(TryEncodeDateTime(1899, 12, 30, 1, 0, 0, 0, b));
    int64_t ma, mb;
    ASSERT_TRUE(DateTimeToMs(a, ma));
    ASSERT_TRUE(DateTimeToMs(b, mb));
    // As doubles, a is -1 - 23/24 and b is 1/24, two whole units apart, yet their millisecond
    // values differ by just the two hours between them.
    EXPECT_EQ(mb - ma, 2 * 3'600'000);
    EXPECT_NEAR(MsToDateTime(ma), a, 1e-9);
    EXPECT_NEAR(DateOf(a), -1.0, 0);
    EXPECT_NEAR(TimeOf(a), 23.0 / 24.0, 1e-9);
}

}  // namespace
}  // namespace korv
