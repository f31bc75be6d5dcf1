/*
 * Helpers for Windows tests that start a built program as a child process and drive it from
 * outside. ChildProcess builds a quoted command line, can give the child a pipe for standard
 * output that output() drains without blocking, sets extra environment variables only around
 * CreateProcessW, and kills a child still running when destroyed. The window helpers find a
 * process's dialog, message box text and buttons by enumerating windows, and ListViewRows reads a
 * list view's cells through memory allocated in the child. The remaining functions map paths,
 * convert text and parse key=value output.
 */
#include "child_process.h"

#include <commctrl.h>

#include <algorithm>
#include <sstream>

namespace korv::apptest {

std::wstring WinPath(const std::string& unixPath) {
    std::wstring out = L"Z:";
    for (char c : unixPath) out += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return out;
}

// KORV_BINARY_DIR and relative are joined with a slash before the mapping.
std::wstring BuiltProgram(const char* relative) {
    return WinPath(std::string(KORV_BINARY_DIR) + "/" + relative);
}

namespace {
void appendQuoted(std::wstring& line, const std::wstring& arg) {
    line += L'"';
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        line.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        line += c;
    }
    line.append(slashes * 2, L'\\');  // before the closing quote
    line += L'"';
}
}  // namespace

// Every part, the program included, is quoted even without spaces, and parts are joined by single
// spaces.
std::wstring QuoteCommandLine(const std::wstring& program, const std::vector<std::wstring>& args) {
    std::wstring line;
    appendQuoted(line, program);
    for (const auto& arg : args) {
        line += L' ';
        appendQuoted(line, arg);
    }
    return line;
}

// If the pipe or the process cannot be created, process_ is not set, so wait returns nullopt and
// the destructor has no child to stop.
ChildProcess::ChildProcess(const std::wstring& program, const std::vector<std::wstring>& args,
                           bool captureOutput,
                           const std::map<std::wstring, std::wstring>& environment) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    HANDLE outWrite = nullptr;
    if (captureOutput) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        // 1 << 20 asks for a 1 MiB pipe buffer; on failure the constructor returns before touching
        // the environment.
        if (!CreatePipe(&outRead_, &outWrite, &inherit, 1 << 20)) return;
        // Only the write end stays inheritable, so the child gets that end alone.
        SetHandleInformation(outRead_, HANDLE_FLAG_INHERIT, 0);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = outWrite;
        // Standard error and input are passed through from this process; only standard output is
        // captured.
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    // The child inherits this process's environment, as the extension's
    // children do; the additions are set around the start.
    std::map<std::wstring, std::optional<std::wstring>> saved;
    // Each name's old value is saved before it is overwritten, nullopt when
    // GetEnvironmentVariableW returns 0.
    for (const auto& [name, value] : environment) {
        wchar_t buffer[32768];
        DWORD got = GetEnvironmentVariableW(name.c_str(), buffer, 32768);
        saved[name] = got ? std::optional<std::wstring>(buffer) : std::nullopt;
        SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
    std::wstring line = QuoteCommandLine(program, args);
    PROCESS_INFORMATION info{};
    // Handle inheritance follows captureOutput, so handles are passed on only when the pipe's
    // write end must reach the child; the thread handle is not needed and is closed at once.
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, captureOutput, 0, nullptr,
                       nullptr, &startup, &info)) {
        process_ = info.hProcess;
        pid_ = info.dwProcessId;
        CloseHandle(info.hThread);
    }
    // Passing nullptr removes a variable that was not set before.
    for (const auto& [name, value] : saved)
        SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
    // The parent's copy of the write end is closed, leaving it open only in the child and whatever
    // inherited it from there.
    if (outWrite) CloseHandle(outWrite);
}

// A child still running is killed with exit code 99 and given up to 5 s to end before its handle
// is closed.
ChildProcess::~ChildProcess() {
    if (process_) {
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, 5000);
        }
        CloseHandle(process_);
    }
    if (outRead_) CloseHandle(outRead_);
}

