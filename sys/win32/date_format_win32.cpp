/*
 * Formats SystemTime values through the user's locale and falls back to FixedDateFormat when a
 * call yields nothing. Each Ex call returns the character count including the terminating null. So
 * n <= 1 (0 on failure, 1 for empty output) means no usable text, and otherwise n - 1 characters
 * are kept.
 */
#include "sys/win32/date_format_win32.h"

#include <windows.h>

#include "sys/win32/win32_types.h"

namespace korv {

std::wstring Win32DateFormat::shortDate(const SystemTime& t) {
    const SYSTEMTIME st = win32::toSYSTEMTIME(t);
    wchar_t buf[128];
    const int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, 128,
                                  nullptr);
    if (n <= 1) return FixedDateFormat().shortDate(t);
    return std::wstring(buf, static_cast<size_t>(n - 1));
}

std::wstring Win32DateFormat::shortTime(const SystemTime& t) {
    const SYSTEMTIME st = win32::toSYSTEMTIME(t);
    wchar_t format[80];
    wchar_t buf[128];
    int n = 0;
    // The locale's short-time pattern is read first and passed explicitly. If it cannot be read,
    // or formatting with it fails, the default time format with TIME_NOSECONDS is tried next.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SSHORTTIME, format, 80) > 1)
        n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, format, buf, 128);
    if (n <= 1)
        n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, buf, 128);
    if (n <= 1) return FixedDateFormat().shortTime(t);
    return std::wstring(buf, static_cast<size_t>(n - 1));
}

std::wstring Win32DateFormat::longTime(const SystemTime& t) {
    const SYSTEMTIME st = win32::toSYSTEMTIME(t);
    wchar_t buf[128];
    const int n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, buf, 128);
    if (n <= 1) return FixedDateFormat().longTime(t);
    return std::wstring(buf, static_cast<size_t>(n - 1));
}

}  // namespace korv
