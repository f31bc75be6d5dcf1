// Plays the extension's side of the hand-over, call for call, so that tests
// can drive korvapp as a context-menu command does:
//   create "KVDATA_Event" (auto-reset, not signalled), start the program with
//   no arguments, wait for the event, FindWindowW("TMN_Form"), send the
//   hand-over string in WM_COPYDATA, close the handles.
//
// Usage: korv_handover_host <program.exe> <hand-over string> [--no-send]
//   --no-send  stops after the event: the WM_COPYDATA never arrives.
//
// Unlike the extension, the waits are bounded, so that a broken program fails
// a test instead of hanging it. The report goes to stdout, one key=value a
// line: pid, signalled, window, foreign_window, result. Exit code 0 when
// every step the mode asks for worked.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kSignalWaitMs = 30000;
constexpr DWORD kFindWindowWaitMs = 5000;

void report(const char* key, unsigned long long value) {
    std::printf("%s=%llu\n", key, value);
    std::fflush(stdout);
}

DWORD windowProcess(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

// The window the extension would find: the first of class "TMN_Form". Under
// test, windows of other test programs may share the desktop; such a find is
// reported, and the started program's own window is taken instead.
HWND findMainWindow(DWORD pid, bool& foreign) {
    foreign = false;
    HWND found = FindWindowW(L"TMN_Form", nullptr);
    if (!found || windowProcess(found) == pid) return found;
    foreign = true;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"TMN_Form", nullptr); w;
         w = FindWindowExW(nullptr, w, L"TMN_Form", nullptr))
        if (windowProcess(w) == pid) return w;
    return nullptr;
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

    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, L"KVDATA_Event");
    if (!event) {
        std::fprintf(stderr, "CreateEventW failed: %lu\n", GetLastError());
        return 3;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "CreateProcessW failed: %lu\n", GetLastError());
        CloseHandle(event);
        return 3;
    }
    report("pid", process.dwProcessId);

    int status = 0;
    // The extension waits on the event alone; here the program's end also
    // ends the wait, and so does a time-out.
    HANDLE waits[2] = {event, process.hProcess};
    DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kSignalWaitMs);
    report("signalled", woke == WAIT_OBJECT_0 ? 1 : 0);
    if (woke != WAIT_OBJECT_0) status = 1;

    if (status == 0 && send) {
        bool foreign = false;
        HWND window = nullptr;
        // The window exists before the event is signalled; the loop only
        // covers a foreign window that hides ours for a moment.
        for (DWORD waited = 0; !window && waited <= kFindWindowWaitMs; waited += 50) {
            window = findMainWindow(process.dwProcessId, foreign);
            if (!window) Sleep(50);
        }
        report("window", window ? 1 : 0);
        report("foreign_window", foreign ? 1 : 0);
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
