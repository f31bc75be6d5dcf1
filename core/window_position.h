// The window position text kept in the global settings: "top,left,width,height"
// as four decimal integers, 0 meaning "not stored" for that place.
#pragma once

#include <cstdint>
#include <string>

namespace korv {

struct WindowPos {
    int32_t top = 0, left = 0, width = 0, height = 0;
    bool operator==(const WindowPos&) const = default;
};

// Formats with "%d,%d,%d,%d".
std::wstring PosToString(int32_t top, int32_t left, int32_t width, int32_t height);

// Pieces are separated by commas and blanks; the first four are read in
// order. A piece that is no 32-bit decimal integer, a missing piece and a
// negative number all give 0; pieces past the fourth are ignored.
WindowPos StringToPos(const std::wstring& text);

// A window's place in screen pixels.
struct WindowRect {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const WindowRect&) const = default;
};

// Where a window goes when it is shown: the stored top and left replace the
// current ones where they are not 0, and width and height too when
// `applySize` (only the resizable report window stores its size). A window
// whose left (top) lies beyond the width (height) of the whole desktop is
// pulled back so that its right (bottom) edge meets the desktop's.
WindowRect PlaceWindow(const std::wstring& positionText, WindowRect window, int32_t desktopWidth,
                       int32_t desktopHeight, bool applySize);

}  // namespace korv
