/*
 * Checks two helpers. win32::extendedPath leaves short paths as they are; for long ones it
 * normalizes slashes and dot segments before adding the verbatim prefix, uses the UNC form for
 * shares, and leaves already-prefixed paths unchanged. The UTF-8 codec round-trips text in the
 * basic plane and beyond it, and puts U+FFFD in place of a broken byte.
 */
#include <gtest/gtest.h>

#include "sys/win32/long_path.h"
#include "sys/text_codec.h"

namespace korv::test {
namespace {

TEST(ExtendedPath, LongPathsGetTheVerbatimPrefixAndAreNormalizedFirst) {
    const std::wstring seg(60, L'x');
    // The tail is 4×60 characters plus 3 separators plus 6 for "\\f.txt", 249 in all. Every long
    // case is therefore at least 252 characters after normalization.
    const std::wstring longTail = seg + L"\\" + seg + L"\\" + seg + L"\\" + seg + L"\\f.txt";
    struct Case {
        std::wstring in, out;
    } cases[] = {
        {L"C:\\short\\f.txt", L"C:\\short\\f.txt"},
        {L"C:\\" + longTail, L"\\\\?\\C:\\" + longTail},
        {L"C:\\a\\..\\" + longTail, L"\\\\?\\C:\\" + longTail},
        {L"C:/" + seg + L"/" + longTail, L"\\\\?\\C:\\" + seg + L"\\" + longTail},
        {L"\\\\server\\share\\" + longTail, L"\\\\?\\UNC\\server\\share\\" + longTail},
        {L"\\\\?\\C:\\" + longTail, L"\\\\?\\C:\\" + longTail},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::extendedPath(c.in), c.out);
}

TEST(Utf8, RoundTripsEveryPlaneAndReplacesBrokenInput) {
    const std::wstring text = L"A \x00e9 \x20ac \xd83d\xdcf7";  // é € and a camera (surrogate pair)
    const std::string utf8 = "A \xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7";
    EXPECT_EQ(EncodeUtf8(text), std::vector<uint8_t>(utf8.begin(), utf8.end()));
    EXPECT_EQ(DecodeUtf8(utf8), text);
    // The literal is split because "\xffb" would be read as one hex escape swallowing the 'b'; the
    // same holds for the expected wide string.
    EXPECT_EQ(DecodeUtf8(std::string_view("a\xff"
                                          "b")),
              L"a\xfffd"
              L"b");
    EXPECT_TRUE(EncodeUtf8(L"").empty());
}

}  // namespace
}  // namespace korv::test
