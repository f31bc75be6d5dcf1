// The set of platform services handed down from the composition root.
#pragma once

#include "sys/clock.h"
#include "sys/file_system.h"
#include "sys/random.h"
#include "sys/registry.h"
#include "sys/time_zone.h"

namespace korv {

struct Platform {
    FileSystem& fs;
    TimeZone& tz;
    Registry& registry;
    Clock& clock;
    Random& random;
};

}  // namespace korv
