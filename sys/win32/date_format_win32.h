// The user's locale formats dates and times (GetDateFormatEx/GetTimeFormatEx
// with LOCALE_NAME_USER_DEFAULT).
#pragma once

#include "sys/date_format.h"

namespace korv {

class Win32DateFormat final : public DateFormat {
public:
    // Falls back to FixedDateFormat where the locale cannot format the value
    // (years before 1601).
    std::wstring shortDate(const SystemTime& local) override;
    // The locale's short time format (LOCALE_SSHORTTIME), or its time format
    // without seconds where that is not available.
    std::wstring shortTime(const SystemTime& local) override;
    std::wstring longTime(const SystemTime& local) override;
};

}  // namespace korv
