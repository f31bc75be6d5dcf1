/*
 * Converts between UTC FileTime stamps and local SystemTime values by way of SYSTEMTIME, using the
 * zone rules GetTimeZoneInformation returns at the moment of each call. Each method returns false
 * at the first failing step and writes its output parameter only after every step has succeeded.
 */
#include "sys/win32/win32_time_zone.h"

#include <windows.h>

#include "sys/win32/win32_types.h"

namespace korv {

bool Win32TimeZone::utcToLocal(FileTime utc, SystemTime& local) {
    const FILETIME ft = win32::toFILETIME(utc);
    SYSTEMTIME st, lt;
    TIME_ZONE_INFORMATION tzi;
    if (!FileTimeToSystemTime(&ft, &st)) return false;
    if (GetTimeZoneInformation(&tzi) == TIME_ZONE_ID_INVALID) return false;
    if (!SystemTimeToTzSpecificLocalTime(&tzi, &st, &lt)) return false;
    local = win32::fromSYSTEMTIME(lt);
    return true;
}

bool Win32TimeZone::localToUtc(const SystemTime& local, FileTime& utc) {
    const SYSTEMTIME lt = win32::toSYSTEMTIME(local);
    SYSTEMTIME st;
    FILETIME ft;
    TIME_ZONE_INFORMATION tzi;
    if (GetTimeZoneInformation(&tzi) == TIME_ZONE_ID_INVALID) return false;
    if (!TzSpecificLocalTimeToSystemTime(&tzi, &lt, &st)) return false;
    if (!SystemTimeToFileTime(&st, &ft)) return false;
    utc = win32::fromFILETIME(ft);
    return true;
}

}  // namespace korv
