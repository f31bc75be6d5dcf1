/*
 * Tests for the text codec. The byte order mark picks UTF-16LE, UTF-8 or Windows-1252 decoding.
 * Malformed UTF-8 gives U+FFFD characters. Both Unicode forms round-trip, including astral
 * characters. Case folding is a fixed, locale-free mapping for names.
 */
#include <gtest/gtest.h>

#include <string>

#include "sys/text_codec.h"

namespace korv {
namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Without a mark, bytes are always read as Windows-1252, even when they form valid UTF-8: C3 A4
// gives two characters. Byte 0x81, which Windows-1252 leaves unassigned, maps to U+0081.
TEST(TextCodec, ByteOrderMarkDecidesTheEncoding) {
    const struct {
        const char* name;
        std::string raw;
        std::wstring expected;
    } cases[] = {
        {"utf-16le",
         std::string("\xFF\xFE"
                     "A\0\xE4\0\xAC\x20",
                     8),
         L"A\x00E4\x20AC"},
        {"utf-8",
         "\xEF\xBB\xBF"
         "A\xC3\xA4\xE2\x82\xAC",
         L"A\x00E4\x20AC"},
        {"empty", "", L""},
        {"ansi", "A\xE4\x80", L"A\x00E4\x20AC"},
        {"ansi, unassigned byte", "\x81", L"\x0081"},
        {"utf-8 without a mark", "\xC3\xA4", L"\x00C3\x00A4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeText(bytes(c.raw)), c.expected) << c.name;
    }
}

TEST(TextCodec, MalformedInputBecomesReplacementCharacters) {
    const struct {
        const char* name;
        std::string raw;
        std::wstring expected;
    } cases[] = {
        {"truncated sequence", "a\xE2\x82", L"a\xFFFD\xFFFD"},
        {"overlong slash", "\xC0\xAF", L"\xFFFD\xFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"stray continuation", "\x80z", L"\xFFFDz"},
    };
    for (const auto& c : cases) {
        const auto b = bytes(c.raw);
        EXPECT_EQ(DecodeUtf8(b.data(), b.size()), c.expected) << c.name;
    }
    // An odd-length UTF-16LE input drops its final lone byte: "A\0B" decodes to "A".
    const auto odd = bytes(std::string("A\0B", 3));
    EXPECT_EQ(DecodeUtf16Le(odd.data(), odd.size()), L"A");
}

TEST(TextCodec, RoundTripsThroughBothUnicodeForms) {
    const std::wstring astral = sizeof(wchar_t) == 2
                                    ? std::wstring(L"\xD83D\xDE00")
                                    : std::wstring(1, static_cast<wchar_t>(0x1F600));
    const std::wstring text = L"x\x00E9\x4E2D" + astral + L"z";
    const auto u8 = EncodeUtf8(text);
    // UTF-8 takes 1, 2, 3, 4 and 1 bytes for the five characters. UTF-16 needs six units, because
    // the astral character takes two, so 12 bytes.
    EXPECT_EQ(u8.size(), 1u + 2u + 3u + 4u + 1u);
    EXPECT_EQ(DecodeUtf8(u8.data(), u8.size()), text);
    const auto u16 = EncodeUtf16Le(text);
    EXPECT_EQ(u16.size(), 2u * 6u);
    EXPECT_EQ(DecodeUtf16Le(u16.data(), u16.size()), text);
}

TEST(TextCodec, Windows1252HighRange) {
    // The bytes 0x80 to 0x9F map to characters outside Latin-1, while 0xA0 to 0xFF map straight to
    // the same code points.
    const auto b = bytes("\x80\x8A\x9F\xA0\xFF");
    EXPECT_EQ(DecodeWindows1252(b.data(), b.size()), L"\x20AC\x0160\x0178\x00A0\x00FF");
}

TEST(TextCodec, OneCaseFoldForNamesIndependentOfTheLocale) {
    const struct {
        std::wstring a, b;
        bool same;
    } cases[] = {
        {L"MN_ButOK", L"mn_butok", true},
        {L"\u00c9t\u00e9", L"\u00e9T\u00c9", true},  // Latin-1 letters fold too
        {L"\u00d7", L"\u00f7", false},  // multiplication and division signs are no letters
        {L"List1", L"List10", false},
        {L"\u0130", L"i", false},  // no locale rules (Turkish dotted I)
    };
    for (const auto& c : cases) EXPECT_EQ(SameTextIgnoringCase(c.a, c.b), c.same);
    // FoldCase maps to upper case.
    EXPECT_EQ(FoldCase(L"ab\u00e4z"), L"AB\u00c4Z");
}

}  // namespace
}  // namespace korv
