#include <gtest/gtest.h>

#include "core/env.h"
#include "tests/unit/core/core_doubles.h"

#ifdef _WIN32
#include "sys/win32/date_format_win32.h"
#endif

namespace korv {
namespace {

TEST(FixedFormat, DayMonthYearAndTwentyFourHourTime) {
    FixedDateFormat f;
    const SystemTime st{987, 12, 0, 1, 23, 5, 59, 999};
    EXPECT_EQ(f.shortDate(st), L"01.12.0987");
    EXPECT_EQ(f.shortTime(st), L"23:05");
    EXPECT_EQ(f.longTime(st), L"23:05:59");
}

#ifdef _WIN32
TEST(LocaleFormat, ShortDateAndTimeOfTheUserLocale) {
    Win32DateFormat f;
    const std::wstring text = FormatLogDateTime(f, test::At(2024, 3, 5, 19, 8, 47));
    // Under Wine's en-US locale this reads "3/5/2024 7:08 PM". The locale
    // decides order and separators; the year, the minutes and the absence of
    // seconds hold in every locale.
    EXPECT_NE(text.find(L"2024"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"08"), std::wstring::npos) << text;
    EXPECT_EQ(text.find(L"47"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L' '), std::wstring::npos) << text;
    // The log's start and end lines carry the seconds.
    EXPECT_NE(f.longTime({2024, 3, 2, 5, 19, 8, 47, 0}).find(L"47"), std::wstring::npos);
    // Years the locale cannot format fall back to the fixed format.
    EXPECT_EQ(f.shortDate({1500, 6, 0, 7, 0, 0, 0, 0}), L"07.06.1500");
}
#endif

}  // namespace
}  // namespace korv