// The exit code once the process has ended within ms; nullopt on timeout or when no process was
// started.
std::optional<DWORD> ChildProcess::wait(DWORD ms) {
    if (!process_ || WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

std::string ChildProcess::output() {
    // Only what is in the pipe: a grandchild may have inherited its write end
    // and keep it open, so waiting for the end of the pipe could block.
    DWORD available = 0;
    // Reads as long as PeekNamedPipe reports bytes; output_ keeps what earlier calls read, so each
    // call returns the whole output so far.
    while (outRead_ && PeekNamedPipe(outRead_, nullptr, 0, nullptr, &available, nullptr) &&
           available > 0) {
        std::string chunk(available, '\0');
        DWORD got = 0;
        if (!ReadFile(outRead_, chunk.data(), available, &got, nullptr) || got == 0) break;
        output_.append(chunk, 0, got);
    }
    return output_;
}

namespace {
struct WindowSearch {
    DWORD pid;
    const wchar_t* className;
    HWND found = nullptr;
};

// At the first top-level window of the process whose class name matches case-insensitively, FALSE
// stops the enumeration.
BOOL CALLBACK matchWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    if (pid == search->pid && lstrcmpiW(name, search->className) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND FindProcessWindow(DWORD pid, const wchar_t* className) {
    WindowSearch search{pid, className};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::optional<std::wstring> WaitMessageBox(DWORD pid, DWORD ms, HWND* box) {
    HWND dialog = nullptr;
    std::wstring text;
    // Polls every 50 ms; with ms = 1000 that is up to 21 looks, at waited 0, 50, …, 1000. Only a
    // missing dialog gives nullopt; a dialog whose text never appeared comes back with empty text.
    for (DWORD waited = 0; waited <= ms; waited += 50) {
        // The dialog exists a moment before its controls: wait for the text,
        // the static control 0xFFFF of a message box.
        if ((dialog = FindProcessWindow(pid, L"#32770"))) {
            wchar_t buffer[4096] = {};
            GetDlgItemTextW(dialog, 0xFFFF, buffer, 4096);
            text = buffer;
            if (!text.empty()) break;
        }
        Sleep(50);
    }
    if (!dialog) return std::nullopt;
    if (box) *box = dialog;
    return text;
}

// PostMessageW queues the click and returns at once, so the box may still be open when this
// returns.
void PressOk(HWND box) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

namespace {
struct ButtonSearch {
    const wchar_t* caption;
    HWND parent;  // null: any
    HWND found = nullptr;
};

// Matches the Button class case-insensitively and the caption exactly, case included; when parent
// is set, only its direct children qualify.
BOOL CALLBACK matchButton(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ButtonSearch*>(param);
    wchar_t cls[64] = {}, text[256] = {};
    GetClassNameW(child, cls, 64);
    GetWindowTextW(child, text, 256);
    if (lstrcmpiW(cls, L"Button") == 0 && lstrcmpW(text, search->caption) == 0 &&
        (!search->parent || GetParent(child) == search->parent)) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

// EnumChildWindows visits every descendant, so this finds a button at any depth, whereas
// CommandButton takes only direct children of window.
HWND FindButton(HWND window, const wchar_t* caption) {
    ButtonSearch search{caption, nullptr};
    EnumChildWindows(window, matchButton, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND CommandButton(HWND window, const wchar_t* caption) {
    ButtonSearch search{caption, window};
    EnumChildWindows(window, matchButton, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The list view uses the LVITEMW pointer from the message inside its own process, so one block is
// allocated there: the LVITEMW followed by room for 1024 characters, with pszText pointing into
// that block. Nothing is returned if the process cannot be opened or the block not allocated.
std::vector<std::vector<std::wstring>> ListViewRows(DWORD pid, HWND list) {
    std::vector<std::vector<std::wstring>> rows;
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE,
                                       FALSE, pid);
    if (!process) return rows;
    constexpr size_t kTextChars = 1024;
    const size_t size = sizeof(LVITEMW) + kTextChars * sizeof(wchar_t);
    auto* remote = static_cast<uint8_t*>(
        VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (remote) {
        auto* remoteText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
        const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
        const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        // Each row gets one cell per header column.
        for (int row = 0; row < count; ++row) {
            std::vector<std::wstring>& cells = rows.emplace_back();
            for (int column = 0; column < columns; ++column) {
                LVITEMW item{};
                item.iSubItem = column;
                item.pszText = remoteText;
                item.cchTextMax = kTextChars;
                wchar_t text[kTextChars] = {};
                SIZE_T moved = 0;
                // If the item cannot be written, the row ends short.
                if (!WriteProcessMemory(process, remote, &item, sizeof item, &moved)) break;
                const auto length = static_cast<size_t>(
                    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote)));
                ReadProcessMemory(process, remoteText, text, sizeof text, &moved);
                // The returned length is clamped to 1023, the most the buffer holds before its
                // terminator.
                cells.emplace_back(text, std::min(length, kTextChars - 1));
            }
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return rows;
}

// Each line is split at its first '=', so a=b=c gives key a and value b=c; a trailing \r is
// dropped, lines without '=' are skipped and a repeated key keeps its last value.
std::map<std::string, std::string> ParseKeyValues(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Returns the raw bytes without conversion; a file that cannot be opened gives the same empty
// string as an empty file. Sharing write access lets it read a file another process still has open
// for writing.
std::string ReadUtf8File(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        content.append(buffer, got);
    CloseHandle(file);
    return content;
}

// The first call, without a buffer, returns the byte count; the second fills a string of exactly
// that size.
std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

}  // namespace korv::apptest
