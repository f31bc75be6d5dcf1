/*
 * Tests WildcardMask matching and compilation. A table of mask and text pairs runs through
 * Matches, and a long all-'a' text checks that many stars stay fast. Malformed masks are checked
 * through TryCompile, which reports the mask and a position, and through MatchesMask, which throws
 * InvalidMaskError.
 */
#include "engine/wildcard_mask.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

// One table row: the mask, the text, and what Matches must return.
struct MatchCase {
    const wchar_t* mask;
    const wchar_t* text;
    bool matches;
};

TEST(WildcardMask, MatchesByTheMaskRules) {
    const MatchCase cases[] = {
        // Whole text, case of ASCII letters ignored.
        {L"*.tmp", L"a.tmp", true},
        {L"*.tmp", L"A.TMP", true},
        {L"*.tmp", L"a.tmp.txt", false},
        {L"a.tmp", L"xa.tmp", false},
        {L"", L"", true},
        {L"", L"a", false},
        // "*" runs over path delimiters; "?" takes exactly one character.
        {L"C:\\Photos*", L"C:\\Photos\\2015\\x", true},
        {L"C:\\Photos", L"C:\\Photos\\2015", false},
        {L"*\\Temp", L"D:\\Work\\TEMP", true},
        {L"*\\Temp", L"C:\\Temp2", false},
        {L"a?c", L"abc", true},
        {L"a?c", L"ac", false},
        {L"a?c", L"abbc", false},
        {L"*a*b*c*", L"xxaxxbxxcxx", true},
        {L"*a*b*c", L"abcab", false},
        {L"**", L"", true},
        // Sets, ranges, negation; letters in sets ignore case too.
        {L"[abc].txt", L"B.txt", true},
        {L"[a-f]1", L"E1", true},
        {L"[a-f]1", L"g1", false},
        {L"[!a-f]1", L"g1", true},
        {L"[!a-f]1", L"c1", false},
        {L"[a-]", L"-", true},
        {L"[f-a]", L"c", false},
        {L"[]x", L"x", false},
        {L"[!]", L"q", true},
        {L"[*?]", L"?", true},
        {L"[*?]", L"x", false},
        // Only ASCII letters fold; other characters match only themselves.
        {L"\u00e9t\u00e9.txt", L"\u00e9t\u00e9.TXT", true},
        {L"\u00e9t\u00e9.txt", L"\u00c9t\u00e9.txt", false},
        {L"[\u00e9]", L"\u00e9", true},
        {L"[\u00e9]", L"\u00c9", false},
        // Characters from 256 up are never set members.
        {L"[\u0436]", L"\u0436", false},
        {L"[!\u0436]", L"\u0436", true},
        {L"\u0436*", L"\u0436x", true},
    };
    for (const auto& c : cases) {
        // A fresh mask is built for each row, and the message prints both strings so a failing row
        // can be found.
        EXPECT_EQ(WildcardMask(c.mask).Matches(c.text), c.matches)
            << "mask \"" << testing::PrintToString(std::wstring(c.mask)) << "\" on "
            << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(WildcardMask, BacktrackingStaysFastOnAdversarialInput) {
    std::wstring mask;
    // Thirty "*a" groups then "b". The text has no 'b', so the result is false, and the matcher
    // must reach it without trying every split of the 20000 characters among the stars.
    for (int i = 0; i < 30; ++i) mask += L"*a";
    mask += L"b";
    const std::wstring text(20000, L'a');
    EXPECT_FALSE(WildcardMask(mask).Matches(text));
}

TEST(WildcardMask, MalformedMasksNameTheMaskAndPosition) {
    struct ErrorCase {
        std::wstring mask;
        size_t position;
    };
    // Positions are 1-based: in "*.[tx" the unclosed '[' is at index 2 and is reported as 3. In
    // the last row the star inside the set is not counted, so the 31st counted star is at index 34
    // and is reported as 35.
    const ErrorCase cases[] = {
        {L"[abc", 1},
        {L"*.[tx", 3},
        {L"a[!", 2},
        {std::wstring(31, L'*'), 31},
        {L"[*]" + std::wstring(30, L'*') + L"x*", 35},
    };
    for (const auto& c : cases) {
        WildcardMask mask;
        MaskError error;
        EXPECT_FALSE(WildcardMask::TryCompile(c.mask, mask, error))
            << testing::PrintToString(c.mask);
        EXPECT_EQ(error.mask, c.mask);
        EXPECT_EQ(error.position, c.position) << testing::PrintToString(c.mask);
    }

    try {
        MatchesMask(L"x.txt", L"*.[tx");
        FAIL() << "no error for an unclosed set";
    } catch (const InvalidMaskError& e) {
        // rfind from 0 matches only at the start, so this checks the message's prefix.
        EXPECT_EQ(e.error().Message().rfind(L"Invalid mask \"*.[tx\" at position 3", 0), 0u);
    }
}

TEST(WildcardMask, ThirtyStarsAreAllowed) {
    WildcardMask mask;
    MaskError error;
    // Thirty stars compile, while the 31-star row above is rejected.
    EXPECT_TRUE(WildcardMask::TryCompile(std::wstring(30, L'*') + L"x", mask, error));
    EXPECT_TRUE(mask.Matches(L"abcx"));
}

}  // namespace
}  // namespace korv
