/*
 * Wraps the Win32 calls start-up makes before any window exists: it splits the command line,
 * probes for the hand-over event, turns off WOW64 file-system redirection and reads the program's
 * own path.
 */
#include "app/launch_checks.h"

#include <windows.h>
#include <shellapi.h>

#include "core/handover_event.h"

namespace korv::app {

std::vector<std::wstring> CommandLineArguments() {
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return args;
    // Starts at 1 to skip the program name; the array is released with LocalFree, as
    // CommandLineToArgvW requires.
    for (int i = 1; i < count; ++i) args.emplace_back(argv[i]);
    LocalFree(argv);
    return args;
}

bool LaunchEventExists() {
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE,
                              HandOverEventName(GetCurrentProcessId()).c_str());
    if (!event) return false;
    CloseHandle(event);
    return true;
}

bool DisableWow64Redirection() {
    // The Wow6432Node key serves as the test for 64-bit Windows; if it cannot be opened, the
    // function returns false without looking anything up.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);

    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return false;
    // Both must be present, as on every system that has the redirection.
    using Toggle = BOOL(WINAPI*)(PVOID*);
    using Enable = BOOLEAN(WINAPI*)(BOOLEAN);
    auto enable = reinterpret_cast<Enable>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64EnableWow64FsRedirection")));
    auto disable = reinterpret_cast<Toggle>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")));
    if (!enable || !disable) return false;
    PVOID saved = nullptr;  // never used to switch back
    return disable(&saved) != FALSE;
}

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (got == 0) return L"";
        // A result equal to the buffer size means the name was cut, so the loop doubles the buffer
        // (260, 520, 1040 characters and so on) until the name fits.
        if (got < path.size()) {
            path.resize(got);
            return path;
        }
        path.resize(path.size() * 2);  // cut: try a larger buffer
    }
}

}  // namespace korv::app
