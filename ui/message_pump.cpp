/*
 * Routes every window message through form-level key preview and dialog navigation before the
 * usual translate and dispatch step. This happens both in the blocking main loop and in the
 * non-blocking pump that a run calls to stay responsive.
 */
#include "ui/message_pump.h"

#include "ui/component.h"
#include "ui/form.h"

namespace korv::ui {

bool PreTranslateMessage(MSG& msg) {
    if (!msg.hwnd) return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    if (auto* form = dynamic_cast<Form*>(Component::fromHwnd(root))) {
        if (form->previewKey(msg)) return true;
        // Preview goes first, so a key the form handles never reaches dialog navigation.
        return IsDialogMessageW(root, &msg) != FALSE;
    }
    return false;
}

int RunMessageLoop() {
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (PreTranslateMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

void ProcessMessages() {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (PreTranslateMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace korv::ui
