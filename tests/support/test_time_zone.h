// Fixed time-zone rules for tests that must not depend on the machine's zone.
#pragma once

#include "sys/time_zone.h"

namespace korv::test {

// Central European rules: UTC+1, and UTC+2 from the last Sunday of March
// 01:00 UTC to the last Sunday of October 01:00 UTC, on every year. The
// rule of the stamp's own date applies, as SystemTimeToTzSpecificLocalTime
// does.
//
// localToUtc: a local time that occurs twice (the autumn hour 02:00-02:59)
// is read as summer time, the first occurrence, as Windows does; a local
// time that does not exist (the spring hour 02:00-02:59) is read as winter
// time, which lands an hour later on the clock (02:30 -> 01:30 UTC, which
// is 03:30 local).
class CentralEuropeTimeZone final : public TimeZone {
public:
    bool utcToLocal(FileTime utc, SystemTime& local) override;
    bool localToUtc(const SystemTime& local, FileTime& utc) override;

    // Whether summer time is in force at this UTC instant.
    static bool isSummerTime(FileTime utc);
};

}  // namespace korv::test
