/*
 * Provides two locale-free text helpers for the properties pages. ParseOffsetText reads an offset
 * field by hand, digit by digit with a running range check, and yields no value for anything it
 * cannot accept. SizeHintText builds the size hint from the byte count and the scaled units,
 * formatting the decimals itself.
 */
#include "ui/pages/page_texts.h"

#include <cmath>

#include "lang/messages.h"

namespace korv::ui {

std::optional<int32_t> ParseOffsetText(std::wstring_view text) {
    // Checked before anything else, so an "x" anywhere fails the text even after valid digits.
    for (wchar_t c : text)
        if (c == L'x' || c == L'X') return std::nullopt;
    size_t i = 0;
    while (i < text.size() && text[i] == L' ') ++i;  // leading blanks, as the platform reads them
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    const bool hex = i < text.size() && text[i] == L'$';
    if (hex) ++i;
    if (i == text.size()) return std::nullopt;
    // The negative decimal limit is one larger so that "-2147483648" fits; hexadecimal allows the
    // full 32 bits.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<unsigned>(c - L'0');
        else if (hex && c >= L'a' && c <= L'f')
            digit = static_cast<unsigned>(c - L'a' + 10);
        else if (hex && c >= L'A' && c <= L'F')
            digit = static_cast<unsigned>(c - L'A' + 10);
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        // Checked after every digit, so value never exceeds limit times 16 plus 15 and the 64-bit
        // sum cannot wrap.
        if (value > limit) return std::nullopt;
    }
    // Hexadecimal texts name the 32 bits themselves ($FFFFFFFF is -1).
    const uint32_t bits = static_cast<uint32_t>(value);
    const int32_t magnitude = static_cast<int32_t>(bits);
    if (!negative) return magnitude;
    // The negation is done in unsigned arithmetic: "-5" gives 4294967291, read as -5, and
    // "-2147483648" gives 0x80000000, read as INT32_MIN.
    return static_cast<int32_t>(0u - bits);
}

namespace {
// Two decimals with a point, rounded half away from zero.
std::wstring twoDecimals(double v) {
    // 1536 bytes give 1.5 KB, which is 150 hundredths, printed as "1.50".
    const auto hundredths = static_cast<unsigned long long>(std::llround(v * 100.0));
    std::wstring fraction = std::to_wstring(hundredths % 100);
    if (fraction.size() < 2) fraction.insert(0, 1, L'0');
    return std::to_wstring(hundredths / 100) + L"." + fraction;
}
}  // namespace

std::wstring SizeHintText(uint64_t bytes, const TMessages& messages) {
    std::wstring text = std::to_wstring(bytes) + L" " + messages.MSG_GLByteSizeHint;
    const double kb = static_cast<double>(bytes) / 1024.0;
    const double mb = kb / 1024.0;
    const double gb = mb / 1024.0;
    const std::pair<double, const std::wstring*> units[] = {{kb, &messages.MSG_GLKbyteSizeHint},
                                                            {mb, &messages.MSG_GLMbyteSizeHint},
                                                            {gb, &messages.MSG_GLGbyteSizeHint}};
    for (const auto& [value, unit] : units)
        if (value >= 0.1) text += L" / " + twoDecimals(value) + L" " + *unit;
    return text;
}

}  // namespace korv::ui
