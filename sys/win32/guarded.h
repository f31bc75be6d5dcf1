// The one way from a Win32 callback into project code. Window, panel and
// subclass procedures call their handlers through Guarded, COM methods
// through GuardedCom: nothing thrown ever crosses back into the system, and
// what is caught is reported, never swallowed.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <new>
#include <string>
#include <type_traits>

namespace korv::win32 {

// The text of the exception being handled; call only inside a catch block.
// Texts of std::exception are taken as UTF-8, so non-ASCII characters stay.
std::wstring CurrentExceptionText();

// Where Guarded reports what it caught. The window layer installs one that
// writes to the run log when a log is showing and otherwise shows a message
// box owned by `window`; without one, a message box is shown.
using FailureReporter = std::function<void(HWND window, const std::wstring& text)>;
void SetFailureReporter(FailureReporter reporter);
void ReportFailure(HWND window, const std::wstring& text) noexcept;

// Runs `body`; on an exception reports it and returns `neutral`.
template <typename Body, typename Result = std::invoke_result_t<Body>>
Result Guarded(HWND window, Body&& body, Result neutral = Result{}) noexcept {
    try {
        return body();
    } catch (...) {
        try {
            ReportFailure(window, CurrentExceptionText());
        } catch (...) {
        }
        return neutral;
    }
}

// The same for a body without a result.
template <typename Body>
void GuardedVoid(HWND window, Body&& body) noexcept {
    Guarded(
        window,
        [&] {
            body();
            return 0;
        },
        0);
}

// For COM methods: the body returns its HRESULT; what it throws becomes
// E_OUTOFMEMORY or E_UNEXPECTED. Nothing is shown: a COM server inside
// another process has no window of its own to report on.
template <typename Body>
HRESULT GuardedCom(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace korv::win32
