// A static control that paints itself: a caption in a font and colour of
// its own (the About page's title and web link), or a picture drawn at the
// window's DPI, so that it stays sharp at any scale. As a link it shows the
// hand cursor and reports clicks.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>

#include "ui/component.h"
#include "ui/form.h"

namespace korv::ui {

class PaintedStatic : public Component {
public:
    // Draws a picture into `area` (device pixels); `scale` maps design
    // pixels to device pixels, `caption` is the control's (translated) text.
    using Painter =
        std::function<void(HDC dc, const RECT& area, double scale, const std::wstring& caption)>;
    struct Params {
        std::wstring caption;  // also the text a painter may draw
        Bounds bounds;
        bool link = false;  // hand cursor, clicks reported
        bool visible = true;
        Painter painter{};  // null: the caption is drawn as text
    };
    PaintedStatic(Form& form, std::wstring name, Container& parent, const Params& p);
    ~PaintedStatic() override;

    // A font of its own, derived from the form's: size in points, weight.
    void setFont(int points, bool bold);
    void setTextColor(COLORREF color);  // CLR_DEFAULT: the system's text colour
    COLORREF textColor() const { return color_; }
    // The font the caption is drawn in (the form's unless set).
    HFONT font() const { return font_.get() ? font_.get() : form_.font(); }
    bool isLink() const { return link_; }
    // Width of the caption in design pixels, in the control's font.
    int captionWidth() const;

    void setCaption(const std::wstring& text) override;
    void rescale() override;

    // A user's click: fires onClick; false when disabled or hidden.
    bool click();
    std::function<void()> onClick;
    void onCommand(WORD code) override;

private:
    static LRESULT CALLBACK subclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    void paint(HDC dc);
    void makeFont();

    Painter painter_;
    bool link_;
    COLORREF color_ = CLR_DEFAULT;
    int points_ = 0;  // 0: the form's font
    bool bold_ = false;
    GdiObject<HFONT> font_;
};

}  // namespace korv::ui
