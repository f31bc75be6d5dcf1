// TimeZone on the system's current zone: the transition dates of the stamp's
// own year decide between standard and daylight time.
#pragma once

#include "sys/time_zone.h"

namespace korv {

class Win32TimeZone final : public TimeZone {
public:
    bool utcToLocal(FileTime utc, SystemTime& local) override;
    bool localToUtc(const SystemTime& local, FileTime& utc) override;
};

}  // namespace korv
