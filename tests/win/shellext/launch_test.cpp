// Running a command: korvapp is started from the DLL's folder and receives
// the selection in its own window, and every way it can fail releases the
// shell's thread and tells the user.
#include <gtest/gtest.h>

#include <sstream>

#include "core/handover_event.h"
#include "ext_support.h"
#include "shellext/class_id.h"
#include "shellext/launch.h"

namespace korv::exttest {
namespace {

using Report = std::map<std::string, std::string>;

// The three programs are found once, at start-up, through BuiltFile: kProbe is installed as
// korvapp.exe when a test reads a report, kKorvapp opens a real window, and kStandIn behaves as
// the KORV_STAND_IN and KORV_STAND_IN_MS variables that the tests set.
const std::wstring kProbe = BuiltFile("tests/win/app/korvapp_probe.exe");
const std::wstring kKorvapp = BuiltFile("app/korvapp.exe");
const std::wstring kStandIn = BuiltFile("tests/win/shellext/stand_in/korv_ext_stand_in.exe");

// Polls every 100 ms until the report opens or `ms` has passed; ms = 30000 allows up to 301 tries.
// On timeout the empty Report makes each expected key read as "" instead of stopping the test.
Report ReadReport(const std::wstring& path, DWORD ms) {
    // The probe writes its report when it ends, after the intake.
    for (DWORD waited = 0; waited <= ms; waited += 100) {
        // Share mode 0 makes the open fail while any other handle to the file is still open, so a
        // report still held open by the probe is not read half written.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            // One ReadFile call of at most 1 MiB; resizing to `got` drops the unused zero bytes.
            std::string content(1 << 20, '\0');
            DWORD got = 0;
            ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr);
            CloseHandle(file);
            content.resize(got);
            Report report;
            std::istringstream lines(content);
            std::string line;
            // Each line is split at its first '=', so a value may itself hold '='; lines without
            // '=' are skipped, and a repeated key keeps its last value.
            while (std::getline(lines, line)) {
                size_t eq = line.find('=');
                if (eq != std::string::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
            }
            return report;
        }
        Sleep(100);
    }
    return {};
}

// Sets an environment variable of this process (which korvapp inherits)
// for the life of the object.
class ScopedEnvironment {
public:
    // Only children started while the object lives see the value; the destructor deletes the
    // variable instead of restoring any earlier value.
    ScopedEnvironment(const wchar_t* name, const std::wstring& value) : name_(name) {
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedEnvironment() { SetEnvironmentVariableW(name_, nullptr); }

private:
    // Only the pointer is kept, so `name` must outlive the object; every caller passes a string
    // literal.
    const wchar_t* name_;
};

// Everything a command needs: a registered copy of the DLL with `korvapp`
// beside it, a hidden window that invokes, and real files to select.
class Command : public ::testing::Test {
protected:
    // The apartment must exist before CoCreateInstance in invokeWith. owner_ is never shown; it is
    // passed as the invoking window so a test can check who owns an error box.
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        owner_ = CreateWindowW(L"STATIC", L"shell", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps the folders of two test processes apart.
        files_ = std::wstring(temp) + L"korv-ext-files-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(files_.c_str(), nullptr);
        report_ = files_ + L"\\probe.report";
        // Deleting a report left by an earlier run keeps ReadReport from returning stale values.
        DeleteFileW(report_.c_str());
    }
    void TearDown() override {
        // Unregistering comes before reset, while the DLL is still loaded from the folder that the
        // reset removes.
        if (folder_) {
            folder_->entry<HRESULT(WINAPI*)()>("DllUnregisterServer")();
            folder_.reset();
        }
        // Only the names the tests create are deleted, because RemoveDirectoryW fails on a folder
        // that is not empty.
        for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt", L"probe.report"})
            DeleteFileW((files_ + L"\\" + name).c_str());
        RemoveDirectoryW(files_.c_str());
        DestroyWindow(owner_);
        CoUninitialize();
    }

