/*
 * Connects each component to a Win32 child window and routes that window's messages back to it.
 * attach stores the component's pointer as a property on its window, so fromHwnd can go from any
 * handle back to the component, and the destructor removes that property. Bounds and the visible
 * flag are kept in 96-DPI design pixels and scaled through the form each time the window is
 * placed, so rescale only has to apply them again. Containers hand WM_COMMAND, WM_NOTIFY and
 * WM_CONTEXTMENU from their own window to the child found through that property. Panels register
 * their window class on first use, and its procedure does this forwarding.
 */
#include "ui/component.h"

#include <commctrl.h>
#include <windowsx.h>

#include "sys/win32/guarded.h"
#include "ui/form.h"

namespace korv::ui {

namespace {
// attach stores the component pointer under this property name, fromHwnd reads it back, and the
// destructor removes it.
constexpr wchar_t kComponentProp[] = L"KorvComponent";
constexpr wchar_t kPanelClass[] = L"KorvPanel";
// Control ids start above IDOK/IDCANCEL so that the dialog manager's Enter
// and Esc commands never reach a control.
int nextControlId = 1000;

// Children's notifications go through reflect; every other message gets the default handling.
LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return win32::Guarded(window, [&] {
        LRESULT result = 0;
        if (Container::reflect(message, wParam, lParam, result)) return result;
        return DefWindowProcW(window, message, wParam, lParam);
    });
}

void registerPanelClass() {
    // done is set whatever RegisterClassExW returns, so registration is tried only once per
    // process.
    static bool done = false;
    if (done) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = panelProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class background brush for a system colour is given as that colour index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kPanelClass;
    RegisterClassExW(&wc);
    done = true;
}
}  // namespace

Component::Component(Form& form, std::wstring name) : form_(form), name_(std::move(name)) {}

Component::~Component() {
    // The property is removed only while the window still exists, so a handle to a destroyed
    // window is never used.
    if (hwnd_ && IsWindow(hwnd_)) RemovePropW(hwnd_, kComponentProp);
}

// Gives null for a null handle and for any window that attach never marked.
Component* Component::fromHwnd(HWND window) {
    if (!window) return nullptr;
    return static_cast<Component*>(GetPropW(window, kComponentProp));
}

void Component::attach(HWND window) {
    hwnd_ = window;
    // A null window from a failed creation leaves hwnd_ null, which turns the setters below into
    // no-ops.
    if (window) SetPropW(window, kComponentProp, this);
}

void Component::createChild(Container& parent, const wchar_t* windowClass, const std::wstring& text,
                            DWORD style, DWORD exStyle, const Bounds& b) {
    // Bounds and visibility are stored first, so they are correct even when creation fails.
    bounds_ = b;
    visible_ = (style & WS_VISIBLE) != 0;
    // Each child takes the next id from the shared counter as its control id. The first control
    // gets 1000, the next 1001, and ids are never reused.
    HWND window = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | style,
                                  form_.scale(b.x), form_.scale(b.y), form_.scale(b.width),
                                  form_.scale(b.height), parent.hwnd(),
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextControlId++)),
                                  GetModuleHandleW(nullptr), nullptr);
    attach(window);
    // FALSE skips a redraw because the window is new.
    if (window) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(form_.font()), FALSE);
}

std::wstring Component::caption() const {
    if (!hwnd_) return {};
    int length = GetWindowTextLengthW(hwnd_);
    // One extra character leaves room for the terminator; the resize keeps only the characters
    // actually copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(hwnd_, text.data(), length + 1);
    text.resize(static_cast<size_t>(got));
    return text;
}

void Component::setCaption(const std::wstring& text) {
    if (hwnd_) SetWindowTextW(hwnd_, text.c_str());
}

void Component::setHint(const std::wstring& text) {
    hint_ = text;
    // hint_ is always kept, but the tool tip is registered with the form only when there is a
    // window.
    if (hwnd_) form_.setToolTip(*this, text);
}

bool Component::enabled() const { return hwnd_ && IsWindowEnabled(hwnd_); }

void Component::setEnabled(bool on) {
    if (hwnd_) EnableWindow(hwnd_, on);
}

// This returns the designed flag rather than IsWindowVisible, so a control on a hidden page or an
// unshown form still reports true.
bool Component::visible() const { return visible_; }

void Component::setVisible(bool on) {
    visible_ = on;
    // SW_SHOWNA shows the window without activating it, so the focus stays where it was.
    if (hwnd_) ShowWindow(hwnd_, on ? SW_SHOWNA : SW_HIDE);
}

void Component::setBounds(const Bounds& b) {
    bounds_ = b;
    if (hwnd_)
        SetWindowPos(hwnd_, nullptr, form_.scale(b.x), form_.scale(b.y), form_.scale(b.width),
                     form_.scale(b.height), SWP_NOZORDER | SWP_NOACTIVATE);
}

// The font is sent with a redraw, then setBounds converts the design bounds at the form's new
// scale.
void Component::rescale() {
    if (!hwnd_) return;
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.font()), TRUE);
    setBounds(bounds_);
}

// Works in design pixels: moveBy(5, 0) on x 10 gives x 15, and scaling happens only when the
// bounds are applied.
void Component::moveBy(int dx, int dy) {
    Bounds b = bounds_;
    b.x += dx;
    b.y += dy;
    setBounds(b);
}

bool Container::reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            // A zero lParam marks a menu or accelerator command rather than one from a control, so
            // it is left unhandled.
            if (lParam) {
                if (Component* c = fromHwnd(reinterpret_cast<HWND>(lParam))) {
                    // The high word of wParam carries the notification code.
                    c->onCommand(HIWORD(wParam));
                    result = 0;
                    return true;
                }
            }
            return false;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            // Notifications from windows that have no component fall through to the host's default
            // handling.
            if (Component* c = fromHwnd(header->hwndFrom)) {
                result = c->onNotify(header);
                return true;
            }
            return false;
        }
        case WM_CONTEXTMENU:
            // wParam is the window that was clicked and lParam holds the screen point packed as
            // two signed words.
            if (Component* c = fromHwnd(reinterpret_cast<HWND>(wParam))) {
                if (c->contextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
                    result = 0;
                    return true;
                }
            }
            return false;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            // Labels and boxes on the face colour of the page they sit on.
            HDC dc = reinterpret_cast<HDC>(wParam);
            // The text is drawn with a transparent background, and the returned brush paints the
            // control's background.
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
            return true;
        }
        default: return false;
    }
}

Panel::Panel(Form& form, std::wstring name) : Container(form, std::move(name)) {}

Panel::Panel(Form& form, std::wstring name, Container& parent, const Params& p)
    : Container(form, std::move(name)) {
    // The public constructor creates the window at once. The protected one leaves that to a
    // derived class, which calls createPanel later.
    createPanel(parent.hwnd(), p.bounds, p.visible);
}

void Panel::createPanel(HWND parent, const Bounds& b, bool visible) {
    registerPanelClass();
    bounds_ = b;
    visible_ = visible;
    // WS_EX_CONTROLPARENT lets dialog navigation move into the panel's children. No control id is
    // given, so the panel has none.
    HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"",
                                  WS_CHILD | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0),
                                  form_.scale(b.x), form_.scale(b.y), form_.scale(b.width),
                                  form_.scale(b.height), parent, nullptr, GetModuleHandleW(nullptr),
                                  nullptr);
    attach(window);
}

}  // namespace korv::ui
