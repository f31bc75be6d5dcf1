/*
 * Converts between a TDateTime and the EXIF date text with its three-digit sub-second companion.
 * Formatting fills a fixed template digit by digit. Parsing checks fixed character positions and
 * builds the date, then refines it with milliseconds from the sub-second tag when that tag reads
 * as digits.
 */
#include "engine/photo/date_text.h"

namespace korv {

namespace {

// Callers keep at + n within s; any non-digit fails the whole field.
bool digits(const std::string& s, size_t at, size_t n, int& out) {
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

void PutDigits(std::string& s, size_t at, size_t width, int value) {
    // Digits are written right to left, and those beyond the width are dropped: 5 with width 3
    // gives "005", and 12345 with width 4 gives "2345".
    for (size_t i = width; i-- > 0;) {
        s[at + i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

bool FormatExifDateText(TDateTime value, std::string& out) {
    if (value == 0) {
        out.assign(19, ' ');
        return true;
    }
    SystemTime st;
    if (!DecodeDateTime(value, st)) return false;
    out = "0000:00:00 00:00:00";
    PutDigits(out, 0, 4, st.year);
    PutDigits(out, 5, 2, st.month);
    PutDigits(out, 8, 2, st.day);
    PutDigits(out, 11, 2, st.hour);
    PutDigits(out, 14, 2, st.minute);
    PutDigits(out, 17, 2, st.second);
    return true;
}

std::string FormatSubSecText(TDateTime value) {
    SystemTime st;
    // An undecodable value gives "000".
    if (!DecodeDateTime(value, st)) st.milliseconds = 0;
    std::string out = "000";
    PutDigits(out, 0, 3, st.milliseconds);
    return out;
}

bool ParseExifDate(const TExifTag* date, const TExifTag* subSec, TDateTime& out) {
    if (!date || !date->wellFormed || date->type != tiff::kAscii || date->count == 0 ||
        date->data.size() < 19)
        return false;
    // Nineteen characters, then nothing but terminators or padding: some
    // writers store count 21 or more, padded with NULs or blanks.
    for (size_t i = 19; i < date->data.size(); ++i)
        if (date->data[i] > 0x20) return false;
    const std::string text(date->data.begin(), date->data.begin() + 19);
    // Only the two date colons are checked; the other separator positions are not.
    if (text[4] != ':' || text[7] != ':') return false;
    int y, mo, d, h, mi, s;
    if (!digits(text, 0, 4, y) || !digits(text, 5, 2, mo) || !digits(text, 8, 2, d) ||
        !digits(text, 11, 2, h) || !digits(text, 14, 2, mi) || !digits(text, 17, 2, s))
        return false;
    TDateTime v;
    if (!TryEncodeDateTime(y, mo, d, h, mi, s, 0, v)) return false;
    if (subSec && subSec->wellFormed && subSec->type == tiff::kAscii && !subSec->data.empty()) {
        // All `count` bytes, up to a NUL, without trailing blanks: a count of
        // 3 without a terminator holds three digits.
        std::string ms(subSec->data.begin(), subSec->data.end());
        ms = ms.substr(0, ms.find('\0'));
        while (!ms.empty() && ms.back() == ' ') ms.pop_back();
        if (!ms.empty()) {
            // Resizing pads or truncates to three digits: "5" reads as 500 ms and "12345" as 123
            // ms. Non-digit text leaves the date without milliseconds, while a failed encode
            // rejects the whole date.
            ms.resize(3, '0');
            int msValue;
            if (digits(ms, 0, 3, msValue) && !TryEncodeDateTime(y, mo, d, h, mi, s, msValue, v))
                return false;
        }
    }
    out = v;
    return true;
}

}  // namespace korv
