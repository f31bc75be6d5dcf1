// korvapp's start-up sequence, and the seams through which the test probe
// (tests/win/app/probe) watches the same code run.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace korv {
class TData;
}

namespace korv::app {

// The program while its windows exist.
struct RunningApp {
    TData& data;
    HWND mainWindow;
    bool commandLineMode;
};

struct StartupHooks {
    // Shows an information box before any window exists (launch hint, an
    // invalid hand-over argument). Default: the program's information box.
    std::function<void(const std::wstring& text)> showInformation;
    // Called when the windows exist, before the message loop.
    std::function<void(RunningApp& app)> windowsCreated;
    // Called after the message loop ended, while the data still exist.
    std::function<void(RunningApp& app)> finished;
    // The wait for the extension's WM_COPYDATA; 0 keeps the window's default.
    unsigned handOverTimeoutMs = 0;
};

// Runs the whole program and returns the process exit code:
//  1. fix the start time, read messages.ini beside the program;
//  2. start mode: command-line mode with exactly one argument (an invalid
//     hand-over there is reported and ends the program before any window);
//  3. create TData;
//  4. outside command-line mode, end with the launch hint unless the
//     extension's event for this process, "KVDATA_Event_<process id>",
//     exists;
//  5. switch off file-system redirection on 64-bit Windows;
//  6. create the windows: the main window (its caption is the application
//     title "Korvane 8"; there is no separate application object and no help
//     file); the folder filter, file filter and detailed report windows
//     follow it, in this order, once they exist;
//  7. run the message loop.
int RunKorvapp(const StartupHooks& hooks = {});

}  // namespace korv::app
