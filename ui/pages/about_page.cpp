/*
 * Builds the About page's controls, two of them drawn with GDI, and connects its three click
 * actions to the shell. build creates the controls and must come before load. load sets captions
 * from constants and language messages, and hides any link whose address WebAddress rejects. Each
 * click checks its address through WebAddress again before passing it to ShellExecuteW. Help works
 * out the guide's path from the program folder and reports a failure in an information box.
 */
#include "ui/pages/about_page.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "lang/catalogue.h"
#include "lang/messages.h"
#include "report/processing_log.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/pages/painted_static.h"

namespace korv::ui {

namespace {

constexpr wchar_t kTitle[] = L"Korvane 8.0b";
constexpr wchar_t kBuild[] = L"( Build 2015.8.13 )";
constexpr wchar_t kGuideFile[] = L"kv.pdf";
constexpr COLORREF kLinkBlue = RGB(0, 0, 255);

// GDI objects selected for the span of one drawing step.
class Pen {
public:
    // Selects the new pen at once and keeps the object it replaced. The destructor body selects
    // that object back before the pen_ member is destroyed, so the pen is not destroyed while
    // still selected.
    Pen(HDC dc, COLORREF color, int width) : dc_(dc), pen_(CreatePen(PS_SOLID, width, color)) {
        old_ = SelectObject(dc, pen_.get());
    }
    ~Pen() { SelectObject(dc_, old_); }

private:
    HDC dc_;
    GdiObject<HPEN> pen_;
    HGDIOBJ old_;
};

class Brush {
public:
    // Same scheme as Pen, for the fill of shapes drawn while it lives.
    Brush(HDC dc, COLORREF color) : dc_(dc), brush_(CreateSolidBrush(color)) {
        old_ = SelectObject(dc, brush_.get());
    }
    ~Brush() { SelectObject(dc_, old_); }

private:
    HDC dc_;
    GdiObject<HBRUSH> brush_;
    HGDIOBJ old_;
};

// The program's emblem, 48 x 48 design pixels: a page with a folded corner
// on a blue tile, and a clock over its corner (the time stamps).
void paintEmblem(HDC dc, const RECT& area, double s, const std::wstring&) {
    // Scales design pixels by s and rounds half away from zero; with s = 1.5, px(47) is 71 and
    // px(29.5) is 44.
    auto px = [&](double v) { return static_cast<int>(std::lround(v * s)); };
    const int x0 = area.left, y0 = area.top;
    {
        // Each block ends its Pen and Brush before the next begins, so every shape uses only its
        // own colours.
        Pen pen(dc, RGB(22, 58, 110), px(1));
        Brush brush(dc, RGB(43, 87, 154));
        RoundRect(dc, x0 + px(1), y0 + px(1), x0 + px(47), y0 + px(47), px(10), px(10));
    }
    {
        Pen pen(dc, RGB(150, 160, 175), px(1));
        Brush brush(dc, RGB(255, 255, 255));
        POINT page[] = {{x0 + px(10), y0 + px(7)},
                        {x0 + px(27), y0 + px(7)},
                        {x0 + px(34), y0 + px(14)},
                        {x0 + px(34), y0 + px(40)},
                        {x0 + px(10), y0 + px(40)}};
        Polygon(dc, page, 5);
    }
    {
        Pen pen(dc, RGB(170, 185, 205), px(2));
        for (int line = 0; line < 4; ++line) {
            MoveToEx(dc, x0 + px(14), y0 + px(18 + 5 * line), nullptr);
            LineTo(dc, x0 + px(line == 3 ? 22 : 30), y0 + px(18 + 5 * line));
        }
    }
    {
        Pen pen(dc, RGB(160, 82, 0), px(1));
        Brush brush(dc, RGB(255, 170, 40));
        Ellipse(dc, x0 + px(25), y0 + px(25), x0 + px(45), y0 + px(45));
    }
    {
        Brush brush(dc, RGB(255, 250, 235));
        // The outline has the fill colour, so the inner disc shows no visible edge.
        Pen pen(dc, RGB(255, 250, 235), px(1));
        Ellipse(dc, x0 + px(28), y0 + px(28), x0 + px(42), y0 + px(42));
    }
    {
        Pen pen(dc, RGB(60, 40, 20), px(2));
        // Two hands start from the disc's centre at (35, 35): one goes up to 29.5, the other
        // toward (39, 37).
        MoveToEx(dc, x0 + px(35), y0 + px(35), nullptr);
        LineTo(dc, x0 + px(35), y0 + px(29.5));
        MoveToEx(dc, x0 + px(35), y0 + px(35), nullptr);
        LineTo(dc, x0 + px(39), y0 + px(37));
    }
}

// The donation picture, 62 x 31 design pixels: a golden badge with a heart
// and the control's caption (translatable like any caption).
void paintDonation(HDC dc, const RECT& area, double s, const std::wstring& caption) {
    auto px = [&](double v) { return static_cast<int>(std::lround(v * s)); };
    const int x0 = area.left, y0 = area.top;
    {
        Pen pen(dc, RGB(190, 130, 0), px(1));
        Brush brush(dc, RGB(255, 204, 60));
        // The badge spans the whole width of the area but is inset 2 design pixels at top and
        // bottom.
        RoundRect(dc, x0, y0 + px(2), area.right, area.bottom - px(2), px(12), px(12));
    }
    {
        Pen pen(dc, RGB(200, 30, 40), px(1));
        Brush brush(dc, RGB(220, 40, 50));
        Ellipse(dc, x0 + px(5), y0 + px(10), x0 + px(11), y0 + px(16));
        Ellipse(dc, x0 + px(10), y0 + px(10), x0 + px(16), y0 + px(16));
        // The two circles form the heart's lobes; this triangle, starting inside them, gives its
        // point.
        POINT tip[] = {{x0 + px(5.3), y0 + px(14)},
                       {x0 + px(15.7), y0 + px(14)},
                       {x0 + px(10.5), y0 + px(21)}};
        Polygon(dc, tip, 3);
    }
    SetTextColor(dc, RGB(30, 40, 90));
    // The caption gets the area right of the heart, less a small right margin, and is centred
    // there on one line; DT_NOPREFIX shows an ampersand as itself.
    RECT text{x0 + px(17), area.top, area.right - px(2), area.bottom};
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Only a space counts; other whitespace does not.
bool hasBlank(const std::wstring& text) { return text.find(L' ') != std::wstring::npos; }

}  // namespace

std::wstring WebAddress(const std::wstring& text) {
    if (text.empty()) return {};
    const size_t scheme = text.find(L"://");
    if (scheme == std::wstring::npos) return L"http://" + text;
    // Both sides of the scheme comparison pass through FoldName.
    const std::wstring name = FoldName(text.substr(0, scheme));
    return name == FoldName(L"http") || name == FoldName(L"https") ? text : std::wstring();
}

AboutPage::AboutPage(PageContext context, TabPage& host, std::wstring programFile)
    : ctx_(std::move(context)), host_(host), programFile_(std::move(programFile)) {}

void AboutPage::build() {
    Form& f = ctx_.form;
    using Painted = PaintedStatic::Params;
    auto label = [&](const wchar_t* name, const wchar_t* caption, int y) {
        return &f.add<Label>(name, host_,
                             Label::Params{.caption = caption, .bounds = {68, y, 310, 13}});
    };
    f.add<PaintedStatic>(L"AB_Image", host_,
                         Painted{.caption = {}, .bounds = {8, 18, 48, 48}, .painter = paintEmblem});
    title_ = &f.add<PaintedStatic>(L"AB_Title", host_,
                                   Painted{.caption = {}, .bounds = {68, 26, 310, 18}});
    build_ = label(L"AB_Build", L"", 50);
    label(L"AB_Author", L"Copyright (c) 2015 the Korvane developers", 93);
    label(L"AB_State", L"All rights reserved.", 120);
    f.add<Bevel>(L"AB_Separator1", host_, Bevel::Params{.bounds = {68, 152, 310, 2}});
    label(L"AB_Contacts", L"Support and Contact :", 177);
    webValue_ = &f.add<PaintedStatic>(
        L"AB_WebValue", host_, Painted{.caption = {}, .bounds = {68, 203, 310, 14}, .link = true});
    donate_ = &f.add<PaintedStatic>(L"AB_Donate", host_,
                                    Painted{.caption = L"Donate",
                                            .bounds = {68, 239, 62, 31},
                                            .link = true,
                                            .painter = paintDonation});
    butUserGuide_ = &f.add<Button>(
        L"AB_ButUserGuide", host_,
        Button::Params{.caption = L"Help", .bounds = {299, 343, 80, 23}});
    // The handlers are set after every control exists and capture this, so the page must outlive
    // any click on its controls.
    webValue_->onClick = [this] { openWebSite(); };
    donate_->onClick = [this] { openDonationPage(); };
    butUserGuide_->onClick = [this] { openUserGuide(); };
}

void AboutPage::load() {
    title_->setCaption(kTitle);
    title_->setFont(10, true);
    build_->setCaption(kBuild);
    webValue_->setTextColor(kLinkBlue);
    // An address that the language file empties (or makes no web address)
    // hides its link.
    const std::wstring& web = ctx_.messages.MSG_ABWebAddress;
    // The caption is set even when the link ends up hidden, so openWebSite reads the same text
    // that the visibility test checked.
    webValue_->setCaption(web);
    webValue_->setVisible(!WebAddress(web).empty());
    // The link is as wide as its text, so the hand shows over the text only.
    Bounds b = webValue_->bounds();
    // The width is the caption width plus 4, capped at the design width: a 200-pixel caption gives
    // 204, a 400-pixel one gives 310.
    b.width = std::min(310, webValue_->captionWidth() + 4);
    webValue_->setBounds(b);
    donate_->setVisible(!WebAddress(ctx_.messages.MSG_ABDonateAddress).empty());
}

std::wstring AboutPage::programFolder() const {
    std::wstring file = programFile_;
    if (file.empty()) {
        // 32768 characters holds the longest extended-length path. A result equal to the buffer
        // size means the name was cut short, and 0 means failure; both leave file empty.
        std::vector<wchar_t> buffer(32768);
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        file.assign(buffer.data(), n < buffer.size() ? n : 0);
    }
    return ProgramFolder(file);
}

std::wstring AboutPage::guidePath() const {
    std::wstring folder = programFolder();
    if (folder.empty()) return {};
    if (hasBlank(folder)) {
        // Without a short name (disabled on the volume) the long one comes back.
        DWORD n = GetShortPathNameW(folder.c_str(), nullptr, 0);
        std::wstring shortName(n, L'\0');
        if (n && GetShortPathNameW(folder.c_str(), shortName.data(), n) == n - 1) {
            shortName.resize(n - 1);
            folder = shortName;
        }
    }
    return folder + kGuideFile;
}

void AboutPage::openUserGuide() {
    const std::wstring path = guidePath();
    // Stays 0 when no path could be formed, which the test below treats as a missing guide.
    INT_PTR answer = 0;
    if (!path.empty())
        answer = reinterpret_cast<INT_PTR>(ShellExecuteW(ctx_.form.hwnd(), L"Open", path.c_str(),
                                                         nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW signals success with a value above 32; smaller values are error codes.
    if (answer > 32) return;
    // The message names the guide as the user knows the folder.
    const std::wstring shown = programFolder() + kGuideFile;
    // File-not-found or path-not-found means the guide is missing. Any other failure, such as
    // having no associated program, gets the no-viewer message.
    const bool missing = path.empty() || answer == SE_ERR_FNF || answer == SE_ERR_PNF;
    const std::wstring& text = missing ? ctx_.messages.MSG_ABGuideMissing
                                       : ctx_.messages.MSG_ABGuideNoViewer;
    ShowInformation(ctx_.form.hwnd(), FormatPlaceholders(text, {shown}));
}

// The links report nothing when the shell cannot open them.
void AboutPage::openWebSite() {
    // Checked again at click time, so only an http or https address reaches the shell.
    const std::wstring address = WebAddress(webValue_->caption());
    if (!address.empty())
        ShellExecuteW(ctx_.form.hwnd(), L"open", address.c_str(), nullptr, nullptr, SW_SHOW);
}

void AboutPage::openDonationPage() {
    const std::wstring address = WebAddress(ctx_.messages.MSG_ABDonateAddress);
    if (!address.empty())
        ShellExecuteW(ctx_.form.hwnd(), L"open", address.c_str(), nullptr, nullptr, SW_SHOW);
}

}  // namespace korv::ui
