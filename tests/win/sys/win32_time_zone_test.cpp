/*
 * Checks Win32TimeZone conversions in both directions for one summer and one winter instant. It
 * also checks that Win32Clock readings advance across a short sleep. The zone test runs only where
 * the local zone has a 60-minute bias and a 60-minute daylight bias.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "sys/win32/win32_clock.h"
#include "sys/win32/win32_time_zone.h"

namespace korv::test {
namespace {

SystemTime at(int y, int mo, int d, int h, int mi) {
    SystemTime st;
    st.year = y;
    st.month = mo;
    st.day = d;
    st.hour = h;
    st.minute = mi;
    FileTime ft;
    systemTimeToFileTime(st, ft);
    fileTimeToSystemTime(ft, st);  // fills the day of the week
    return st;
}

// The same fields as at(), read as a UTC instant.
FileTime utc(int y, int mo, int d, int h, int mi) {
    FileTime ft;
    systemTimeToFileTime(at(y, mo, d, h, mi), ft);
    return ft;
}

TEST(Win32TimeZone, SummerAndWinterStampsUseTheirOwnRules) {
    TIME_ZONE_INFORMATION tzi;
    GetTimeZoneInformation(&tzi);
    // Bias is in minutes with UTC = local + bias, so both at -60 mean UTC+1 in winter and UTC+2 in
    // summer, as the two cases expect.
    if (tzi.Bias != -60 || tzi.DaylightBias != -60)
        GTEST_SKIP() << "needs the Central European zone: run with TZ=Europe/Berlin";
    Win32TimeZone tz;
    const struct {
        FileTime utc;
        SystemTime local;
    } cases[] = {
        {utc(2023, 7, 1, 10, 0), at(2023, 7, 1, 12, 0)},
        {utc(2023, 1, 15, 10, 0), at(2023, 1, 15, 11, 0)},
    };
    // Each case converts UTC to local and the expected local time back again, so both directions
    // must agree.
    for (const auto& c : cases) {
        SystemTime local;
        ASSERT_TRUE(tz.utcToLocal(c.utc, local));
        EXPECT_EQ(local, c.local);
        FileTime back;
        ASSERT_TRUE(tz.localToUtc(c.local, back));
        EXPECT_EQ(back, c.utc);
    }
}

TEST(Win32Clock, ReadingsMoveForward) {
    Win32Clock clock;
    const FileTime t0 = clock.utcNow();
    const uint64_t c0 = clock.counter(), m0 = clock.milliseconds();
    Sleep(20);
    EXPECT_GT(clock.utcNow(), t0);
    EXPECT_GT(clock.counter(), c0);
    // Only 10 of the 20 slept milliseconds are required.
    EXPECT_GE(clock.milliseconds(), m0 + 10);
    EXPECT_GE(clock.localNow().year, 2023);
}

}  // namespace
}  // namespace korv::test
