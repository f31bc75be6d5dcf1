#include "sys/win32/date_format_win32.h"

#include <windows.h>

namespace korv {

namespace {
SYSTEMTIME toWin32(const SystemTime& t) {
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
}  // namespace

std::wstring Win32DateFormat::shortDate(const SystemTime& t) {
    const SYSTEMTIME st = toWin32(t);
    wchar_t buf[128];
    const int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf,
                                  128, nullptr);
    if (n <= 1) return FixedDateFormat().shortDate(t);
    return std::wstring(buf, static_cast<size_t>(n - 1));
}

std::wstring Win32DateFormat::shortTime(const SystemTime& t) {
    const SYSTEMTIME st = toWin32(t);
    wchar_t format[80];
    wchar_t buf[128];
    int n = 0;
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SSHORTTIME, format, 80) > 1)
        n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, format, buf, 128);
    if (n <= 1)
        n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, buf, 128);
    if (n <= 1) return FixedDateFormat().shortTime(t);
    return std::wstring(buf, static_cast<size_t>(n - 1));
}

}  // namespace korv
