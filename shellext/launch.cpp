/*
 * Starts korvapp suspended and creates its hand-over event, named after the new process id, before
 * it runs a single instruction. It then resumes korvapp and waits until the event is signalled or
 * the process ends. After a signal it looks for korvapp's top-level window of class TMN_Form and
 * sends the hand-over text to it with WM_COPYDATA. The Handle wrapper closes the process, thread
 * and event handles on every return. LaunchFailed counts NoWindow and Delivered as successful
 * launches.
 */
#include "shellext/launch.h"

#include "core/handover_event.h"

namespace korv::ext {

namespace {

class Handle {
public:
    // Handle closes its handle once on destruction, and copying is forbidden so that no second
    // close can happen.
    explicit Handle(HANDLE h = nullptr) : h_(h) {}
    ~Handle() {
        if (h_) CloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

struct WindowSearch {
    DWORD processId;
    HWND found = nullptr;
};

BOOL CALLBACK MatchMainWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Windows that belong to other processes are skipped.
    if (owner != search->processId) return TRUE;
    wchar_t name[16] = {};
    // Longer class names are cut to 15 characters and then cannot equal "TMN_Form".
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"TMN_Form") != 0) return TRUE;
    search->found = window;
    // Returning FALSE stops EnumWindows at the first match.
    return FALSE;
}

HWND FindMainWindow(DWORD processId) {
    WindowSearch search{processId};
    EnumWindows(MatchMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

LaunchOutcome LaunchAndHandOver(const std::wstring& program, const std::wstring& handOver,
                                DWORD waitMs) {
    LaunchOutcome outcome;
    // The full path as the application name (no search), and quoted as the
    // command line: unquoted, a path with blanks would reach korvapp as
    // arguments.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // The process starts suspended so that the event exists before korvapp could look for it.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &info)) {
        outcome.error = GetLastError();
        return outcome;
    }
    Handle process(info.hProcess);
    Handle thread(info.hThread);
    outcome.processId = info.dwProcessId;

    // The event is auto-reset and starts non-signalled.
    Handle event(CreateEventW(nullptr, FALSE, FALSE, HandOverEventName(info.dwProcessId).c_str()));
    if (!event.get()) {
        // korvapp has not run a single instruction yet: without its event it
        // would only tell the user to right-click.
        outcome.error = GetLastError();
        TerminateProcess(process.get(), 1);
        return outcome;
    }
    ResumeThread(thread.get());

    HANDLE waits[2] = {event.get(), process.get()};
    // The event is first in the array: if it is signalled and the process has also ended, the
    // lower index is reported, so a signal given before exit still counts. The default case covers
    // both the timeout and WAIT_FAILED.
    switch (WaitForMultipleObjects(2, waits, FALSE, waitMs)) {
        case WAIT_OBJECT_0: break;
        case WAIT_OBJECT_0 + 1: outcome.result = LaunchResult::EndedWithoutSignal; return outcome;
        default: outcome.result = LaunchResult::NoSignalInTime; return outcome;
    }

    HWND window = FindMainWindow(info.dwProcessId);
    if (!window) {
        outcome.result = LaunchResult::NoWindow;
        return outcome;
    }
    // The buffer stays ours; korvapp copies the text while it handles the
    // message.
    std::wstring text = handOver;
    COPYDATASTRUCT data{};
    data.dwData = 0;
    // The size includes the terminating null; for example, "ab" gives 3 × 2 = 6 bytes.
    data.cbData = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    data.lpData = text.data();
    // SendMessageW returns only after korvapp has handled the message, so text stays valid while
    // korvapp copies it.
    outcome.reply = SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    outcome.result = LaunchResult::Delivered;
    return outcome;
}

bool LaunchFailed(const LaunchOutcome& outcome) {
    return outcome.result == LaunchResult::NotStarted ||
           outcome.result == LaunchResult::EndedWithoutSignal ||
           outcome.result == LaunchResult::NoSignalInTime;
}

}  // namespace korv::ext
