// Plays the extension's side of the hand-over, call for call, so that tests
// can drive korvapp as a context-menu command does: start the program by its
// quoted path with no arguments and suspended, create the auto-reset event
// "KVDATA_Event_<its process id>" (not signalled), let it run, wait for the
// event (the program's end and a bound also end the wait), find the
// "TMN_Form" window of that process, send the hand-over string in
// WM_COPYDATA, close the handles.
//
// Usage: korv_handover_host <program.exe> <hand-over string> [--no-send]
//   --no-send  stops after the event: the WM_COPYDATA never arrives.
//
// The report goes to stdout, one key=value a line: pid, signalled, window,
// result. Exit code 0 when every step the mode asks for worked.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kSignalWaitMs = 30000;

void report(const char* key, unsigned long long value) {
    std::printf("%s=%llu\n", key, value);
    std::fflush(stdout);
}

struct WindowSearch {
    DWORD pid;
    HWND found = nullptr;
};

BOOL CALLBACK matchMainWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (pid != search->pid || lstrcmpW(name, L"TMN_Form") != 0) return TRUE;
    search->found = window;
    return FALSE;
}

// The "TMN_Form" window of the started program, never another one.
HWND findMainWindow(DWORD pid) {
    WindowSearch search{pid};
    EnumWindows(matchMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: korv_handover_host <program.exe> <hand-over> [--no-send]\n");
        return 2;
    }
    const std::wstring program = argv[1];
    std::wstring handOver = argv[2];
    const bool send = !(argc > 3 && std::wstring(argv[3]) == L"--no-send");

    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "CreateProcessW failed: %lu\n", GetLastError());
        return 3;
    }
    report("pid", process.dwProcessId);
    const std::wstring eventName = L"KVDATA_Event_" + std::to_wstring(process.dwProcessId);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, eventName.c_str());
    if (!event) {
        std::fprintf(stderr, "CreateEventW failed: %lu\n", GetLastError());
        TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return 3;
    }
    ResumeThread(process.hThread);

    int status = 0;
    HANDLE waits[2] = {event, process.hProcess};
    DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kSignalWaitMs);
    report("signalled", woke == WAIT_OBJECT_0 ? 1 : 0);
    if (woke != WAIT_OBJECT_0) status = 1;

    if (status == 0 && send) {
        // The window exists before the event is signalled.
        HWND window = findMainWindow(process.dwProcessId);
        report("window", window ? 1 : 0);
        if (window) {
            COPYDATASTRUCT data{};
            data.dwData = 0;
            data.cbData = static_cast<DWORD>((handOver.size() + 1) * sizeof(wchar_t));
            data.lpData = handOver.data();
            LRESULT result = SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
            report("result", static_cast<unsigned long long>(result));
            if (result != 1) status = 1;
        } else {
            status = 1;
        }
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(event);
    return status;
}
