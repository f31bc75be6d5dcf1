/*
 * Reads and writes the stored window position text and places a window from it. StringToPos splits
 * the text into pieces and reads the first four as 32-bit integers, any failure or negative value
 * becoming 0; PlaceWindow lets each nonzero stored value replace the window's own before pulling a
 * window that starts past the desktop back onto it.
 */
#include "core/window_position.h"

#include <cstdio>
#include <limits>
#include <vector>

namespace korv {

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Commas and blanks separate pieces; blanks around a comma belong to it, so
// "1, 2" is two pieces and "1,,2" three (the middle one empty).
std::vector<std::wstring> splitPieces(const std::wstring& text) {
    std::vector<std::wstring> pieces;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    // Blank or empty text gives no pieces, so every field reads 0.
    if (i == n) return pieces;
    for (;;) {
        std::wstring piece;
        while (i < n && text[i] != L',' && !isBlank(text[i])) piece.push_back(text[i++]);
        pieces.push_back(piece);
        while (i < n && isBlank(text[i])) ++i;
        if (i == n) break;
        if (text[i] == L',') {
            ++i;
            while (i < n && isBlank(text[i])) ++i;
            // A trailing comma still closes a piece: "1," gives "1" and an empty piece.
            if (i == n) {
                pieces.emplace_back();
                break;
            }
        }
    }
    return pieces;
}

// A 32-bit decimal integer with an optional sign, or 0.
int32_t toInt(const std::wstring& piece) {
    size_t i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == L'+' || piece[i] == L'-')) negative = piece[i++] == L'-';
    // A bare sign reads 0.
    if (i == piece.size()) return 0;
    int64_t value = 0;
    for (; i < piece.size(); ++i) {
        if (piece[i] < L'0' || piece[i] > L'9') return 0;
        value = value * 10 + (piece[i] - L'0');
        // Allows one past the int32 maximum so that -2147483648 parses; stopping here also keeps
        // the 64-bit value from overflowing on a long digit string.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return 0;
    }
    if (negative) value = -value;
    // Rejects +2147483648, the one value the check above let through.
    if (value > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(value);
}

int32_t clampToInt32(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

}  // namespace

std::wstring PosToString(int32_t top, int32_t left, int32_t width, int32_t height) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", static_cast<int>(top),
                  static_cast<int>(left), static_cast<int>(width), static_cast<int>(height));
    // The text holds only digits, signs and commas, so widening each byte is enough; four
    // 11-character numbers and three commas fit in 64 bytes.
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

WindowPos StringToPos(const std::wstring& text) {
    const std::vector<std::wstring> pieces = splitPieces(text);
    int32_t values[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4 && i < pieces.size(); ++i) {
        const int32_t v = toInt(pieces[i]);
        values[i] = v < 0 ? 0 : v;
    }
    return {values[0], values[1], values[2], values[3]};
}

WindowRect PlaceWindow(const std::wstring& positionText, WindowRect window, int32_t desktopWidth,
                       int32_t desktopHeight, bool applySize) {
    const WindowPos pos = StringToPos(positionText);
    if (pos.top != 0) window.top = pos.top;
    if (pos.left != 0) window.left = pos.left;
    if (applySize) {
        if (pos.width != 0) window.width = pos.width;
        if (pos.height != 0) window.height = pos.height;
    }
    if (window.left > desktopWidth)
        window.left = clampToInt32(int64_t{desktopWidth} - window.width);
    if (window.top > desktopHeight)
        window.top = clampToInt32(int64_t{desktopHeight} - window.height);
    return window;
}

}  // namespace korv
