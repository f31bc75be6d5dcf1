// The wall clock and a monotonic counter.
#pragma once

#include <cstdint>

#include "sys/types.h"

namespace korv {

class Clock {
public:
    virtual ~Clock() = default;
    // GetLocalTime.
    virtual SystemTime localNow() = 0;
    // GetSystemTimeAsFileTime.
    virtual FileTime utcNow() = 0;
    // QueryPerformanceCounter, in ticks of unspecified length; used to seed
    // the random generator and to pace progress updates.
    virtual uint64_t counter() = 0;
    // Milliseconds since an unspecified start (GetTickCount64).
    virtual uint64_t milliseconds() = 0;
};

}  // namespace korv
