#include "tests/support/test_time_zone.h"

namespace korv::test {

namespace {

constexpr uint64_t kTicksPerHour = 36'000'000'000ull;

// 01:00 UTC on the last Sunday of `month` of `year`.
FileTime lastSundayOneAm(int year, int month) {
    SystemTime st;
    st.year = year;
    st.month = month;
    st.day = 31;  // March and October both have 31 days
    FileTime ft;
    systemTimeToFileTime(st, ft);
    SystemTime check;
    fileTimeToSystemTime(ft, check);
    ft.ticks -= static_cast<uint64_t>(check.dayOfWeek) * 24 * kTicksPerHour;
    ft.ticks += kTicksPerHour;
    return ft;
}

}  // namespace

bool CentralEuropeTimeZone::isSummerTime(FileTime utc) {
    SystemTime st;
    if (!fileTimeToSystemTime(utc, st)) return false;
    return utc >= lastSundayOneAm(st.year, 3) && utc < lastSundayOneAm(st.year, 10);
}

bool CentralEuropeTimeZone::utcToLocal(FileTime utc, SystemTime& local) {
    SystemTime probe;
    if (!fileTimeToSystemTime(utc, probe)) return false;
    FileTime shifted{utc.ticks + (isSummerTime(utc) ? 2 : 1) * kTicksPerHour};
    return fileTimeToSystemTime(shifted, local);
}

bool CentralEuropeTimeZone::localToUtc(const SystemTime& local, FileTime& utc) {
    FileTime asUtc;
    if (!systemTimeToFileTime(local, asUtc)) return false;
    if (asUtc.ticks < 2 * kTicksPerHour) return false;
    const FileTime summer{asUtc.ticks - 2 * kTicksPerHour};
    const FileTime winter{asUtc.ticks - kTicksPerHour};
    if (isSummerTime(summer))
        utc = summer;  // also the first reading of the doubled autumn hour
    else
        utc = winter;  // winter time, or the skipped spring hour read as winter time
    return true;
}

}  // namespace korv::test
