// Clock on the system's clocks.
#pragma once

#include "sys/clock.h"

namespace korv {

class Win32Clock final : public Clock {
public:
    SystemTime localNow() override;
    FileTime utcNow() override;
    uint64_t counter() override;
    uint64_t milliseconds() override;
};

}  // namespace korv
