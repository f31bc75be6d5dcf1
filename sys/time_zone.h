// Conversion between UTC file times and local calendar fields with the
// time-zone rules that apply on the stamp's own date
// (SystemTimeToTzSpecificLocalTime / TzSpecificLocalTimeToSystemTime).
#pragma once

#include "sys/types.h"

namespace korv {

class TimeZone {
public:
    virtual ~TimeZone() = default;
    // FileTimeToSystemTime, GetTimeZoneInformation,
    // SystemTimeToTzSpecificLocalTime. False when a step fails.
    virtual bool utcToLocal(FileTime utc, SystemTime& local) = 0;
    // TzSpecificLocalTimeToSystemTime, SystemTimeToFileTime.
    virtual bool localToUtc(const SystemTime& local, FileTime& utc) = 0;
};

// Pure calendar arithmetic on the proleptic Gregorian calendar, the same as
// FileTimeToSystemTime / SystemTimeToFileTime (which involve no time zone).
bool fileTimeToSystemTime(FileTime ft, SystemTime& st);
bool systemTimeToFileTime(const SystemTime& st, FileTime& ft);

}  // namespace korv
