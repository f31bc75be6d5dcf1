// Starting korvapp, the probe and the hand-over host as separate processes,
// and watching the windows they show.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korv::apptest {

// A path of the build or source tree as Wine sees it ("Z:\work\...").
std::wstring WinPath(const std::string& unixPath);
std::wstring BuiltProgram(const char* relative);  // under KORV_BINARY_DIR

class ChildProcess {
public:
    // Starts `program` with `args` (quoted by the system's rules); stdout is
    // captured when `captureOutput`. `environment` entries are added to this
    // process's own environment for the child.
    ChildProcess(const std::wstring& program, const std::vector<std::wstring>& args,
                 bool captureOutput = false,
                 const std::map<std::wstring, std::wstring>& environment = {});
    ~ChildProcess();  // ends a child that is still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD pid() const { return pid_; }
    // Waits for the end; the exit code, or nothing on time-out.
    std::optional<DWORD> wait(DWORD ms);
    // What the child wrote to stdout; call after it ended.
    std::string output();

private:
    HANDLE process_ = nullptr;
    HANDLE outRead_ = nullptr;
    DWORD pid_ = 0;
    std::string output_;
};

// The command line for `program` and `args` as CommandLineToArgvW splits it.
std::wstring QuoteCommandLine(const std::wstring& program, const std::vector<std::wstring>& args);

// A top-level window of `className` owned by process `pid`, or null.
HWND FindProcessWindow(DWORD pid, const wchar_t* className);
// Waits up to `ms` for a message box of process `pid`; its text.
std::optional<std::wstring> WaitMessageBox(DWORD pid, DWORD ms, HWND* box = nullptr);
// Presses the message box's OK button.
void PressOk(HWND box);
// A button of `window` with that caption, at any depth (a page's too).
HWND FindButton(HWND window, const wchar_t* caption);
// The window's own button of that caption (its direct child, not a page's).
HWND CommandButton(HWND window, const wchar_t* caption);
// The cells of a list view of process `pid`, row by row, every column
// (also one of zero width). The texts are fetched through memory of that
// process, as the list only writes into its own.
std::vector<std::vector<std::wstring>> ListViewRows(DWORD pid, HWND list);

// "key=value" lines (UTF-8) into a map; other lines are ignored.
std::map<std::string, std::string> ParseKeyValues(const std::string& text);
std::string ReadUtf8File(const std::wstring& path);
std::string ToUtf8(const std::wstring& text);

}  // namespace korv::apptest