    // Each call builds a fresh folder; assigning to folder_ destroys any earlier one. The ASSERT
    // returns only from install, not from the calling test.
    void install(const std::wstring& korvapp) {
        folder_ = std::make_unique<ExtensionFolder>(korvapp);
        ASSERT_EQ(folder_->entry<HRESULT(WINAPI*)()>("DllRegisterServer")(), S_OK);
    }
    // CREATE_ALWAYS creates or empties the file so that the shell and the probe meet a path that
    // exists; the handle is closed at once.
    std::wstring file(const wchar_t* name) {
        std::wstring path = files_ + L"\\" + name;
        CloseHandle(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        return path;
    }

    // Does what the shell does for one menu and one chosen command; the
    // list of the data object changes to `pathsAtInvoke` after Initialize.
    HRESULT invoke(UINT command, const std::vector<std::wstring>& paths,
                   const std::vector<std::wstring>& pathsAtInvoke = {}) {
        // Create returns the object with one reference, owned here; the Release below drops only
        // that one, whatever the handler still holds.
        DropData* data = DropData::Create(paths);
        // The lambda runs between Initialize and QueryContextMenu, so a changed list shows whether
        // the handler reads the list again when the command is invoked.
        HRESULT hr = invokeWith(command, data, [&] {
            if (!pathsAtInvoke.empty()) data->setPaths(pathsAtInvoke);
        });
        data->Release();
        return hr;
    }
    // The default template argument lets callers omit `after`; the capture-less default lambda
    // converts to the plain function pointer type.
    template <typename AfterInitialize = void (*)()>
    HRESULT invokeWith(
        UINT command, IDataObject* data, AfterInitialize after = [] {}) {
        IShellExtInit* init = nullptr;
        HRESULT hr = CoCreateInstance(ext::kHandlerClassId, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellExtInit, reinterpret_cast<void**>(&init));
        // Only a creation failure is returned early; after that the InvokeCommand result is the
        // one reported.
        if (FAILED(hr)) return hr;
        init->Initialize(nullptr, data, nullptr);
        after();
        IContextMenu* menu = nullptr;
        init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&menu));
        HMENU popup = CreatePopupMenu();
        // Commands get identifiers from 1; the verb below is an offset from that first identifier,
        // not an identifier.
        menu->QueryContextMenu(popup, 0, 1, 100, CMF_NORMAL);
        CMINVOKECOMMANDINFO info{};
        info.cbSize = sizeof(info);
        info.hwnd = owner_;
        // The offset names the command as the shell does for a chosen item: 0 is "Change
        // Attributes", 1 "Use Current", 2 "Use Saved", and the probe's IntWMCopyData starts with
        // that number, e.g. "1|...".
        info.lpVerb = MAKEINTRESOURCEA(command);
        info.nShow = SW_SHOWNORMAL;
        hr = menu->InvokeCommand(&info);
        DestroyMenu(popup);
        menu->Release();
        init->Release();
        return hr;
    }

