// korvapp's start-up sequence and the seams the test probe uses to watch it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace korv::app {

struct StartupHooks {
    // Shows an information box before any window exists (launch hint, an
    // invalid hand-over). Default: a message box.
    std::function<void(const std::wstring& text)> showInformation;
    // Called when the windows exist, before the message loop.
    std::function<void(HWND mainWindow, bool commandLineMode)> windowsCreated;
    // Called after the message loop ended.
    std::function<void()> finished;
};

// Runs the whole program: catalogue, start mode, event test, redirection
// switch, windows, message loop. Returns the process exit code.
int RunKorvapp(HINSTANCE instance, const StartupHooks& hooks = {});

}  // namespace korv::app
