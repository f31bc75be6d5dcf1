#include <gtest/gtest.h>

#include "sys/win32/long_path.h"
#include "sys/win32/wide.h"

namespace korv::test {
namespace {

TEST(ExtendedPath, LongPathsGetTheVerbatimPrefixAndAreNormalizedFirst) {
    const std::wstring seg(60, L'x');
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
    EXPECT_EQ(toUtf8(text), utf8);
    EXPECT_EQ(fromUtf8(utf8), text);
    EXPECT_EQ(fromUtf8("a\xff" "b"), L"a\xfffd" L"b");
    EXPECT_EQ(toUtf8(L""), "");
}

}  // namespace
}  // namespace korv::test