    std::unique_ptr<ExtensionFolder> folder_;
    HWND owner_ = nullptr;
    std::wstring files_, report_;
};

// The data object of the shell itself, for items of one folder.
IDataObject* ShellDataObject(const std::wstring& folder, const std::vector<std::wstring>& names) {
    IShellFolder* desktop = nullptr;
    IShellFolder* parent = nullptr;
    PIDLIST_RELATIVE folderId = nullptr;
    IDataObject* data = nullptr;
    std::wstring folderName = folder;
    // The folder is parsed to an ID list relative to the desktop and bound; each name is then
    // parsed relative to that folder.
    if (SUCCEEDED(SHGetDesktopFolder(&desktop)) &&
        SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, folderName.data(), nullptr, &folderId,
                                            nullptr)) &&
        SUCCEEDED(desktop->BindToObject(folderId, nullptr, IID_IShellFolder,
                                        reinterpret_cast<void**>(&parent)))) {
        std::vector<PITEMID_CHILD> children;
        for (std::wstring name : names) {
            PIDLIST_RELATIVE child = nullptr;
            if (SUCCEEDED(parent->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &child,
                                                   nullptr)))
                children.push_back(reinterpret_cast<PITEMID_CHILD>(child));
        }
        // A data object is asked for only when every name parsed; otherwise null is returned and
        // the test stops on its ASSERT.
        if (children.size() == names.size())
            parent->GetUIObjectOf(nullptr, static_cast<UINT>(children.size()),
                                  const_cast<PCUITEMID_CHILD_ARRAY>(children.data()),
                                  IID_IDataObject, nullptr, reinterpret_cast<void**>(&data));
        // GetUIObjectOf does not take the item IDs, so they are freed here either way.
        for (auto child : children) CoTaskMemFree(child);
    }
    if (parent) parent->Release();
    if (folderId) CoTaskMemFree(folderId);
    if (desktop) desktop->Release();
    // The caller owns the returned reference.
    return data;
}

// Uses the shell's own data object rather than DropData, so the handler's reading of a real
// CF_HDROP is covered.
TEST_F(Command, UseCurrentHandsTheShellsSelectionToTheStartedKorvapp) {
    install(kProbe);
    ScopedEnvironment out(L"KORV_PROBE_OUT", report_);
    const std::wstring a = file(L"a.txt"), b = file(L"b.txt"), c = file(L"c.txt");
    IDataObject* selection = ShellDataObject(files_, {L"a.txt", L"b.txt", L"c.txt"});
    ASSERT_TRUE(selection) << "the shell made no data object";
    ASSERT_EQ(invokeWith(1, selection), S_OK);
    selection->Release();
    Report report = ReadReport(report_, 30000);
    EXPECT_EQ(report["intake"], "1");
    // Each path is followed by '|', the command number first: "1|a|b|c|". IntPicked is the first
    // selected path.
    EXPECT_EQ(report["IntWMCopyData"], ToUtf8(L"1|" + a + L"|" + b + L"|" + c + L"|"));
    EXPECT_EQ(report["IntPicked"], ToUtf8(a));
    EXPECT_EQ(report["info"], "") << "korvapp found its event";
}

TEST_F(Command, TheListIsReadAgainAndLongPathsArriveWhole) {
    install(kProbe);
    ScopedEnvironment out(L"KORV_PROBE_OUT", report_);
    // "C:\" plus 150 + 1 + 150 + 4 characters gives 308, past MAX_PATH (260); the file never
    // exists, only its name travels.
    const std::wstring longPath = L"C:\\" + std::wstring(150, L'x') + L"\\" +
                                  std::wstring(150, L'y') + L".txt";
    const std::wstring b = file(L"b.txt");
    // Initialize sees only a.txt; the list becomes {longPath, b} before command 2 runs, so a
    // report naming longPath proves the list was read again.
    ASSERT_EQ(invoke(2, {file(L"a.txt")}, {longPath, b}), S_OK);
    Report report = ReadReport(report_, 30000);
    EXPECT_EQ(report["IntWMCopyData"], ToUtf8(L"2|" + longPath + L"|" + b + L"|"));
}

