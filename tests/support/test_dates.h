// Dates as the tests write them: a TDateTime from its parts (a date that
// does not exist fails the test), and a TDateTime in whole milliseconds, so
// that two of them compare exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core/datetime.h"

namespace korv {

inline TDateTime DT(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    TDateTime out = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, ms, out));
    return out;
}

inline int64_t Ms(TDateTime v) {
    int64_t ms = -1;
    DateTimeToMs(v, ms);
    return ms;
}

}  // namespace korv
