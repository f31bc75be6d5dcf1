// Extra handling of one control's messages (a mouse move over a label, a
// message posted to an edit), through a subclass that is removed when the
// hook or the control goes away, whichever comes first.
#pragma once

#include <windows.h>

#include <functional>

namespace korv::ui {

class WindowHook {
public:
    // True from the handler: handled, `result` is the answer.
    using Handler =
        std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;
    WindowHook(HWND window, Handler handler);
    ~WindowHook();
    WindowHook(const WindowHook&) = delete;
    WindowHook& operator=(const WindowHook&) = delete;

private:
    static LRESULT CALLBACK proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    HWND window_;
    Handler handler_;
};

}  // namespace korv::ui
