// TDateTime: a local date and time as a double, whole days since 1899-12-30
// plus the fraction of the day. Before 1899-12-30 the whole part counts days
// backwards while the fraction still counts forward from midnight
// (-1.25 is 1899-12-29 06:00), as the platform's date library does.
#pragma once

#include <cstdint>

#include "sys/types.h"

namespace korv {

using TDateTime = double;

inline constexpr double kMsPerDay = 86'400'000.0;
inline constexpr int kSecondsPerDay = 86'400;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// False when the fields name no date (year 1..9999) or no time of day.
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& out);
// Date plus time of day, signed as described above.
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int ms,
                       TDateTime& out);

// Calendar fields of a value; milliseconds are rounded to the nearest one.
// False for values outside the years 1..9999 or not a number.
bool DecodeDateTime(TDateTime value, SystemTime& out);

// The whole-day part (the date at midnight) and the time of day (0 <= t < 1).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Milliseconds since 0001-01-01 00:00, a linear scale on which values of
// either sign compare and subtract correctly; and back.
bool DateTimeToMs(TDateTime value, int64_t& ms);
TDateTime MsToDateTime(int64_t ms);

// SystemTime (year >= 1) to TDateTime.
bool SystemTimeToDateTime(const SystemTime& st, TDateTime& out);

}  // namespace korv
