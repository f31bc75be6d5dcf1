/*
 * Sets up and watches a shell extension under test: a copy of the built DLL sits in its own temp
 * folder and is loaded on demand, and files are written beside it in UTF-16 or UTF-8 with byte
 * order marks. A reference-counted data object hands a path list to the extension as a
 * dropped-file list. A background thread finds this process's dialog box, records its text,
 * caption and owner, and presses OK. Further helpers run a process with a timeout, copy a registry
 * tree into a map, and take a handle count confirmed by a probe.
 */
#include "ext_support.h"

#include <shellapi.h>

#include <chrono>

namespace korv::exttest {

// Prefixes drive Z:, turns each '/' into '\' and widens each char on its own, so only ASCII paths
// come through as they are; a build folder "/b" with "shellext/korvext.dll" gives
// "Z:\b\shellext\korvext.dll".
std::wstring BuiltFile(const char* relative) {
    std::wstring out = L"Z:";
    for (const char* c = KORV_BINARY_DIR; *c; ++c)
        out += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    out += L'\\';
    for (const char* c = relative; *c; ++c) out += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return out;
}

ExtensionFolder::ExtensionFolder(const std::wstring& korvapp) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The static counter and the process id give each folder a distinct name within this process
    // and across concurrent ones; the trailing backslash lets file names be appended directly.
    static int serial = 0;
    path_ = std::wstring(temp) + L"korv ext " + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++serial) + L"\\";
    CreateDirectoryW(path_.c_str(), nullptr);
    CopyFileW(BuiltFile("shellext/korvext.dll").c_str(), dll().c_str(), FALSE);
    if (!korvapp.empty()) CopyFileW(korvapp.c_str(), (path_ + L"korvapp.exe").c_str(), FALSE);
}

ExtensionFolder::~ExtensionFolder() {
    // The library is freed first so its file can be deleted; RemoveDirectoryW only removes an
    // empty folder, so a file still in use, or one not among the three named, keeps the folder in
    // place.
    if (module_) FreeLibrary(module_);
    // COM may still hold the DLL; whatever cannot go now stays in %TEMP%.
    for (const wchar_t* name : {L"korvapp.exe", L"messages.ini", L"korvext.dll"})
        DeleteFileW((path_ + name).c_str());
    RemoveDirectoryW(path_.c_str());
}

