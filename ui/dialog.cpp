#include "ui/dialog.h"

#include "ui/message_pump.h"

namespace korv::ui {

Dialog::Dialog(std::wstring name, Params params) : Form(std::move(name), std::move(params)) {
    onClose = [this] { endModal(IDCANCEL); };
}

int Dialog::showModal(Form& owner) {
    if (modal_) return IDCANCEL;  // already showing
    if (!hwnd() && !create()) return IDCANCEL;
    HWND ownerWindow = owner.hwnd();
    SetWindowLongPtrW(hwnd(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ownerWindow));
    const bool ownerWasEnabled = ownerWindow && IsWindowEnabled(ownerWindow);
    if (ownerWindow) EnableWindow(ownerWindow, FALSE);

    modal_ = true;
    result_ = IDCANCEL;
    show();
    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg{};
    while (modal_) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (PreTranslateMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    modal_ = false;

    // The owner is enabled again before the dialog goes, so that it, not
    // some other program, becomes the active window.
    if (ownerWindow && ownerWasEnabled) EnableWindow(ownerWindow, TRUE);
    hide();
    if (ownerWindow && IsWindowVisible(ownerWindow)) SetActiveWindow(ownerWindow);
    if (quit) {
        PostQuitMessage(static_cast<int>(quitCode));
        return IDCANCEL;
    }
    return result_;
}

void Dialog::endModal(int code) {
    result_ = code;
    modal_ = false;
    // Wakes the loop if it sleeps in GetMessage.
    if (hwnd()) PostMessageW(hwnd(), WM_NULL, 0, 0);
}

bool Dialog::accept() {
    if (onAccept && !onAccept()) return false;
    endModal(IDOK);
    return true;
}

}  // namespace korv::ui
