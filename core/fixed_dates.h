// The dates that are fixed for the whole process. StartTime is taken once at
// start-up, so every record created later still shows the moment the program
// started, not the moment the record was made.
#pragma once

#include "core/datetime.h"
#include "sys/clock.h"

namespace korv {

// 1601-01-01 00:00:00, the first day a FILETIME can hold.
inline constexpr TDateTime MinDateValue = -109205.0;
// 9999-12-31 23:59:00: seconds 0, not 23:59:59.
inline constexpr TDateTime MaxDateValue = 2958465.0 + 1439.0 / 1440.0;
// 1980-01-01 00:00:00, the lower bound of new random and limit ranges.
inline constexpr TDateTime DefaultRangeMin = 29221.0;

// A photo date that the snapshot takes over: strictly after MinDateValue and
// strictly before MaxDateValue, compared in time order (as doubles, values
// before 1899-12-30 with a time of day would sort the wrong way).
bool IsAcceptedPhotoDate(TDateTime value);

// Fixes StartTime from clock.localNow() (milliseconds included). Only the
// first call in a process takes effect; later calls return the fixed value.
TDateTime InitFixedDates(Clock& clock);

// The local date and time at start-up. Before InitFixedDates it is 0
// (1899-12-30 00:00), which no start-up path leaves in place.
TDateTime StartTime();
bool StartTimeIsFixed();

// Test hook: replaces the start time, whether or not it was fixed before.
void SetStartTimeForTesting(TDateTime value);

}  // namespace korv
