// Conversions between the boundary's value types and their Win32 structs.
#pragma once

#include <windows.h>

#include "sys/types.h"

namespace korv::win32 {

// FILETIME holds the 64-bit tick count as two DWORD halves, low half first. The casts keep the low
// 32 bits, then the high 32 bits.
inline FILETIME toFILETIME(FileTime t) {
    return {static_cast<DWORD>(t.ticks), static_cast<DWORD>(t.ticks >> 32)};
}
// The high half is widened to uint64_t before the shift, so its bits land in the upper word
// instead of being lost.
inline FileTime fromFILETIME(const FILETIME& t) {
    return {static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime};
}

// Zero-initialised so that every field is set. Each value is narrowed to WORD, so anything above
// 65535 wraps.
inline SYSTEMTIME toSYSTEMTIME(const SystemTime& t) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDayOfWeek = static_cast<WORD>(t.dayOfWeek);
    st.wDay = static_cast<WORD>(t.day);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    st.wMilliseconds = static_cast<WORD>(t.milliseconds);
    return st;
}
// Copies each WORD field back one for one, the inverse of toSYSTEMTIME.
inline SystemTime fromSYSTEMTIME(const SYSTEMTIME& st) {
    SystemTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.dayOfWeek = st.wDayOfWeek;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    t.milliseconds = st.wMilliseconds;
    return t;
}

}  // namespace korv::win32
