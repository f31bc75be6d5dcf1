/*
 * Implements the top-level window behind every Form. create registers the class once per class
 * name, then creates the window hidden, sized from design pixels at the system DPI. It re-sizes
 * the window if the window's own DPI differs, then builds the font and the tool tip window.
 * windowProc binds the HWND to its Form at WM_NCCREATE and clears the binding at WM_NCDESTROY. In
 * between, each message runs through win32::Guarded into handle. handle tries onMessage first,
 * then reflection to the components, and only then its own handling of closing, DPI changes and
 * minimum size.
 */
#include "ui/form.h"

#include <commctrl.h>

#include "sys/text_codec.h"
#include "sys/win32/guarded.h"
#include "ui/controls.h"

namespace korv::ui {

namespace {
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();

template <typename Fn>
Fn user32Function(const char* name) {
    return reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// Falls back to SystemDpi when the function is missing, when there is no window, or when the call
// returns 0.
int windowDpi(HWND window) {
    static auto getDpiForWindow = user32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        if (UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
    }
    return SystemDpi();
}

// Both styles clip children. Only the resizable style has a sizing border and a maximize box.
DWORD styleOf(bool resizable) {
    return resizable ? (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX |
                        WS_CLIPCHILDREN)
                     : (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN);
}

DWORD exStyleOf(bool resizable) {
    return WS_EX_CONTROLPARENT | (resizable ? 0 : WS_EX_DLGMODALFRAME);
}
}  // namespace

// The lookup happens once per process. Without GetDpiForSystem, the screen's LOGPIXELSY is used,
// and 96 is used if that is unavailable or not positive.
int SystemDpi() {
    static auto getDpiForSystem = user32Function<GetDpiForSystemFn>("GetDpiForSystem");
    if (getDpiForSystem) {
        if (UINT dpi = getDpiForSystem()) return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

Form::Form(std::wstring name, Params params)
    : Container(*this, std::move(name)), params_(std::move(params)) {}

Form::~Form() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

bool Form::create() {
    // Common controls are initialised once per process, before any form creates them; the result
    // is not checked.
    static const bool commonControls = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES |
                                                  ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)commonControls;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // Only the first form of a class name registers the class. Later forms reuse that registration
    // as it stands.
    if (!GetClassInfoExW(instance, params_.className.c_str(), &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = params_.className.c_str();
        if (!RegisterClassExW(&wc)) return false;
    }

    dpi_ = SystemDpi();
    // Example: a 400 by 300 design at 144 DPI asks for a 600 by 450 client area.
    // AdjustWindowRectEx then enlarges that by the caption and borders.
    RECT frame{0, 0, scale(params_.clientWidth), scale(params_.clientHeight)};
    AdjustWindowRectEx(&frame, styleOf(params_.resizable), FALSE, exStyleOf(params_.resizable));
    // `this` travels as the creation parameter so that windowProc can bind the window to this Form
    // during WM_NCCREATE.
    HWND window = CreateWindowExW(exStyleOf(params_.resizable), params_.className.c_str(),
                                  params_.caption.c_str(), styleOf(params_.resizable), params_.left,
                                  params_.top, frame.right - frame.left, frame.bottom - frame.top,
                                  nullptr, nullptr, instance, this);
    if (!window) return false;
    // Example: if the system DPI is 96 but the window opens on a 144-DPI screen, the frame is
    // recomputed for 144 and resized in place.
    int actual = windowDpi(window);
    if (actual != dpi_) {
        // Created on a screen of another DPI: size the frame for that one.
        dpi_ = actual;
        RECT again{0, 0, scale(params_.clientWidth), scale(params_.clientHeight)};
        AdjustWindowRectEx(&again, styleOf(params_.resizable), FALSE, exStyleOf(params_.resizable));
        SetWindowPos(window, nullptr, 0, 0, again.right - again.left, again.bottom - again.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The font is built only after dpi_ is final, so its height matches the screen the window is
    // actually on.
    makeFont();

    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                               instance, nullptr);
    if (tooltip_) SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, scale(400));
    return true;
}

void Form::makeFont() {
    LOGFONTW lf{};
    // A negative height asks for the character height in pixels. Example: 8 points at 96 DPI gives
    // MulDiv(8, 96, 72) = 11, so the height is -11; at 144 DPI it is -16.
    lf.lfHeight = -MulDiv(params_.fontPoints, dpi_, 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    // lf is zero-filled and at most LF_FACESIZE - 1 characters are copied, so the face name always
    // stays terminated.
    wcsncpy(lf.lfFaceName, params_.fontName.c_str(), LF_FACESIZE - 1);
    // The controls use the old font until they are given the new one: keep
    // it alive until the next change.
    HFONT previous = font_.release();
    font_.reset(CreateFontIndirectW(&lf));
    if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    retiredFont_.reset(previous);
}

void Form::show() {
    if (hwnd_) {
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        UpdateWindow(hwnd_);
    }
    visible_ = true;
}

void Form::hide() {
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
    visible_ = false;
}

void Form::close() {
    if (hwnd_) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void Form::destroy() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

// The form matches its own name first. Components are searched in creation order, so with
// duplicate names the earliest one wins.
Component* Form::find(const std::wstring& name) const {
    if (SameTextIgnoringCase(name, name_)) return const_cast<Form*>(this);
    for (const auto& c : components_)
        if (SameTextIgnoringCase(c->name(), name)) return c.get();
    return nullptr;
}

int Form::textHeight() const {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font_.get());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return tm.tmHeight;
}

// Only an Esc key-down with a cancel button set is considered. The walk goes from the message's
// window up to the form, and any component on the way that takes Esc lets the key through. A true
// result tells the caller that the key was used by the click.
bool Form::previewKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE || !cancel_) return false;
    // An open drop-down list takes Esc for itself.
    for (HWND w = msg.hwnd; w && w != hwnd_; w = GetParent(w)) {
        if (Component* c = fromHwnd(w); c && c->takesEscape()) return false;
    }
    cancel_->click();
    return true;
}

// Any earlier tool for the control is removed first, so a second call replaces its text and an
// empty text only removes it. TTF_SUBCLASS lets the tip watch the control's mouse messages itself.
// The copy gives lpszText the writable buffer its type requires.
void Form::setToolTip(Component& c, const std::wstring& text) {
    if (!tooltip_ || !c.hwnd()) return;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = GetParent(c.hwnd());
    ti.uId = reinterpret_cast<UINT_PTR>(c.hwnd());
    SendMessageW(tooltip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    if (text.empty()) return;
    std::wstring copy = text;
    ti.lpszText = copy.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Form::setHintHidePause(int ms) {
    if (tooltip_) SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(ms, 0));
}

// Without a window this returns an all-zero rectangle.
RECT Form::windowRect() const {
    RECT r{};
    if (hwnd_) GetWindowRect(hwnd_, &r);
    return r;
}

void Form::moveTo(int left, int top) {
    if (hwnd_)
        SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Example: a window 300 pixels wide grown by dx = 20 becomes 320 wide, with its top-left corner
// unchanged.
void Form::growBy(int dx, int dy) {
    RECT r = windowRect();
    if (hwnd_)
        SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Messages sent before WM_NCCREATE, such as the first WM_GETMINMAXINFO, find no Form yet and get
// default handling.
LRESULT CALLBACK Form::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        self = static_cast<Form*>(cs->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->attach(window);
    }
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    // WM_NCDESTROY is the window's last message. Clearing hwnd_ here makes the destructor and
    // destroy() skip DestroyWindow on a window that is already gone.
    if (message == WM_NCDESTROY) {
        RemovePropW(window, L"KorvComponent");
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Guarded runs handle, and any failure it catches goes to the reporter installed by
    // InstallFailureReporter.
    return win32::Guarded(window, [&] { return self->handle(message, wParam, lParam); });
}

LRESULT Form::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (onMessage && onMessage(message, wParam, lParam, result)) return result;
    if (reflect(message, wParam, lParam, result)) return result;
    switch (message) {
        // With an onClose handler the window is not destroyed here; it stays alive unless the
        // handler destroys it.
        case WM_CLOSE:
            if (onClose)
                onClose();
            else
                DestroyWindow(hwnd_);
            return 0;
        // The components are rescaled before SetWindowPos, so the resize that follows lays them
        // out at the new DPI. lParam holds the window rectangle the system suggests.
        case WM_DPICHANGED: {
            // Moved to a screen of another DPI: rebuild the font, re-lay out
            // the design, take the size the system suggests.
            dpi_ = HIWORD(wParam);
            makeFont();
            for (const auto& c : components_) c->rescale();
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_GETMINMAXINFO:
            // Only resizable forms with a positive minWidth get a minimum size. Example: a 300 by
            // 200 minimum at 120 DPI is 375 by 250 client pixels plus the frame.
            if (params_.resizable && params_.minWidth > 0) {
                auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
                RECT frame{0, 0, scale(params_.minWidth), scale(params_.minHeight)};
                AdjustWindowRectEx(&frame, styleOf(true), FALSE, exStyleOf(true));
                info->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
                return 0;
            }
            break;
        default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace korv::ui