// The process id to match and the first main window found for it.
struct WindowTexts {
    DWORD pid;
    HWND main = nullptr;
};
// Stops the enumeration at the first top-level window of that process whose class is exactly
// "TMN_Form"; longer class names are cut to 15 characters and so never match.
BOOL CALLBACK findMain(HWND window, LPARAM param) {
    auto* w = reinterpret_cast<WindowTexts*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (pid == w->pid && lstrcmpW(cls, L"TMN_Form") == 0) {
        w->main = window;
        return FALSE;
    }
    return TRUE;
}
// Appends each window's text, at most 511 characters, and a newline, so snapshots can be compared
// as one string.
BOOL CALLBACK collectText(HWND window, LPARAM param) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    *reinterpret_cast<std::wstring*>(param) += std::wstring(text) + L"\n";
    return TRUE;
}
// The main window's own text comes first, then its children in enumeration order; any changed
// caption or control text makes two snapshots differ.
std::wstring AllTexts(HWND main) {
    std::wstring texts;
    collectText(main, reinterpret_cast<LPARAM>(&texts));
    EnumChildWindows(main, collectText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// A window of class "TMN_Form" in this process that counts the selections
// sent to it: to the extension, one more Korvane window already open.
int g_copyDataSeen = 0;
// Returning 1 answers WM_COPYDATA as handled; every other message takes the default path.
LRESULT CALLBACK countCopyData(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        ++g_copyDataSeen;
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(Command, WithKorvaneWindowsOpenTheNewSelectionReachesTheNewWindow) {
    install(kProbe);
    const std::wstring a = file(L"a.txt"), b = file(L"b.txt"), c = file(L"c.txt");
    // A real Korvane window, started by hand on c.
    std::wstring line = L"\"" + kKorvapp + L"\" \"0|" + c + L"|\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION old{};
    ASSERT_TRUE(CreateProcessW(kKorvapp.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &old));
    CloseHandle(old.hThread);
    WindowTexts oldWindow{old.dwProcessId};
    // Up to 300 tries 100 ms apart, about 30 s, for korvapp's window to appear.
    for (int i = 0; i < 300 && !oldWindow.main; ++i) {
        EnumWindows(findMain, reinterpret_cast<LPARAM>(&oldWindow));
        if (!oldWindow.main) Sleep(100);
    }
    ASSERT_TRUE(oldWindow.main) << "korvapp opened no window";
    // Waiting for input idle lets the window finish filling its controls before the texts are
    // taken.
    WaitForInputIdle(old.hProcess, 10000);
    const std::wstring before = AllTexts(oldWindow.main);

    // And one that tells whether a selection reached it, topmost, so that a
    // look-up by class name alone would find it before the new window.
    WNDCLASSW cls{};
    cls.lpfnWndProc = countCopyData;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"TMN_Form";
    RegisterClassW(&cls);
    // Same class name, in this process, topmost and visible; g_copyDataSeen staying 0 shows the
    // selection was not sent to the first window found by class.
    HWND counting = CreateWindowExW(WS_EX_TOPMOST, L"TMN_Form", L"Korvane 8", WS_POPUP | WS_VISIBLE,
                                    0, 0, 50, 50, nullptr, nullptr, cls.hInstance, nullptr);
    ASSERT_TRUE(counting);
    g_copyDataSeen = 0;

    {
        // The inner block limits the variable to the probe that invoke starts.
        ScopedEnvironment out(L"KORV_PROBE_OUT", report_);
        ASSERT_EQ(invoke(0, {a, b}), S_OK);
    }
    Report report = ReadReport(report_, 30000);
    EXPECT_EQ(report["intake"], "1");
    EXPECT_EQ(report["IntWMCopyData"], ToUtf8(L"0|" + a + L"|" + b + L"|"));
    EXPECT_EQ(g_copyDataSeen, 0);
    EXPECT_TRUE(IsWindow(oldWindow.main));
    EXPECT_EQ(AllTexts(oldWindow.main), before) << "the open window is unchanged";

    DestroyWindow(counting);
    UnregisterClassW(L"TMN_Form", cls.hInstance);
    // Ended without closing: closing would save the configuration.
    TerminateProcess(old.hProcess, 0);
    WaitForSingleObject(old.hProcess, 10000);
    CloseHandle(old.hProcess);
}

TEST_F(Command, AFailedStartIsToldInABoxOwnedByTheInvokingWindow) {
    struct Case {
        const char* name;
        std::wstring korvapp;  // empty: no korvapp.exe in the folder
        std::string messages;  // messages.ini, if any
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {"korvapp.exe missing", L"", "", L"Unable to execute Korvane (korvapp.exe)"},
        {"translated", L"", Utf16File(L"[Misc]\r\nMSG_GLNoMain=Korvane fehlt\r\n"),
         L"Korvane fehlt"},
        // The bound is 30 s; the box comes well before it.
        {"korvapp ends without signalling", kStandIn, "",
         L"Unable to execute Korvane (korvapp.exe)"},
    };
    // Applies to the third case only; the other two have no korvapp.exe to start.
    ScopedEnvironment mode(L"KORV_STAND_IN", L"exit");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty `korvapp` installs the DLL alone, so the start itself fails.
        install(c.korvapp);
        if (!c.messages.empty()) folder_->writeFile(L"messages.ini", c.messages);
        const std::wstring a = file(L"a.txt");
        // Twice: the first box loads what every later one shares, so the
        // handle counts of the second compare like with like.
        std::optional<DWORD> handles;
        // Counting starts again on the second run, after the first box has loaded what later boxes
        // share.
        for (int run = 0; run < 2; ++run) {
            handles = HandleCount();
            // The watcher starts first because invoke does not return until the box is answered;
            // it presses OK from its own thread.
            BoxWatcher watcher(15000);
            EXPECT_EQ(invoke(0, {a}), S_OK);
            ASSERT_TRUE(watcher.finish()) << "no message box";
            EXPECT_EQ(watcher.text, c.text);
            EXPECT_EQ(watcher.caption, L"Korvane");
            // The box must be owned by the window passed in CMINVOKECOMMANDINFO.
            EXPECT_EQ(watcher.owner, owner_);
        }
        if (handles) {
            EXPECT_EQ(HandleCount(), handles) << "a handle stayed open";
        }
        // Unregistering before the reset leaves nothing registered from this folder when the next
        // case installs its own.
        folder_->entry<HRESULT(WINAPI*)()>("DllUnregisterServer")();
        folder_.reset();
    }
    // The skip comes after the loop, so the box checks still ran and count as results.
    if (!HandleCount())
        GTEST_SKIP() << "this Wine does not count a process's handles; the boxes were checked";
}

// The launch on its own, with bounds a test can wait for.
TEST(Launch, EveryOutcomeReleasesTheCallerAndLeaksNoHandle) {
    // Set for every case; the "never signals" bound of 300 ms lies far below this 5000.
    ScopedEnvironment hangFor(L"KORV_STAND_IN_MS", L"5000");
    struct Case {
        const char* name;
        std::wstring program, mode;
        DWORD bound;
        ext::LaunchResult result;
    };
    const std::vector<Case> cases = {
        {"missing program", L"C:\\nowhere\\korvapp.exe", L"exit", 60000,
         ext::LaunchResult::NotStarted},
        {"ends without signalling", kStandIn, L"exit", 60000,
         ext::LaunchResult::EndedWithoutSignal},
        {"never signals", kStandIn, L"hang", 300, ext::LaunchResult::NoSignalInTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment mode(L"KORV_STAND_IN", c.mode);
        const auto handles = HandleCount();
        const ext::LaunchOutcome outcome = ext::LaunchAndHandOver(c.program, L"0|C:\\a.txt|",
                                                                  c.bound);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_TRUE(ext::LaunchFailed(outcome));
        // Only cases that started a process carry a process id whose event can be looked up.
        if (outcome.processId) {
            // A named event lives while a handle to it is open.
            HANDLE event = OpenEventW(SYNCHRONIZE, FALSE,
                                      HandOverEventName(outcome.processId).c_str());
            // OpenEventW finds the named event only while some handle to it is open, so null shows
            // the launch closed its own.
            EXPECT_EQ(event, nullptr) << "the event handle stayed open";
            if (event) CloseHandle(event);
        }
        // The count is compared only where the system reports one.
        if (handles) {
            EXPECT_EQ(HandleCount(), handles);
        }
    }
}

}  // namespace
}  // namespace korv::exttest
