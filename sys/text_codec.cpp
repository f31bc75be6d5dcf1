/*
 * Converts between bytes and wstring. The decoders turn UTF-8, UTF-16LE and Windows-1252 into
 * wchar_t text, writing surrogate pairs through appendCodePoint where wchar_t is 16 bits. The
 * encoders walk code points with forEachCodePoint. DecodeText picks a decoder from the byte-order
 * mark and strips the mark. FoldCase and SameTextIgnoringCase give a locale-free comparison, one
 * unit at a time.
 */
#include "sys/text_codec.h"

namespace korv {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// E.g. on a 16-bit wchar_t, U+10437 leaves 0x437 after the subtraction, giving 0xD800 + 1 = 0xD801
// and 0xDC00 + 0x37 = 0xDC37; on a 32-bit wchar_t every code point is one unit.
void appendCodePoint(std::wstring& out, char32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
            return;
        }
    }
    out.push_back(static_cast<wchar_t>(cp));
}

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// 0x80..0x9F of Windows-1252; the five unassigned bytes map to the control
// character of the same value, as MultiByteToWideChar does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The code points of a wstring, whatever the width of wchar_t.
template <typename Fn>
void forEachCodePoint(const std::wstring& text, Fn fn) {
    // A high surrogate followed by a low one yields one combined code point and consumes both
    // units; any other surrogate unit is passed on as its own value.
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t u = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            u &= 0xFFFF;
            if (isHighSurrogate(u) && i + 1 < text.size()) {
                const char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
                if (isLowSurrogate(low)) {
                    fn(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    ++i;
                    continue;
                }
            }
        }
        fn(u);
    }
}

}  // namespace

// Only these two marks are recognized; anything else, including a buffer too short for a mark, is
// Ansi with bomLength 0.
TextEncoding DetectTextEncoding(const uint8_t* data, size_t size, size_t& bomLength) {
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        bomLength = 2;
        return TextEncoding::Utf16Le;
    }
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        bomLength = 3;
        return TextEncoding::Utf8;
    }
    bomLength = 0;
    return TextEncoding::Ansi;
}

std::wstring DecodeUtf8(const uint8_t* data, size_t size) {
    std::wstring out;
    out.reserve(size);
    size_t i = 0;
    while (i < size) {
        const uint8_t b = data[i];
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t min;
        // (b & 0xF8) == 0xF0 also takes F5..F7, whose values pass U+10FFFF and fail the range
        // check below; continuation bytes 80..BF and F8..FF get U+FFFD at once.
        if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            appendCodePoint(out, kReplacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        // A missing byte or a non-continuation byte ends the sequence early.
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= size || (data[j] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (data[j] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Only the lead byte is consumed, so the following bytes are decoded afresh: E2 82 41
            // gives U+FFFD, U+FFFD, 'A', and the overlong C0 80 gives two U+FFFD.
            appendCodePoint(out, kReplacement);
            ++i;
            continue;
        }
        appendCodePoint(out, cp);
        i = j;
    }
    return out;
}

std::wstring DecodeUtf16Le(const uint8_t* data, size_t size) {
    std::wstring out;
    out.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char32_t u = static_cast<char32_t>(data[i] | data[i + 1] << 8);
        if constexpr (sizeof(wchar_t) == 2) {
            // Windows keeps UTF-16 as it is, unpaired surrogates included.
            out.push_back(static_cast<wchar_t>(u));
        } else {
            // Only a high surrogate followed by a low one in the next two bytes is combined, e.g.
            // 01 D8 37 DC gives U+10437; a lone half becomes U+FFFD.
            if (isHighSurrogate(u) && i + 3 < size) {
                const char32_t low = static_cast<char32_t>(data[i + 2] | data[i + 3] << 8);
                if (isLowSurrogate(low)) {
                    appendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            appendCodePoint(out, isHighSurrogate(u) || isLowSurrogate(u) ? kReplacement : u);
        }
    }
    return out;
}

std::wstring DecodeWindows1252(const uint8_t* data, size_t size) {
    std::wstring out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        // Bytes 0x80..0x9F are looked up in the table; every other byte is the same code point,
        // e.g. 0xE9 gives U+00E9.
        out.push_back(static_cast<wchar_t>(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b));
    }
    return out;
}

std::wstring DecodeText(const std::vector<uint8_t>& bytes, AnsiDecoder ansi) {
    size_t bom = 0;
    const TextEncoding encoding = DetectTextEncoding(bytes.data(), bytes.size(), bom);
    const uint8_t* body = bytes.data() + bom;
    // This cannot underflow, because bom is nonzero only when the buffer holds the whole mark.
    const size_t size = bytes.size() - bom;
    switch (encoding) {
        case TextEncoding::Utf16Le: return DecodeUtf16Le(body, size);
        case TextEncoding::Utf8: return DecodeUtf8(body, size);
        case TextEncoding::Ansi: break;
    }
    // A null decoder falls back to Windows-1252.
    return (ansi ? ansi : DecodeWindows1252)(body, size);
}

std::wstring DecodeUtf8(std::string_view text) {
    return DecodeUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::vector<uint8_t> EncodeUtf8(const std::wstring& text) {
    std::vector<uint8_t> out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t cp) {
        // Values above U+10FFFF can only come from a 32-bit wchar_t and are written as U+FFFD.
        if (cp > 0x10FFFF) cp = kReplacement;
        if (cp < 0x80) {
            out.push_back(static_cast<uint8_t>(cp));
        } else if (cp < 0x800) {
            // E.g. U+00E9: 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | 0x29 = 0xA9.
            out.push_back(static_cast<uint8_t>(0xC0 | cp >> 6));
            out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<uint8_t>(0xE0 | cp >> 12));
            out.push_back(static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<uint8_t>(0xF0 | cp >> 18));
            out.push_back(static_cast<uint8_t>(0x80 | (cp >> 12 & 0x3F)));
            out.push_back(static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        }
    });
    return out;
}

std::vector<uint8_t> EncodeUtf16Le(const std::wstring& text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2);
    auto unit = [&](char32_t u) {
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
    };
    forEachCodePoint(text, [&](char32_t cp) {
        if (cp > 0x10FFFF) cp = kReplacement;
        // E.g. U+10437 is written as D801 DC37, each unit low byte first.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    });
    return out;
}

// The range 0xE0..0xFE less 0xF7 holds the Latin-1 lower-case letters; subtracting 0x20 gives
// their upper case, e.g. 0xE9 becomes 0xC9. 0xDF and 0xFF stay as they are.
wchar_t FoldCase(wchar_t c) {
    if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<wchar_t>(c - 0x20);
    return c;
}

std::wstring FoldCase(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = FoldCase(c);
    return out;
}

bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b) {
    // Folding maps one unit to one unit, so strings of different lengths can never match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

}  // namespace korv
