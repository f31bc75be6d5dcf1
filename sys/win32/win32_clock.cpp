/*
 * Implements Clock with Win32 calls: local wall time, current UTC as a FILETIME, the
 * high-resolution performance counter, and milliseconds since the system started.
 */
#include "sys/win32/win32_clock.h"

#include <windows.h>

#include "sys/win32/win32_types.h"

namespace korv {

SystemTime Win32Clock::localNow() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    return win32::fromSYSTEMTIME(st);
}

FileTime Win32Clock::utcNow() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return win32::fromFILETIME(ft);
}

uint64_t Win32Clock::counter() {
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    // These are raw counter ticks; their rate comes from QueryPerformanceFrequency, which is not
    // applied here.
    return static_cast<uint64_t>(c.QuadPart);
}

// GetTickCount64 returns a 64-bit count, so it does not wrap the way a 32-bit tick count does.
uint64_t Win32Clock::milliseconds() { return GetTickCount64(); }

}  // namespace korv
