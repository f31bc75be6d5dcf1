/*
 * Formats the calendar fields with swprintf into fixed buffers, zero-padding each field to its
 * width. A value with more digits than that width is written in full; year 12345, for example,
 * prints five digits.
 */
#include "sys/date_format.h"

#include <cwchar>

namespace korv {

std::wstring FixedDateFormat::shortDate(const SystemTime& t) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%02d.%02d.%04d", t.day, t.month, t.year);
    return buf;
}

std::wstring FixedDateFormat::shortTime(const SystemTime& t) {
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%02d:%02d", t.hour, t.minute);
    return buf;
}

std::wstring FixedDateFormat::longTime(const SystemTime& t) {
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

}  // namespace korv
