/*
 * Checks the engine's date arithmetic on values built by DT: joining one value's date with
 * another's time, masking selected parts, applying offsets, clamping to a range, and random draws
 * between two bounds. Text renders each optional result as millisecond text, or as "none" when
 * there is no value, so failures print readable dates.
 */
#include "engine/date_stamps.h"
#include "tests/support/test_dates.h"

#include <gtest/gtest.h>

#include <string>

namespace korv {
namespace {

std::string Text(std::optional<TDateTime> value) {
    if (!value) return "none";
    SystemTime st;
    // Marks a value that exists but cannot be decoded, so it is not confused with "none".
    if (!DecodeDateTime(*value, st)) return "undecodable";
    char buf[64];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", st.year, st.month, st.day,
             st.hour, st.minute, st.second, st.milliseconds);
    return buf;
}

TEST(DateStamps, CombineAndJoin) {
    // CombineDateTime drops the time's milliseconds (.999 becomes .000), while JoinDateTime keeps
    // them (.250).
    EXPECT_EQ(Text(CombineDateTime(DT(2020, 5, 17, 1, 2, 3, 400), DT(1999, 1, 1, 8, 30, 15, 999))),
              "2020-05-17 08:30:15.000");
    EXPECT_EQ(Text(JoinDateTime(DT(2020, 5, 17, 1, 2, 3), DT(1999, 1, 1, 8, 30, 15, 250))),
              "2020-05-17 08:30:15.250");
    // Before 1899-12-30 the whole part counts back while the time counts forward.
    EXPECT_EQ(Text(JoinDateTime(DT(1850, 3, 4, 23), DT(2000, 1, 1, 6))), "1850-03-04 06:00:00.000");
    EXPECT_EQ(Text(CombineDateTime(DT(1850, 3, 4, 23), DT(2000, 1, 1, 6))),
              "1850-03-04 06:00:00.000");
}

TEST(DateStamps, MaskTakesTheSelectedParts) {
    const DateMask all;
    DateMask yearAndSecond{false, false, true, false, false, true};
    struct Case {
        bool dateFlag, timeFlag;
        DateMask mask;
        TDateTime current, source;
        const char* expected;
    } cases[] = {
        {true, false, all, DT(2011, 2, 3, 14, 15, 16, 250), DT(2020, 5, 17, 8, 30),
         "2020-05-17 14:15:16.000"},
        {true, true, yearAndSecond, DT(2011, 2, 3, 14, 15, 16), DT(1999, 12, 31, 23, 59, 58),
         "1999-02-03 14:15:58.000"},
        {false, false, all, DT(2011, 2, 3, 14, 15, 16, 999), DT(2020, 5, 17),
         "2011-02-03 14:15:16.000"},
        {false, true, all, DT(2011, 2, 3, 14, 15, 16), DT(2020, 5, 17, 1, 2, 3),
         "2011-02-03 01:02:03.000"},
        // A day that the resulting month lacks becomes the month's last day.
        {true, false, DateMask{true, false, false, true, true, true}, DT(2021, 4, 10, 9),
         DT(2020, 1, 31), "2021-04-30 09:00:00.000"},
        {true, false, DateMask{false, false, true, true, true, true}, DT(2016, 2, 29, 9),
         DT(2015, 7, 1), "2015-02-28 09:00:00.000"},
    };
    // dateFlag takes the masked date fields from source, and timeFlag takes the masked time
    // fields. The rest comes from current, and every result here has its milliseconds dropped. The
    // mask fields run day, month, year, hour, minute, second: in the second case, year and second
    // come from 1999-12-31 23:59:58.
    for (const auto& c : cases)
        EXPECT_EQ(Text(MaskDateTime(c.dateFlag, c.timeFlag, c.mask, c.current, c.source)),
                  c.expected);
}

TEST(DateStamps, OffsetsApplyInTheirOrder) {
    struct Case {
        TDateTime value;
        DateOffset offset;  // days, months, years, hours, minutes, seconds
        const char* expected;
    } cases[] = {
        {DT(2015, 1, 31, 10), {0, 1, 1, 0, 0, 0}, "2016-02-28 10:00:00.000"},
        {DT(2016, 3, 1, 0, 30), {-1, 0, 0, 0, 0, 0}, "2016-02-29 00:30:00.000"},
        {DT(2016, 1, 31, 23, 59, 59, 500), {0, 1, 0, 0, 0, 1}, "2016-03-01 00:00:00.500"},
        {DT(2016, 1, 30, 23, 0, 0), {0, 1, 0, 1, 0, 0}, "2016-02-29 00:00:00.000"},
        {DT(2020, 6, 15, 12), {0, -7, -2, -13, -70, -3700}, "2017-11-14 20:48:20.000"},
        {DT(1899, 12, 30, 1), {-1, 0, 0, -2, 0, 0}, "1899-12-28 23:00:00.000"},
        // Results outside the years 1..9999 cannot be built.
        {DT(9999, 6, 1), {0, 0, 1, 0, 0, 0}, "none"},
        {DT(9999, 12, 31, 23), {0, 0, 0, 1, 0, 0}, "none"},
        {DT(1, 1, 1, 0, 0, 30), {0, 0, 0, 0, 0, -31}, "none"},
        {DT(2000, 1, 1), {0, 0, 2147483647, 0, 0, 0}, "none"},
        {DT(2000, 1, 1), {2147483647, 0, 0, 0, 0, 0}, "none"},
    };
    // The cases fit time parts applied first, then months, then years. 2015-01-31 plus one month
    // is 2015-02-28, then plus one year 2016-02-28; with years first it would be 2016-02-29.
    // Likewise 2016-01-30 23:00 plus an hour is 01-31 00:00, which one month later clamps to
    // 02-29.
    for (const auto& c : cases) EXPECT_EQ(Text(OffsetDateTime(c.value, c.offset)), c.expected);
}

TEST(DateStamps, LimitKeepsCurrentUnlessForced) {
    const TDateTime lo = DT(2000, 1, 1), hi = DT(2010, 1, 1), cur = DT(2005, 5, 5, 5, 5, 5, 555);
    struct Case {
        bool minForce, maxForce;
        TDateTime value, expected;
    } cases[] = {
        {false, false, DT(2003, 1, 1), DT(2003, 1, 1)},
        {false, false, lo, lo},
        {false, false, hi, hi},
        {false, false, DT(1999, 12, 31), cur},
        {true, false, DT(1999, 12, 31), lo},
        {false, true, DT(1999, 12, 31), cur},
        {false, false, DT(2011, 1, 1), cur},
        {false, true, DT(2011, 1, 1), hi},
        {true, false, DT(2011, 1, 1), cur},
        // Ordering on the time line, also before 1899-12-30.
        {true, true, DT(1850, 1, 1, 12), lo},
    };
    // A value inside the inclusive bounds is kept. Below lo it becomes lo only when minForce is
    // set, and above hi it becomes hi only when maxForce is set; otherwise current is kept.
    for (const auto& c : cases)
        EXPECT_EQ(Text(LimitDateTime(c.minForce, c.maxForce, cur, c.value, lo, hi)),
                  Text(c.expected));
    // Bounds before 1899-12-30 still order correctly, so a value between them is kept.
    EXPECT_EQ(Text(LimitDateTime(true, true, cur, DT(1850, 1, 1, 12), DT(1850, 1, 1, 6),
                                 DT(1850, 1, 1, 18))),
              "1850-01-01 12:00:00.000");
}

TEST(DateStamps, RandomDrawsCoverTheWholeSpan) {
    StandardRandom random(42);
    // An empty span gives the lower bound.
    EXPECT_EQ(Text(RandomDateTime(random, DT(2015, 1, 1), DT(2015, 1, 1))),
              "2015-01-01 00:00:00.000");
    // Whole seconds after the lower bound, its milliseconds kept.
    const TDateTime lo = DT(2015, 1, 1, 0, 0, 0, 250), hi = DT(2015, 1, 1, 0, 0, 3, 250);
    bool seen[3] = {};
    for (int i = 0; i < 200; ++i) {
        int64_t ms, base;
        ASSERT_TRUE(DateTimeToMs(*RandomDateTime(random, lo, hi), ms));
        ASSERT_TRUE(DateTimeToMs(lo, base));
        // Each draw is a whole number of seconds after lo, never 3000 ms or more, so hi itself is
        // never drawn; the 200 draws must hit all three seconds.
        ASSERT_EQ((ms - base) % 1000, 0);
        ASSERT_GE(ms - base, 0);
        ASSERT_LT(ms - base, 3000);
        seen[(ms - base) / 1000] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);

    // A span of several centuries: draws land across all of it, not only in
    // the first 2^32 seconds (136 years).
    const TDateTime wideLo = DT(1601, 1, 1), wideHi = DT(9999, 1, 1);
    int late = 0;
    for (int i = 0; i < 100; ++i) {
        auto v = RandomDateTime(random, wideLo, wideHi);
        ASSERT_TRUE(v);
        ASSERT_TRUE(DateTimeLessEqual(wideLo, *v) && DateTimeLess(*v, wideHi));
        if (DateTimeLess(DT(5000, 1, 1), *v)) ++late;
    }
    // Past 5000 lies about 3399 of the 8398 years in the span, so more than 20 of 100 draws is
    // expected there.
    EXPECT_GT(late, 20);

    // An upper bound before the lower one still lands after the lower bound.
    auto reversed = RandomDateTime(random, DT(2015, 1, 2), DT(2015, 1, 1));
    ASSERT_TRUE(reversed);
    // With the bounds reversed, the draw still lands within the day that starts at the lower
    // bound.
    EXPECT_TRUE(DateTimeLessEqual(DT(2015, 1, 2), *reversed));
    EXPECT_TRUE(DateTimeLess(*reversed, DT(2015, 1, 3)));
}

TEST(DateStamps, RandomDrawsRepeatForTheSameSeed) {
    StandardRandom a(7), b(7), c(8);
    const TDateTime lo = DT(1980, 1, 1), hi = DT(2015, 12, 31);
    auto x = RandomDateTime(a, lo, hi), y = RandomDateTime(b, lo, hi),
         z = RandomDateTime(c, lo, hi);
    // The same seed gives the same draw, and a different seed gives a different one.
    EXPECT_EQ(*x, *y);
    EXPECT_NE(*x, *z);
}

}  // namespace
}  // namespace korv
