/*
 * Presses a chosen button in this thread's visible dialog from a 30 ms thread timer. Each tick
 * finds a visible dialog-class window, lists its buttons and which one has the default style, and
 * posts a click for the wanted id. The instance is reached through a file-level pointer, because
 * the timer callback receives no object.
 */
#include "box_answerer.h"

namespace korv::ui::test {

namespace {
// The constructor sets it and the destructor clears it, so ticks after destruction do nothing.
BoxAnswerer* current = nullptr;

struct Search {
    HWND box = nullptr;
};

BOOL CALLBACK findBox(HWND window, LPARAM param) {
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    // Hidden dialogs are passed over; returning FALSE stops the enumeration at the first match.
    if (IsWindowVisible(window) && std::wstring(cls) == L"#32770") {
        reinterpret_cast<Search*>(param)->box = window;
        return FALSE;
    }
    return TRUE;
}

struct Buttons {
    std::vector<std::pair<int, HWND>> found;
    int defaultId = 0;
};

BOOL CALLBACK collectButtons(HWND window, LPARAM param) {
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    if (std::wstring(cls) == L"Button" || std::wstring(cls) == L"BUTTON") {
        auto* b = reinterpret_cast<Buttons*>(param);
        int id = GetDlgCtrlID(window);
        b->found.emplace_back(id, window);
        // The low four style bits hold the button type, so this finds the default push button.
        if ((GetWindowLongW(window, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) b->defaultId = id;
    }
    return TRUE;
}
}  // namespace

BoxAnswerer::BoxAnswerer(int button) : button_(button) {
    current = this;
    // A thread timer has no window, so it fires from whatever message loop runs on this thread,
    // including a message box's modal loop.
    timer_ = SetTimer(nullptr, 0, 30, onTimer);
}

BoxAnswerer::~BoxAnswerer() {
    if (timer_) KillTimer(nullptr, timer_);
    current = nullptr;
}

void CALLBACK BoxAnswerer::onTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (current) current->poll();
}

void BoxAnswerer::poll() {
    Search search;
    EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&search));
    // No dialog yet: the next tick tries again.
    if (!search.box) return;
    Buttons buttons;
    EnumChildWindows(search.box, collectButtons, reinterpret_cast<LPARAM>(&buttons));
    buttons_.clear();
    HWND target = nullptr;
    for (auto& [id, hwnd] : buttons.found) {
        buttons_.push_back(id);
        if (id == button_) target = hwnd;
    }
    default_ = buttons.defaultId;
    // The buttons and the default are recorded even when the wanted id is absent, but nothing is
    // pressed or counted.
    if (!target) return;
    ++answered_;
    // This is the notification a clicked button sends its dialog; it is posted, so the dialog
    // handles it in its own loop after this callback returns.
    PostMessageW(search.box, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED),
                 reinterpret_cast<LPARAM>(target));
}

}  // namespace korv::ui::test
