/*
 * A STATIC control that this class paints itself through a window subclass. Either a
 * caller-supplied painter draws the client area, or the caption is drawn on one line in the
 * class's own font and colour. SS_NOTIFY makes the control send STN_CLICKED, which reaches onClick
 * only when the control is a link, and links also get the hand cursor. The optional font is
 * rebuilt from the form's font whenever its size is set or the control is rescaled.
 */
#include "ui/pages/painted_static.h"

#include <commctrl.h>

#include "sys/win32/guarded.h"

namespace korv::ui {

PaintedStatic::PaintedStatic(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)), painter_(p.painter), link_(p.link) {
    // Notify: clicks arrive as STN_CLICKED, and the cursor can be set.
    createChild(parent, L"STATIC", p.caption,
                SS_NOTIFY | SS_NOPREFIX | (p.visible ? WS_VISIBLE : 0), 0, p.bounds);
    // subclassProc gets the subclass id 1 and this pointer back as its data, so the object must
    // stay alive while the window carries the subclass.
    if (hwnd_) SetWindowSubclass(hwnd_, subclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

PaintedStatic::~PaintedStatic() {
    // The window may already be gone, in which case WM_NCDESTROY has already removed the subclass.
    if (hwnd_ && IsWindow(hwnd_)) RemoveWindowSubclass(hwnd_, subclassProc, 1);
}

void PaintedStatic::setFont(int points, bool bold) {
    points_ = points;
    bold_ = bold;
    makeFont();
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void PaintedStatic::makeFont() {
    // A size of 0 drops the control's own font.
    if (points_ == 0) {
        font_.reset();
        return;
    }
    LOGFONTW lf{};
    GetObjectW(form_.font(), sizeof(lf), &lf);
    // A negative height asks for the character height: 9 points at 144 DPI give -18.
    lf.lfHeight = -MulDiv(points_, form_.dpi(), 72);
    lf.lfWeight = bold_ ? FW_BOLD : FW_NORMAL;
    font_.reset(CreateFontIndirectW(&lf));
}

void PaintedStatic::setTextColor(COLORREF color) {
    color_ = color;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

int PaintedStatic::captionWidth() const {
    if (!hwnd_) return 0;
    std::wstring text = caption();
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font());
    SIZE size{};
    // The width is measured in pixels and returned in 96-DPI units: 100 pixels at 144 DPI give
    // (9600 + 143) / 144 = 67 rather than 66.
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    // Rounded up: a cut pixel would clip the last letter.
    return (size.cx * 96 + form_.dpi() - 1) / form_.dpi();
}

void PaintedStatic::setCaption(const std::wstring& text) {
    Component::setCaption(text);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void PaintedStatic::rescale() {
    if (!hwnd_) return;
    makeFont();
    setBounds(bounds());
    InvalidateRect(hwnd_, nullptr, TRUE);
}

bool PaintedStatic::click() {
    if (!hwnd_ || !IsWindowEnabled(hwnd_) || !visible_) return false;
    // Sends the same WM_COMMAND the control sends on a mouse click, so a call here follows the
    // same path as a real click.
    SendMessageW(GetParent(hwnd_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd_), STN_CLICKED),
                 reinterpret_cast<LPARAM>(hwnd_));
    return true;
}

void PaintedStatic::onCommand(WORD code) {
    if (code == STN_CLICKED && link_ && onClick) onClick();
}

void PaintedStatic::paint(HDC dc) {
    RECT area{};
    GetClientRect(hwnd_, &area);
    // The whole area is filled because WM_ERASEBKGND is answered without erasing.
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, font());
    SetBkMode(dc, TRANSPARENT);
    if (painter_) {
        // The painter gets the scale against 96 DPI, which is 1.5 at 144 DPI.
        painter_(dc, area, form_.dpi() / 96.0, caption());
    } else {
        COLORREF text = !IsWindowEnabled(hwnd_) ? GetSysColor(COLOR_GRAYTEXT)
                        : color_ == CLR_DEFAULT ? GetSysColor(COLOR_BTNTEXT)
                                                : color_;
        SetTextColor(dc, text);
        std::wstring caption = this->caption();
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &area,
                  DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK PaintedStatic::subclassProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    return win32::Guarded(window, [&]() -> LRESULT {
        auto* self = reinterpret_cast<PaintedStatic*>(data);
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(window, &ps);
                self->paint(dc);
                EndPaint(window, &ps);
                return 0;
            }
            case WM_ERASEBKGND: return 1;  // WM_PAINT fills the whole control
            case WM_SETCURSOR:
                if (self->link_ && IsWindowEnabled(window)) {
                    SetCursor(LoadCursorW(nullptr, IDC_HAND));
                    return TRUE;
                }
                break;
            case WM_NCDESTROY: RemoveWindowSubclass(window, subclassProc, 1); break;
            default: break;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    });
}

}  // namespace korv::ui
