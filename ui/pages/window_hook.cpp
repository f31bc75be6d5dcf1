/*
 * Attaches a handler to one window through the common-controls subclass mechanism. The hook's own
 * address is the subclass id, which is how proc finds it. proc detaches on WM_NCDESTROY and clears
 * window_, so a later destructor leaves the window alone.
 */
#include "ui/pages/window_hook.h"

#include <commctrl.h>

#include "sys/win32/guarded.h"

namespace korv::ui {

WindowHook::WindowHook(HWND window, Handler handler)
    : window_(window), handler_(std::move(handler)) {
    // If subclassing fails, window_ is cleared so that the destructor does not remove what was
    // never set.
    if (window_ && !SetWindowSubclass(window_, proc, reinterpret_cast<UINT_PTR>(this), 0))
        window_ = nullptr;
}

WindowHook::~WindowHook() {
    if (window_ && IsWindow(window_))
        RemoveWindowSubclass(window_, proc, reinterpret_cast<UINT_PTR>(this));
}

LRESULT CALLBACK WindowHook::proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR) {
    auto* self = reinterpret_cast<WindowHook*>(id);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, proc, id);
        self->window_ = nullptr;
        return DefSubclassProc(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    bool handled = win32::Guarded(
        window, [&] { return self->handler_(message, wParam, lParam, result); }, false);
    // Messages the handler does not claim go on to DefSubclassProc.
    return handled ? result : DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace korv::ui
