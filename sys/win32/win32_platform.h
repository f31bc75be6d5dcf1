// The real platform services, owned together, for the composition root.
#pragma once

#include "sys/platform.h"
#include "sys/random.h"
#include "sys/win32/win32_clock.h"
#include "sys/win32/win32_file_system.h"
#include "sys/win32/win32_registry.h"
#include "sys/win32/win32_time_zone.h"

namespace korv {

struct Win32Platform {
    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Registry registry;
    Win32Clock clock;
    StandardRandom random;

    Win32Platform() = default;
    Win32Platform(const Win32Platform&) = delete;  // `platform()` refers into this object
    Win32Platform& operator=(const Win32Platform&) = delete;

    Platform platform() { return Platform{fs, tz, registry, clock, random}; }
};

}  // namespace korv
