/*
 * Exercises three test doubles: the in-memory registry's case-insensitive paths and value names,
 * its one-shot injected write failure, a central European time zone's offsets around the seasonal
 * switches, and a manual clock whose readings all move by one step. The helpers at and utc build
 * stamps through the same calendar conversions as the code under test, so expected and actual
 * values are compared field for field.
 */
#include <gtest/gtest.h>

#include "tests/support/manual_clock.h"
#include "tests/support/memory_registry.h"
#include "tests/support/test_time_zone.h"

namespace korv::test {
namespace {

TEST(MemoryRegistry, NamesAreCaseInsensitiveAndEnumerateSorted) {
    MemoryRegistry reg;
    // The leading backslash and the differing case of the later paths all reach one key, so these
    // four writes fill a single key with three values.
    ASSERT_EQ(reg.writeValue(L"\\Software\\Korvane\\Main", L"zeta", RegValue::dword(7)), 0u);
    ASSERT_EQ(reg.writeValue(L"Software\\Korvane\\Main", L"Alpha", RegValue::string(L"x")), 0u);
    ASSERT_EQ(reg.writeValue(L"software\\KORVANE\\main", L"beta", RegValue::binary("\1\2", 2)), 0u);
    // ALPHA matches Alpha, so it replaces the data (read back as y below), while the listed name
    // keeps the spelling of its first write.
    ASSERT_EQ(reg.writeValue(L"Software\\Korvane\\main", L"ALPHA", RegValue::string(L"y")), 0u);
    EXPECT_EQ(reg.valueNames(L"Software\\Korvane\\Main"),
              (std::vector<std::wstring>{L"Alpha", L"beta", L"zeta"}));
    EXPECT_EQ(reg.readValue(L"SOFTWARE\\korvane\\Main", L"alpha")->asString(), L"y");
    EXPECT_EQ(reg.readValue(L"Software\\Korvane\\Main", L"Zeta")->asDword(), 7u);
    EXPECT_FALSE(reg.readValue(L"Software\\Korvane\\Other", L"Zeta"));

    reg.createKey(L"Software\\Korvane\\Main\\Sub\\Deeper");
    // Creating a nested path still leaves Main as the only direct child listed under Korvane.
    EXPECT_EQ(reg.subKeyNames(L"Software\\Korvane"), std::vector<std::wstring>{L"Main"});
    // The whole subtree goes, matched without regard to case, but the parent stays; a second
    // delete of the same path then reports kFileNotFound.
    EXPECT_EQ(reg.deleteTree(L"Software\\korvane\\main"), err::kSuccess);
    EXPECT_FALSE(reg.keyExists(L"Software\\Korvane\\Main\\Sub"));
    EXPECT_TRUE(reg.keyExists(L"Software\\Korvane"));
    EXPECT_EQ(reg.deleteTree(L"Software\\Korvane\\Main"), err::kFileNotFound);
}

TEST(MemoryRegistry, InjectedWriteFailureChangesNothing) {
    MemoryRegistry reg;
    // The injected failure covers the next write only: it returns the given code and creates no
    // key, and the retry then succeeds.
    reg.failNextWrite(err::kAccessDenied);
    EXPECT_EQ(reg.writeValue(L"Software\\K", L"v", RegValue::dword(1)), err::kAccessDenied);
    EXPECT_FALSE(reg.keyExists(L"Software\\K"));
    EXPECT_EQ(reg.writeValue(L"Software\\K", L"v", RegValue::dword(1)), err::kSuccess);
}

// at returns a date whose day of week has been filled by a round trip through FileTime, so
// expected values compare equal to converted results field for field.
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

// utc reads the same fields as a UTC stamp: only the calendar conversion is applied, no zone
// offset.
FileTime utc(int y, int mo, int d, int h, int mi) {
    FileTime ft;
    systemTimeToFileTime(at(y, mo, d, h, mi), ft);
    return ft;
}

// Each expected local time uses the offset in force on that instant's own date, one hour in winter
// and two in summer, switching at 01:00 UTC on the days tested: 00:59 UTC on 26 March 2023 is
// 01:59 local, but 01:00 UTC is 03:00.
TEST(CentralEuropeTimeZone, AppliesTheRuleOfTheStampsOwnDate) {
    CentralEuropeTimeZone tz;
    struct Case {
        FileTime utc;
        SystemTime local;
    } cases[] = {
        {utc(2023, 7, 1, 10, 0), at(2023, 7, 1, 12, 0)},
        {utc(2023, 1, 15, 10, 0), at(2023, 1, 15, 11, 0)},
        {utc(2023, 3, 26, 0, 59), at(2023, 3, 26, 1, 59)},    // last minute of winter time
        {utc(2023, 3, 26, 1, 0), at(2023, 3, 26, 3, 0)},      // the spring jump
        {utc(2023, 10, 29, 0, 30), at(2023, 10, 29, 2, 30)},  // first 02:30
        {utc(2023, 10, 29, 1, 30), at(2023, 10, 29, 2, 30)},  // second 02:30
        {utc(2024, 3, 31, 1, 0), at(2024, 3, 31, 3, 0)},      // another year, another Sunday
        {utc(2023, 12, 31, 23, 30), at(2024, 1, 1, 0, 30)},
    };
    for (const auto& c : cases) {
        SystemTime local;
        ASSERT_TRUE(tz.utcToLocal(c.utc, local));
        EXPECT_EQ(local, c.local) << c.utc.ticks;
    }

    FileTime back;
    ASSERT_TRUE(tz.localToUtc(at(2023, 7, 1, 12, 0), back));
    EXPECT_EQ(back, utc(2023, 7, 1, 10, 0));
    ASSERT_TRUE(tz.localToUtc(at(2023, 10, 29, 2, 30), back));
    EXPECT_EQ(back, utc(2023, 10, 29, 0, 30));  // the doubled hour: its first occurrence
    // The nonexistent 02:30 is read with the one-hour winter offset, which gives 01:30 UTC.
    ASSERT_TRUE(tz.localToUtc(at(2023, 3, 26, 2, 30), back));
    EXPECT_EQ(back, utc(2023, 3, 26, 1, 30));  // the skipped hour moves forward (03:30 local)
}

TEST(ManualClock, AdvancesEveryReadingTogether) {
    ManualClock clock(at(2023, 12, 31, 23, 59), utc(2023, 12, 31, 22, 59));
    // Local and UTC start an hour apart; 61,000 ms carries local time over the year boundary to
    // 00:00:01 and UTC from 22:59 to 23:00:01, one second being 10,000,000 ticks.
    clock.advance(61'000);
    SystemTime expected = at(2024, 1, 1, 0, 0);
    expected.second = 1;
    EXPECT_EQ(clock.localNow(), expected);
    EXPECT_EQ(clock.utcNow().ticks, utc(2023, 12, 31, 23, 0).ticks + 10'000'000);
    // The millisecond and counter readings start at zero, so after one advance they equal the
    // step, the counter scaled by kCounterPerMs.
    EXPECT_EQ(clock.milliseconds(), 61'000u);
    EXPECT_EQ(clock.counter(), 61'000u * ManualClock::kCounterPerMs);
}

}  // namespace
}  // namespace korv::test
