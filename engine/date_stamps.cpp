/*
 * Computes new local TDateTime stamps: ordering on a millisecond scale, joining date and time
 * parts, masking, offsetting, limiting, random choice and conversion to a UTC file time. Every
 * value built from calendar fields goes through Encode, which refuses years outside 1 to 9999 and
 * lowers an impossible day to the month's last day. Exact durations go through DateTimeToMs and
 * MsToDateTime instead. A step that cannot build its value ends in std::nullopt or false rather
 * than a partial stamp.
 */
#include "engine/date_stamps.h"

#include <algorithm>
#include <cmath>

namespace korv {

namespace {
constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerDayInt = 86'400'000;

std::optional<TDateTime> Encode(int year, int month, int day, int hour, int minute, int second,
                                int ms) {
    if (year < 1 || year > 9999) return std::nullopt;
    // Feb 31 2023 becomes Feb 28 before encoding, so TryEncodeDateTime only ever sees days that
    // exist.
    day = std::min(day, DaysInMonth(year, month));
    TDateTime out;
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, ms, out)) return std::nullopt;
    return out;
}

// Calendar-month addition on the fields, day lowered to the month's end.
std::optional<TDateTime> AddMonths(TDateTime value, int64_t months) {
    SystemTime st;
    if (!DecodeDateTime(value, st)) return std::nullopt;
    // Counts months from year 0. For 2024-01-31 plus 1, total is 2024*12+0+1, which gives year
    // 2024 and month 2, and Encode lowers day 31 to 29. A total below 12 is a year below 1; 120000
    // or more is a year above 9999.
    const int64_t total = static_cast<int64_t>(st.year) * 12 + (st.month - 1) + months;
    if (total < 12 || total >= 10000 * 12) return std::nullopt;
    return Encode(static_cast<int>(total / 12), static_cast<int>(total % 12) + 1, st.day, st.hour,
                  st.minute, st.second, st.milliseconds);
}
}  // namespace

bool DateTimeLess(TDateTime a, TDateTime b) {
    int64_t x, y;
    // If either value has no place on the scale, the && stops and the answer is false, so a<b and
    // b<a are both false.
    return DateTimeToMs(a, x) && DateTimeToMs(b, y) && x < y;
}

bool DateTimeLessEqual(TDateTime a, TDateTime b) {
    int64_t x, y;
    return DateTimeToMs(a, x) && DateTimeToMs(b, y) && x <= y;
}

std::optional<TDateTime> CombineDateTime(TDateTime date, TDateTime time) {
    SystemTime d, t;
    if (!DecodeDateTime(date, d) || !DecodeDateTime(time, t)) return std::nullopt;
    // The milliseconds of both inputs are discarded.
    return Encode(d.year, d.month, d.day, t.hour, t.minute, t.second, 0);
}

TDateTime JoinDateTime(TDateTime date, TDateTime time) {
    const TDateTime day = DateOf(date);
    const TDateTime tod = TimeOf(time);
    // Before 1899-12-30 the time of day is subtracted: day -1 at 06:00 is -1.25, not -0.75.
    return day < 0 ? day - tod : day + tod;
}

std::optional<TDateTime> MaskDateTime(bool dateFlag, bool timeFlag, const DateMask& mask,
                                      TDateTime current, TDateTime source) {
    SystemTime c;
    // `current` is decoded even when neither flag is set, so the result still loses its
    // milliseconds and gets the day clamp.
    if (!DecodeDateTime(current, c)) return std::nullopt;
    if (dateFlag || timeFlag) {
        SystemTime s;
        if (!DecodeDateTime(source, s)) return std::nullopt;
        if (dateFlag) {
            if (mask.day) c.day = s.day;
            if (mask.month) c.month = s.month;
            if (mask.year) c.year = s.year;
        }
        if (timeFlag) {
            if (mask.hour) c.hour = s.hour;
            if (mask.minute) c.minute = s.minute;
            if (mask.second) c.second = s.second;
        }
    }
    return Encode(c.year, c.month, c.day, c.hour, c.minute, c.second, 0);
}

std::optional<TDateTime> OffsetDateTime(TDateTime value, const DateOffset& offset) {
    int64_t ms;
    if (!DateTimeToMs(value, ms)) return std::nullopt;
    // Durations in 64 bits: 32-bit offsets of any size cannot overflow here.
    ms += static_cast<int64_t>(offset.seconds) * kMsPerSecond;
    ms += static_cast<int64_t>(offset.minutes) * 60 * kMsPerSecond;
    ms += static_cast<int64_t>(offset.hours) * 3600 * kMsPerSecond;
    ms += static_cast<int64_t>(offset.days) * kMsPerDayInt;
    TDateTime result = MsToDateTime(ms);
    int64_t check;
    // A negative millisecond count, or a value that does not convert back, is refused before any
    // month arithmetic.
    if (ms < 0 || !DateTimeToMs(result, check)) return std::nullopt;
    if (offset.months != 0) {
        auto moved = AddMonths(result, offset.months);
        if (!moved) return std::nullopt;
        result = *moved;
    }
    // Months are applied before years, each with its own clamp: 2024-01-31 plus one month and one
    // year gives 2024-02-29, then 2025-02-28.
    if (offset.years != 0) {
        auto moved = AddMonths(result, static_cast<int64_t>(offset.years) * 12);
        if (!moved) return std::nullopt;
        result = *moved;
    }
    return result;
}

TDateTime LimitDateTime(bool minForce, bool maxForce, TDateTime current, TDateTime value,
                        TDateTime lower, TDateTime upper) {
    if (DateTimeLessEqual(lower, value) && DateTimeLessEqual(value, upper)) return value;
    if (DateTimeLess(value, lower) && minForce) return lower;
    if (DateTimeLess(upper, value) && maxForce) return upper;
    // This line is also reached when a bound or the value cannot be placed, because every
    // comparison then answers false.
    return current;
}

std::optional<TDateTime> RandomDateTime(Random& random, TDateTime lower, TDateTime upper) {
    int64_t lo, hi;
    if (!DateTimeToMs(lower, lo) || !DateTimeToMs(upper, hi)) return std::nullopt;
    // The span is truncated to whole seconds. From 10:00:00.500 to 10:00:03.200 is 2700 ms, so
    // span is 2, the offset is 0 or 1 second, and .500 is kept.
    const uint64_t span = static_cast<uint64_t>(hi > lo ? hi - lo : lo - hi) / kMsPerSecond;
    const uint64_t r = random.below(span);
    const int64_t ms = lo + static_cast<int64_t>(r) * kMsPerSecond;
    const TDateTime result = MsToDateTime(ms);
    int64_t check;
    if (!DateTimeToMs(result, check)) return std::nullopt;
    return result;
}

bool LocalDateTimeToFileTime(TimeZone& zone, TDateTime value, FileTime& out) {
    SystemTime st;
    // The year check uses the local calendar fields, before the zone conversion.
    if (!DecodeDateTime(value, st) || st.year < 1601) return false;
    st.milliseconds = 0;
    return zone.localToUtc(st, out);
}

}  // namespace korv