void ExtensionFolder::writeFile(const std::wstring& name, const std::string& bytes) const {
    HANDLE file = CreateFileW((path_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void ExtensionFolder::removeFile(const std::wstring& name) const {
    DeleteFileW((path_ + name).c_str());
}

HMODULE ExtensionFolder::module() {
    // Loads the copied DLL on the first call and caches the handle; while loading fails, each call
    // tries again and returns null.
    if (!module_) module_ = LoadLibraryW(dll().c_str());
    return module_;
}

std::string Utf16File(const std::wstring& text) {
    // A little-endian byte order mark, then each UTF-16 unit as its low byte and then its high
    // byte; L"A" gives FF FE 41 00.
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

std::string ToUtf8(const std::wstring& text) {
    // Returns early because a zero-length input makes WideCharToMultiByte fail; otherwise the
    // first call measures and the second converts into a buffer of that size.
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::string Utf8File(const std::wstring& text) { return "\xEF\xBB\xBF" + ToUtf8(text); }

DropData* DropData::Create(std::vector<std::wstring> paths, bool withList) {
    return new DropData(std::move(paths), withList);
}

STDMETHODIMP DropData::QueryInterface(REFIID riid, void** object) {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) DropData::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) DropData::Release() {
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP DropData::QueryGetData(FORMATETC* format) {
    // Offers only a CF_HDROP list in global memory, and only when the object was made with
    // withList, so without it every format is refused.
    return withList_ && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL)
               ? S_OK
               : DV_E_FORMATETC;
}

STDMETHODIMP DropData::GetData(FORMATETC* format, STGMEDIUM* medium) {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    // DROPFILES, then every path with its null, then one more null.
    size_t chars = 1;
    for (const auto& p : paths_) chars += p.size() + 1;
    // GHND zeroes the block, so each path's terminator and the final one come from zeroed memory
    // that the copy loop steps over; pFiles is the list's offset from the block start.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* out = reinterpret_cast<wchar_t*>(drop + 1);
    for (const auto& p : paths_) {
        std::copy(p.begin(), p.end(), out);
        out += p.size() + 1;
    }
    GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

BoxWatcher::BoxWatcher(DWORD ms) : thread_([this, ms] { watch(ms); }) {}

BoxWatcher::~BoxWatcher() {
    // Setting stop_ ends the watch loop at its next check, so destruction waits at most about one
    // 30 ms sleep and one window enumeration.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

// Waits for the watch to end, by a box seen or by the timeout, after which text, caption and owner
// can be read without racing the thread.
bool BoxWatcher::finish() {
    if (thread_.joinable()) thread_.join();
    return seen_;
}

namespace {
struct BoxSearch {
    HWND box = nullptr;
};
BOOL CALLBACK findOwnBox(HWND window, LPARAM param) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    // Matches a visible top-level window of this process with the dialog class #32770; returning
    // FALSE stops the enumeration at the first match.
    if (pid == GetCurrentProcessId() && IsWindowVisible(window) && lstrcmpW(cls, L"#32770") == 0) {
        reinterpret_cast<BoxSearch*>(param)->box = window;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

void BoxWatcher::watch(DWORD ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
        BoxSearch search;
        EnumWindows(findOwnBox, reinterpret_cast<LPARAM>(&search));
        wchar_t buffer[1024] = {};
        // The box exists a moment before its text: wait for the static 0xFFFF.
        if (search.box && GetDlgItemTextW(search.box, 0xFFFF, buffer, 1024) > 0) {
            text = buffer;
            GetWindowTextW(search.box, buffer, 1024);
            caption = buffer;
            owner = GetWindow(search.box, GW_OWNER);
            seen_ = true;
            // Posting an OK click closes the box, so the code that opened it can go on.
            PostMessageW(search.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return;
        }
        Sleep(30);
    }
}

std::optional<DWORD> RunAndWait(const std::wstring& commandLine, DWORD ms) {
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return std::nullopt;
    CloseHandle(info.hThread);
    std::optional<DWORD> code;
    if (WaitForSingleObject(info.hProcess, ms) == WAIT_OBJECT_0) {
        DWORD exit = 0;
        GetExitCodeProcess(info.hProcess, &exit);
        code = exit;
    } else {
        // A process still running after ms milliseconds is ended with exit code 99 and reported as
        // nullopt, the same as one that could not start.
        TerminateProcess(info.hProcess, 99);
    }
    CloseHandle(info.hProcess);
    return code;
}

namespace {
void readTree(HKEY key, const std::wstring& prefix, std::map<std::wstring, RegValue>& out) {
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameSize = 256, type = 0, dataSize = 0;
        if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, nullptr, &dataSize) !=
            ERROR_SUCCESS)
            break;
        // The first call only sizes the value, and the second reads it into a zeroed buffer one
        // character larger; the text is cut at its first null, so a multi-string value keeps only
        // its first string.
        std::wstring data(dataSize / sizeof(wchar_t) + 1, L'\0');
        nameSize = 256;
        DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        RegEnumValueW(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                      &size);
        data.resize(wcsnlen(data.c_str(), data.size()));
        // A value Path under subkey A\B is stored as "A\B|Path"; values of the root key get an
        // empty prefix, as "|Path".
        out[prefix + L"|" + name] = RegValue{type, data};
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameSize = 256;
        if (RegEnumKeyExW(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            readTree(sub, prefix.empty() ? name : prefix + L"\\" + name, out);
            RegCloseKey(sub);
        }
    }
}
}  // namespace

std::optional<std::map<std::wstring, RegValue>> ReadClassesTree(const std::wstring& key) {
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &root) != ERROR_SUCCESS)
        return std::nullopt;
    std::map<std::wstring, RegValue> values;
    readTree(root, L"", values);
    RegCloseKey(root);
    return values;
}

std::optional<DWORD> HandleCount() {
    auto count = [] {
        DWORD n = 0;
        return GetProcessHandleCount(GetCurrentProcess(), &n) ? n : 0;
    };
    // Only a count that follows a new handle tells anything.
    const DWORD before = count();
    HANDLE probe = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const DWORD with = count();
    CloseHandle(probe);
    if (before == 0 || with != before + 1) return std::nullopt;
    return count();
}

}  // namespace korv::exttest
