/*
 * Converts between calendar fields, TDateTime doubles and a millisecond count since 0001-01-01 on
 * the Gregorian calendar. Encoding goes through dayNumber, a day count from 0001-01-01, shifted by
 * kDeltaDays. Decoding first goes to milliseconds with DateTimeToMs, which also serves as the
 * range check, then splits the days with civilFromDayNumber. Values before 1899-12-30 keep a time
 * of day that counts forward, so each direction handles the sign on its own.
 */
#include "core/datetime.h"

#include <cmath>

namespace korv {

namespace {
// Day number of 1899-12-30, counting 0001-01-01 as day 0.
constexpr int64_t kDeltaDays = 693'593;
constexpr int64_t kMsPerDayInt = 86'400'000;

int64_t daysBeforeYear(int64_t y) {  // days from 0001-01-01 to y-01-01
    --y;
    // Example: y = 1899 becomes 1898, giving 692770 + 474 - 18 + 4 = 693230 days.
    return y * 365 + y / 4 - y / 100 + y / 400;
}

int64_t dayNumber(int year, int month, int day) {  // 0 for 0001-01-01
    static const int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // For 1899-12-30: 693230 + 334 + 30 - 1 = 693593, which is kDeltaDays, so TryEncodeDate yields
    // 0.
    int64_t n = daysBeforeYear(year) + kBefore[month - 1] + day - 1;
    if (month > 2 && IsLeapYear(year)) ++n;
    return n;
}

void civilFromDayNumber(int64_t n, int& year, int& month, int& day) {
    // 400-year cycles of 146097 days, then centuries, 4-year cycles, years.
    int64_t y400 = n / 146097;
    n %= 146097;
    int64_t y100 = n / 36524;
    // The last day of a 400-year cycle, n = 146096, would count 4 centuries. Clamping to 3 keeps
    // it in the leap year 400, where the month loop lands on December 31.
    if (y100 == 4) y100 = 3;
    n -= y100 * 36524;
    int64_t y4 = n / 1461;
    n %= 1461;
    int64_t y1 = n / 365;
    // Likewise, the last day of a 4-year cycle belongs to its leap fourth year, not to a fifth
    // year.
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    month = 1;
    while (true) {
        const int dim = DaysInMonth(year, month);
        if (n < dim) break;
        n -= dim;
        ++month;
    }
    day = static_cast<int>(n) + 1;
}

constexpr int64_t kMaxMs = 3'652'059 * kMsPerDayInt;  // 10000-01-01 00:00
}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return false;
    out = static_cast<double>(dayNumber(year, month, day) - kDeltaDays);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& out) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 ||
        ms > 999)
        return false;
    // Example: 06:00 is 21,600,000 ms, which is 0.25 of a day.
    out = ((hour * 3600 + minute * 60 + second) * 1000.0 + ms) / kMsPerDay;
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms,
                       TDateTime& out) {
    TDateTime date, time;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, ms, time))
        return false;
    // Before day 0 the time is subtracted: date -1 with time 0.25 gives -1.25. Day 0 itself adds.
    out = date < 0 ? date - time : date + time;
    return true;
}

bool DateTimeToMs(TDateTime value, int64_t& ms) {
    if (!std::isfinite(value)) return false;
    const double whole = std::trunc(value);
    // Bounding the whole part keeps the integer cast and the product in range; the exact year
    // limits are the millisecond test below.
    if (whole < -kDeltaDays - 1 || whole > 2'958'466) return false;
    const double frac = std::fabs(value - whole);
    // The fraction counts forward from midnight for either sign. For -1.25 the whole part is -1
    // and the fraction 0.25, giving 693592 days plus 21,600,000 ms.
    auto dayMs = static_cast<int64_t>(std::llround(frac * kMsPerDay));
    ms = (static_cast<int64_t>(whole) + kDeltaDays) * kMsPerDayInt + dayMs;
    return ms >= 0 && ms < kMaxMs;
}

TDateTime MsToDateTime(int64_t ms) {
    const int64_t days = ms / kMsPerDayInt - kDeltaDays;
    const double time = static_cast<double>(ms % kMsPerDayInt) / kMsPerDay;
    return days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time;
}

bool DecodeDateTime(TDateTime value, SystemTime& out) {
    int64_t ms;
    if (!DateTimeToMs(value, ms)) return false;
    const int64_t n = ms / kMsPerDayInt;
    int64_t rest = ms % kMsPerDayInt;
    civilFromDayNumber(n, out.year, out.month, out.day);
    // Day 0 gives 1 and day 6 gives 0, so 0 falls on a Sunday.
    out.dayOfWeek = static_cast<int>((n + 1) % 7);  // 0001-01-01 was a Monday
    out.hour = static_cast<int>(rest / 3'600'000);
    rest %= 3'600'000;
    out.minute = static_cast<int>(rest / 60'000);
    rest %= 60'000;
    out.second = static_cast<int>(rest / 1000);
    out.milliseconds = static_cast<int>(rest % 1000);
    return true;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

bool SystemTimeToDateTime(const SystemTime& st, TDateTime& out) {
    return TryEncodeDateTime(st.year, st.month, st.day, st.hour, st.minute, st.second,
                             st.milliseconds, out);
}

}  // namespace korv
