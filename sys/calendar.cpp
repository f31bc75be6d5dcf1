// FILETIME <-> SYSTEMTIME without a time zone, on the proleptic Gregorian
// calendar, valid for the years 1601 to 30827 as on Windows.
#include "sys/time_zone.h"

namespace korv {

namespace {
constexpr uint64_t kTicksPerMs = 10'000;
constexpr uint64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counts the year from March, which puts the leap day at its end; January and February belong
    // to the previous year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year: March 1 gives (153*0 + 2)/5 + 0 = 0, and January 1 gives
    // (153*10 + 2)/5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// Day number of 1601-01-01 counted from 1970. It converts between FILETIME's day count, which
// starts in 1601, and the 1970-based civil algorithms.
const int64_t kEpoch1601 = daysFromCivil(1601, 1, 1);

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}
}  // namespace

bool fileTimeToSystemTime(FileTime ft, SystemTime& st) {
    // Tick counts at or above 2^63 are refused rather than converted.
    if (ft.ticks >= 0x8000000000000000ull) return false;
    // Whole milliseconds only: 12,345 ticks give 1 ms, and the remainder below a millisecond is
    // dropped.
    const uint64_t ms = ft.ticks / kTicksPerMs;
    const int64_t days = static_cast<int64_t>(ms / kMsPerDay);
    uint64_t rest = ms % kMsPerDay;
    civilFromDays(days + kEpoch1601, st.year, st.month, st.day);
    // 1601-01-01 was a Monday.
    st.dayOfWeek = static_cast<int>((days + 1) % 7);
    st.hour = static_cast<int>(rest / 3'600'000);
    rest %= 3'600'000;
    st.minute = static_cast<int>(rest / 60'000);
    rest %= 60'000;
    st.second = static_cast<int>(rest / 1000);
    st.milliseconds = static_cast<int>(rest % 1000);
    return true;
}

bool systemTimeToFileTime(const SystemTime& st, FileTime& ft) {
    // dayOfWeek is neither checked nor used; the date fields alone decide the result.
    if (st.year < 1601 || st.year > 30827 || st.month < 1 || st.month > 12 || st.day < 1 ||
        st.day > daysInMonth(st.year, st.month) || st.hour < 0 || st.hour > 23 || st.minute < 0 ||
        st.minute > 59 || st.second < 0 || st.second > 59 || st.milliseconds < 0 ||
        st.milliseconds > 999)
        return false;
    const int64_t days = daysFromCivil(st.year, static_cast<unsigned>(st.month),
                                       static_cast<unsigned>(st.day)) -
                         kEpoch1601;
    // Example: 1601-01-02 00:00:00.000 gives days = 1, ms = 86,400,000 and 864,000,000,000 ticks.
    const uint64_t ms = static_cast<uint64_t>(days) * kMsPerDay + st.hour * 3'600'000ull +
                        st.minute * 60'000ull + st.second * 1000ull + st.milliseconds;
    ft.ticks = ms * kTicksPerMs;
    return true;
}

}  // namespace korv
