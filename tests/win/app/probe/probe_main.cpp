// korvapp_probe: korvapp's own start-up with a window into its state, for the
// tests only (it is not shipped). The one difference to korvapp: when the
// intake has run, the probe writes what it derived to the file named by
// KORV_PROBE_OUT and ends its message loop without closing the window, so it
// writes no configuration. Information boxes of the start-up are written to
// the same file instead of being shown; boxes of the window are shown as in
// korvapp (tests answer them) and noted in the file too.
//
// Environment:
//   KORV_PROBE_OUT         the report file (UTF-8 "key=value" lines)
//   KORV_PROBE_HANDOVER_MS the window's wait for WM_COPYDATA (default: korvapp's)
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "core/data.h"
#include "intake_dump.h"
#include "ui/message_box.h"

namespace {

std::wstring environment(const wchar_t* name) {
    wchar_t value[32768];
    DWORD got = GetEnvironmentVariableW(name, value, 32768);
    return got && got < 32768 ? std::wstring(value, got) : std::wstring();
}

std::wstring g_report;  // what the report file will hold
bool g_intakeSeen = false;
LRESULT g_copyDataResult = -1;

void note(const std::wstring& key, const std::wstring& value) {
    g_report += key + L"=" + value + L"\n";
}

// Line breaks inside a message would split its report line.
std::wstring oneLine(std::wstring text) {
    for (auto& c : text)
        if (c == L'\r' || c == L'\n') c = L' ';
    return text;
}

// Watches the window's WM_COPYDATA: after the window has handled it (intake
// and pages included), the loop ends.
LRESULT CALLBACK watchCopyData(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_COPYDATA && !g_intakeSeen) {
        g_copyDataResult = result;
        g_intakeSeen = result == 1;
        PostQuitMessage(0);
    }
    return result;
}

void writeReport(const std::wstring& path) {
    int size = WideCharToMultiByte(CP_UTF8, 0, g_report.data(), static_cast<int>(g_report.size()),
                                   nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, g_report.data(), static_cast<int>(g_report.size()),
                        bytes.data(), size, nullptr, nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring reportPath = environment(L"KORV_PROBE_OUT");
    korv::app::StartupHooks hooks;
    hooks.showInformation = [](const std::wstring& text) { note(L"info", oneLine(text)); };
    korv::ui::SetMessageBoxObserver(
        [](const std::wstring& text, bool) { note(L"box", oneLine(text)); });
    hooks.handOverTimeoutMs = static_cast<unsigned>(
        std::wcstoul(environment(L"KORV_PROBE_HANDOVER_MS").c_str(), nullptr, 10));
    hooks.windowsCreated = [](korv::app::RunningApp& app) {
        note(L"window", L"1");
        if (app.commandLineMode) {
            // The window took the argument in while it was created.
            g_intakeSeen = !app.data.F_Env.F_IntItems.empty() || app.data.F_Env.F_IntVerb >= 0;
            PostQuitMessage(0);
        } else {
            SetWindowSubclass(app.mainWindow, watchCopyData, 1, 0);
        }
    };
    hooks.finished = [](korv::app::RunningApp& app) {
        if (g_copyDataResult != -1) note(L"copydata_result", std::to_wstring(g_copyDataResult));
        note(L"intake", g_intakeSeen ? L"1" : L"0");
        if (g_intakeSeen)
            g_report += korv::probe::DumpIntake(app.data.F_Env, app.data.F_FI, app.data.F_FO);
    };
    int code = korv::app::RunKorvapp(hooks);
    note(L"exit", std::to_wstring(code));
    if (!reportPath.empty()) writeReport(reportPath);
    return code;
}
