// Where the window layer shows what a guarded callback caught (see
// sys/win32/guarded.h): in the run log of the top-level window it happened
// in, when that window has one, else in an error box owned by that window.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace korv::ui {

// Makes the window layer the reporter of guarded callbacks. Idempotent.
void InstallFailureReporter();

// `log` takes the failures of `topLevel` and everything inside it; an empty
// function removes the window's log again.
void SetFailureLog(HWND topLevel, std::function<void(const std::wstring& text)> log);

}  // namespace korv::ui
