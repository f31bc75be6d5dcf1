// The locale's short date and short time, as the log fields and reports show
// a stamp. Windows gives the user's locale; the native build a fixed format.
#pragma once

#include <string>

#include "sys/types.h"

namespace korv {

class DateFormat {
public:
    virtual ~DateFormat() = default;
    // The short date of the calendar fields (GetDateFormatEx, DATE_SHORTDATE).
    virtual std::wstring shortDate(const SystemTime& local) = 0;
    // The short time, usually without seconds (GetTimeFormatEx with the
    // locale's short time format).
    virtual std::wstring shortTime(const SystemTime& local) = 0;
    // The long time, with seconds (GetTimeFormatEx with the locale's default
    // time format): the start and end lines of the processing log.
    virtual std::wstring longTime(const SystemTime& local) = 0;
};

// A fixed, locale-free format: date "dd.mm.yyyy" (day and month with two
// digits, year with four), short time "hh:nn" and long time "hh:nn:ss"
// (24-hour clock). Used by
// the native build and wherever the locale cannot format a date (years before
// 1601 on Windows).
class FixedDateFormat final : public DateFormat {
public:
    std::wstring shortDate(const SystemTime& local) override;
    std::wstring shortTime(const SystemTime& local) override;
    std::wstring longTime(const SystemTime& local) override;
};

}  // namespace korv
