/*
 * Builds the pages' four icons at run time with GDI instead of loading them. drawIcon runs one
 * paint lambda twice: first in colour onto a screen-compatible bitmap, then in black onto a
 * one-bit mask. It then joins the pair with CreateIconIndirect. Pen16 carries which pass it is and
 * maps a 16-unit design grid onto the pixel size, so one drawing serves every DPI. PageIcons makes
 * the icons in its constructor and destroys them in its destructor.
 */
#include "ui/pages/page_icons.h"

#include <algorithm>
#include <functional>

namespace korv::ui {

namespace {

// Draws on a 16-unit grid scaled to `size` pixels.
class Pen16 {
public:
    Pen16(HDC dc, int size, bool mask) : dc_(dc), size_(size), mask_(mask) {}
    // MulDiv rounds to the nearest pixel: at a size of 24, unit 10 becomes 240 / 16 = 15.
    int at(int units) const { return MulDiv(units, size_, 16); }
    // Shapes are drawn twice: in colour, and black into the mask (where
    // black marks the opaque pixels).
    void fill(COLORREF c, COLORREF edge, const std::function<void()>& shape) const {
        HBRUSH brush = CreateSolidBrush(mask_ ? RGB(0, 0, 0) : c);
        // The pen width grows with the icon by one pixel per 16: 1 at size 16, 2 at size 32, and
        // never below 1.
        HPEN pen = CreatePen(PS_SOLID, std::max(1, size_ / 16), mask_ ? RGB(0, 0, 0) : edge);
        HGDIOBJ oldBrush = SelectObject(dc_, brush);
        HGDIOBJ oldPen = SelectObject(dc_, pen);
        shape();
        // The old objects go back into the DC before the new ones are deleted, because GDI objects
        // still selected into a DC are not to be deleted.
        SelectObject(dc_, oldBrush);
        SelectObject(dc_, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    }
    void rect(int l, int t, int r, int b) const { Rectangle(dc_, at(l), at(t), at(r), at(b)); }
    void ellipse(int l, int t, int r, int b) const { Ellipse(dc_, at(l), at(t), at(r), at(b)); }
    void polygon(std::initializer_list<POINT> units) const {
        POINT points[16];
        int n = 0;
        for (POINT p : units) points[n++] = POINT{at(p.x), at(p.y)};
        Polygon(dc_, points, n);
    }
    void line(int x1, int y1, int x2, int y2) const {
        MoveToEx(dc_, at(x1), at(y1), nullptr);
        LineTo(dc_, at(x2), at(y2));
    }
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    int size_;
    bool mask_;
};

HICON drawIcon(int size, const std::function<void(const Pen16&)>& paint) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP color = CreateCompatibleBitmap(screen, size, size);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    RECT all{0, 0, size, size};
    HGDIOBJ old = SelectObject(dc, color);
    // Black in the colour bitmap combined with white in the mask leaves the screen pixel
    // unchanged, so every pixel the paint pass does not touch ends up transparent.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    paint(Pen16(dc, size, false));
    SelectObject(dc, mask);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    paint(Pen16(dc, size, true));
    // Both bitmaps are deselected before CreateIconIndirect, which copies them; that is why they
    // can be deleted right after.
    SelectObject(dc, old);
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(color);
    DeleteObject(mask);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return icon;
}

constexpr COLORREF kBlue = RGB(30, 80, 170);
constexpr COLORREF kDark = RGB(40, 40, 40);
constexpr COLORREF kPaper = RGB(250, 250, 250);
constexpr COLORREF kShade = RGB(170, 170, 170);

// Two sheets, the front one holding what is pasted.
void sheets(const Pen16& p, const std::function<void()>& front) {
    // Later fills paint over earlier ones: the back sheet goes first, the front sheet over it,
    // then the front's content.
    p.fill(kShade, kDark, [&] { p.rect(1, 1, 10, 11); });
    p.fill(kPaper, kDark, [&] { p.rect(5, 5, 15, 15); });
    front();
}

}  // namespace

PageIcons::PageIcons(int dpi) {
    // The icon side in pixels is 16 at 96 DPI and 24 at 144 DPI.
    const int size = MulDiv(16, dpi, 96);
    // Basic or advanced: arrows both ways.
    toggle_ = drawIcon(size, [](const Pen16& p) {
        p.fill(kBlue, kBlue, [&] {
            p.polygon({{1, 4}, {10, 4}, {10, 1}, {15, 5}, {10, 9}, {10, 6}, {1, 6}});
        });
        p.fill(kBlue, kBlue, [&] {
            p.polygon({{15, 10}, {6, 10}, {6, 7}, {1, 11}, {6, 15}, {6, 12}, {15, 12}});
        });
    });
    // Attributes: a sheet with ticked boxes.
    copyAttributes_ = drawIcon(size, [](const Pen16& p) {
        sheets(p, [&] {
            p.fill(kBlue, kBlue, [&] {
                p.rect(7, 7, 10, 10);
                p.rect(11, 7, 14, 10);
                p.rect(7, 11, 10, 14);
            });
        });
    });
    // Date and time: a sheet with a clock.
    copyDateTime_ = drawIcon(size, [](const Pen16& p) {
        sheets(p, [&] {
            p.fill(kPaper, kBlue, [&] { p.ellipse(6, 6, 15, 15); });
            p.fill(kBlue, kBlue, [&] {
                p.line(10, 10, 10, 7);
                p.line(10, 10, 13, 11);
            });
        });
    });
    // A filter is active: a funnel.
    filter_ = drawIcon(size, [](const Pen16& p) {
        p.fill(RGB(235, 150, 30), kDark, [&] {
            p.polygon({{1, 2}, {15, 2}, {10, 8}, {10, 14}, {6, 12}, {6, 8}});
        });
    });
}

PageIcons::~PageIcons() {
    for (HICON icon : {toggle_, copyAttributes_, copyDateTime_, filter_})
        if (icon) DestroyIcon(icon);
}

}  // namespace korv::ui
