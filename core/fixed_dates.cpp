/*
 * Holds the process-wide start time and the photo date window; InitFixedDates fixes the time once,
 * and StartTime reads it.
 */
#include "core/fixed_dates.h"

namespace korv {

namespace {
// Written once on the window thread at start-up, read-only afterwards.
TDateTime g_startTime = 0.0;
bool g_fixed = false;
}  // namespace

TDateTime InitFixedDates(Clock& clock) {
    if (!g_fixed) {
        TDateTime now;
        // g_fixed is set only on success, so a clock failure leaves 0 and lets a later call try
        // again.
        if (SystemTimeToDateTime(clock.localNow(), now)) {
            g_startTime = now;
            g_fixed = true;
        }
    }
    return g_startTime;
}

TDateTime StartTime() { return g_startTime; }

bool IsAcceptedPhotoDate(TDateTime value) {
    int64_t ms, min, max;
    // On the millisecond scale, -1.25 falls after -1.0, as 06:00 follows midnight of the same day.
    return DateTimeToMs(value, ms) && DateTimeToMs(MinDateValue, min) &&
           DateTimeToMs(MaxDateValue, max) && ms > min && ms < max;
}

bool StartTimeIsFixed() { return g_fixed; }

void SetStartTimeForTesting(TDateTime value) {
    g_startTime = value;
    g_fixed = true;
}

}  // namespace korv
