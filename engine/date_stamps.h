// Date and time helpers of the stamp computation. All values are local
// TDateTime. A helper that cannot build its result (a date outside the years
// 1 to 9999, a value that is not a number) answers std::nullopt; the caller
// lets the item fail rather than write a made-up stamp.
#pragma once

#include <cstdint>
#include <optional>

#include "core/datetime.h"
#include "sys/random.h"
#include "sys/time_zone.h"

namespace korv {

// Which parts of a source value MaskDateTime takes over.
struct DateMask {
    bool day = true, month = true, year = true;
    bool hour = true, minute = true, second = true;
};

struct DateOffset {
    int days = 0, months = 0, years = 0;
    int hours = 0, minutes = 0, seconds = 0;
};

// Ordering on the time line. TDateTime values before 1899-12-30 do not order
// as doubles (the fraction counts forward while the whole part counts back).
// Values that cannot be placed on the scale compare as unordered (false).
bool DateTimeLess(TDateTime a, TDateTime b);
bool DateTimeLessEqual(TDateTime a, TDateTime b);

// Year, month and day of `date` with hours, minutes and seconds of `time`;
// milliseconds 0.
std::optional<TDateTime> CombineDateTime(TDateTime date, TDateTime time);

// The whole days of `date` plus the time of day of `time`, milliseconds kept.
TDateTime JoinDateTime(TDateTime date, TDateTime time);

// The current value with the masked parts of `source` taken over: date parts
// only when `dateFlag`, time parts only when `timeFlag`. Milliseconds are
// dropped. A day that does not exist in the resulting month (31 into a
// 30-day month, 29 February into a common year) becomes the month's last day.
std::optional<TDateTime> MaskDateTime(bool dateFlag, bool timeFlag, const DateMask& mask,
                                      TDateTime current, TDateTime source);

// Seconds, minutes, hours and days as exact durations, then months, then
// years as twelve months each, in this order. A month addition keeps the time
// of day and lowers the day to the last day of the resulting month.
std::optional<TDateTime> OffsetDateTime(TDateTime value, const DateOffset& offset);

// The offset result `value` when it lies in [lower, upper]; below the range
// `lower` when minForce, above it `upper` when maxForce; otherwise `current`.
TDateTime LimitDateTime(bool minForce, bool maxForce, TDateTime current, TDateTime value,
                        TDateTime lower, TDateTime upper);

// `lower` plus a whole number of seconds drawn uniformly from
// [0, |upper - lower| in whole seconds); `lower` itself when that span is
// empty. Keeps the milliseconds of `lower`; the span is counted in 64 bits,
// so long ranges are covered in full.
std::optional<TDateTime> RandomDateTime(Random& random, TDateTime lower, TDateTime upper);

// Local value to a UTC file time with the zone rules of the value's own date;
// milliseconds are dropped. False when the value has no calendar form or
// lies before 1601-01-01 UTC.
bool LocalDateTimeToFileTime(TimeZone& zone, TDateTime value, FileTime& out);

}  // namespace korv
