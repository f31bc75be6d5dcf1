// A clock that stands still until the test moves it.
#pragma once

#include <cstdint>

#include "sys/clock.h"
#include "sys/time_zone.h"

namespace korv::test {

class ManualClock final : public Clock {
public:
    // Counter ticks per millisecond (a 10 MHz performance counter).
    static constexpr uint64_t kCounterPerMs = 10'000;

    ManualClock() = default;
    ManualClock(const SystemTime& local, FileTime utc) : local_(local), utc_(utc) {}

    void setLocal(const SystemTime& local) { local_ = local; }
    void setUtc(FileTime utc) { utc_ = utc; }

    // Moves every reading on by `ms` milliseconds (the local time by plain
    // calendar arithmetic: no time-zone rule is applied).
    void advance(uint64_t ms) {
        FileTime local;
        if (systemTimeToFileTime(local_, local)) {
            local.ticks += ms * 10'000;
            fileTimeToSystemTime(local, local_);
        }
        utc_.ticks += ms * 10'000;
        counter_ += ms * kCounterPerMs;
        ms_ += ms;
    }

    SystemTime localNow() override { return local_; }
    FileTime utcNow() override { return utc_; }
    uint64_t counter() override { return counter_; }
    uint64_t milliseconds() override { return ms_; }

private:
    SystemTime local_;
    FileTime utc_;
    uint64_t counter_ = 0;
    uint64_t ms_ = 0;
};

}  // namespace korv::test
