/*
 * Checks how a stored position text becomes four numbers and back, and how PlaceWindow turns that
 * text into a window rectangle on a 1920 by 1080 desktop.
 */
#include <gtest/gtest.h>

#include "core/window_position.h"

namespace korv {
namespace {

// Per the table, a piece that is not a plain decimal within int range reads as 0. A single
// negative number zeroes all four.
TEST(WindowPosition, TextToFourNumbers) {
    const struct {
        const wchar_t* text;
        WindowPos expected;
    } cases[] = {
        {L"100,200,700,400", {100, 200, 700, 400}},
        {L"100,200", {100, 200, 0, 0}},
        {L"", {0, 0, 0, 0}},
        {L"0,0,0,0", {0, 0, 0, 0}},
        {L"two words", {0, 0, 0, 0}},
        {L"-50,-20,0,0", {0, 0, 0, 0}},
        {L"word,300", {0, 300, 0, 0}},
        {L"1, 2 3,,5", {1, 2, 3, 0}},  // blanks separate; an empty piece is 0
        {L"1,2,3,4,5,6", {1, 2, 3, 4}},
        {L"12x,+7,2147483647,2147483648", {0, 7, 2147483647, 0}},
        {L"0x10,1e3,007,-0", {0, 0, 7, 0}},
    };
    for (const auto& c : cases) {
        const std::wstring t = c.text;
        EXPECT_EQ(StringToPos(c.text), c.expected) << std::string(t.begin(), t.end());
    }
    EXPECT_EQ(PosToString(120, 340, 0, 0), L"120,340,0,0");
    EXPECT_EQ(PosToString(-1, 2147483647, -2147483647 - 1, 5), L"-1,2147483647,-2147483648,5");
    EXPECT_EQ(StringToPos(PosToString(10, 20, 30, 40)), (WindowPos{10, 20, 30, 40}));
}

TEST(WindowPosition, PlacingAWindow) {
    // The stored text gives top first, then left, so "100,200" places the window at left 200, top
    // 100. A left or top past the desktop is pulled back so the window ends at the edge, while a
    // value equal to the edge stays.
    const WindowRect designed{50, 60, 500, 300};  // left, top, width, height
    const struct {
        const char* name;
        const wchar_t* text;
        bool applySize;
        WindowRect expected;
    } cases[] = {
        {"report window takes all four", L"100,200,700,400", true, {200, 100, 700, 400}},
        {"dialog ignores a stored size", L"100,200,700,400", false, {200, 100, 500, 300}},
        {"dialog", L"100,200", false, {200, 100, 500, 300}},
        {"nothing stored", L"0,0,0,0", true, designed},
        {"negative", L"-50,-20,0,0", true, designed},
        {"left beyond the desktop", L"100,5000,0,0", false, {1920 - 500, 100, 500, 300}},
        {"top beyond the desktop", L"3000,10,0,0", false, {10, 1080 - 300, 500, 300}},
        {"at the edge stays", L"1080,1920", false, {1920, 1080, 500, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceWindow(c.text, designed, 1920, 1080, c.applySize), c.expected) << c.name;
}

}  // namespace
}  // namespace korv
