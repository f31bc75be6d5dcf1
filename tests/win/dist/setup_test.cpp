// The setup program and its uninstaller, run for real: silent install into
// Program Files, the files, the Start-menu link, the "Apps and features"
// entry and the extension's registration in both registry views; korvapp
// started from the install folder; an upgrade over an earlier install; the
// uninstaller with and without removing the user's settings.
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <winver.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/win/app/child_process.h"

namespace korv::disttest {
namespace {

using apptest::ChildProcess;
using apptest::FindProcessWindow;
using apptest::ToUtf8;
using apptest::WinPath;

// KORV_SETUP_EXE and KORV_STAGE_DIR come from the build; the files in kStage are compared by size
// with the installed ones.
const std::wstring kSetup = WinPath(KORV_SETUP_EXE);
const std::wstring kStage = WinPath(KORV_STAGE_DIR);
// Prefixing L"" turns the narrow version macro into a wide literal by concatenation.
const std::wstring kVersion = L"" KORV_RELEASE_VERSION;
// Read in the 64-bit view under HKEY_LOCAL_MACHINE; its removal is what Uninstall waits for.
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Korvane";
const wchar_t kSettingsKey[] = L"Software\\Korvane";
const wchar_t kClsid[] = L"{4B7E19C2-6D35-4F08-9A1E-3C52D8F07B64}";
constexpr DWORD kRegistrationFailed = 3;  // the setup's documented exit code

// What setup installs, relative to the install folder.
std::vector<std::wstring> InstalledFiles() {
    // uninstall.exe is not in the list; the tests check it by name.
    std::vector<std::wstring> files{
        L"korvapp.exe",         L"korvext.dll", L"kv.pdf",
        L"LICENSE.txt",         L"README.txt",  L"lang\\messages.sample.ini",
        L"lang\\TRANSLATING.md"};
#ifdef KORV_WITH_EXT32
    // Only builds with KORV_WITH_EXT32 install the 32-bit extension.
    files.push_back(L"korvext32.dll");
#endif
    return files;
}

std::wstring KnownFolder(int csidl) {
    // Zero-filled so a failed lookup yields an empty string.
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Computed at static initialisation, before any test runs.
const std::wstring kInstallDir = KnownFolder(CSIDL_PROGRAM_FILES) + L"\\Korvane";
const std::wstring kGuideLink = KnownFolder(CSIDL_COMMON_PROGRAMS) +
                                L"\\Korvane\\Korvane User Guide.lnk";

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<ULONGLONG> FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    // Joins the two 32-bit halves; a missing file gives nullopt, which tests assert on before
    // comparing.
    return (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Defaults to the 64-bit view so a 32-bit test build still reads what setup wrote there rather
// than the redirected view.
bool KeyExists(HKEY root, const std::wstring& path, REGSAM view = KEY_WOW64_64KEY) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::optional<std::wstring> ReadString(HKEY root, const std::wstring& path, const wchar_t* name,
                                       REGSAM view = KEY_WOW64_64KEY) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return std::nullopt;
    wchar_t data[1024] = {};
    // One wchar_t is held back so the zeroed last slot always terminates, even for a stored string
    // without its own terminator; a longer value fails the query and gives nullopt.
    DWORD size = sizeof(data) - sizeof(wchar_t), type = 0;
    LONG status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    // Only REG_SZ counts; a name of nullptr reads the key's default value.
    if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::wstring(data);
}

std::optional<DWORD> ReadDword(HKEY root, const std::wstring& path, const wchar_t* name) {
    DWORD value = 0, size = sizeof(value);
    // RRF_RT_REG_DWORD makes the call fail on any other type, giving nullopt.
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    // Case-insensitive, since the shell and the registry may return paths in another case than
    // kInstallDir.
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// Runs a command line as a shell would and waits for it; its exit code.
std::optional<DWORD> RunCommand(const std::wstring& commandLine, DWORD ms = 120000) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets a mutable copy.
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return std::nullopt;
    // The thread handle is not needed; only the process handle is waited on.
    CloseHandle(process.hThread);
    std::optional<DWORD> code;
    // The default waits two minutes; a process that outlives the wait is killed and reported as
    // nullopt, like one that never started.
    if (WaitForSingleObject(process.hProcess, ms) == WAIT_OBJECT_0) {
        DWORD exit = 0;
        GetExitCodeProcess(process.hProcess, &exit);
        code = exit;
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
    return code;
}

bool WaitUntil(const auto& done, DWORD ms) {
    // Polls every 100 ms: with ms = 1000, done runs up to ten times in the loop and once more
    // after it, so a condition met during the last sleep still counts.
    for (DWORD waited = 0; waited < ms; waited += 100) {
        if (done()) return true;
        Sleep(100);
    }
    return done();
}

// The version text of a binary's version resource.
std::wstring FileVersion(const std::wstring& path) {
    DWORD ignored = 0;
    // Empty on any failure, so a comparison with kVersion fails with the empty text shown.
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return L"";
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return L"";
    wchar_t* text = nullptr;
    UINT length = 0;
    // Only the one language and code-page block named in the path is read; a resource without it
    // gives an empty string.
    if (!VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileVersion",
                        reinterpret_cast<void**>(&text), &length))
        return L"";
    // length counts the terminator, which is dropped here.
    return std::wstring(text, length > 0 ? length - 1 : 0);
}

// The target of a shell link.
std::wstring LinkTarget(const std::wstring& link) {
    std::wstring target;
    // COM is set up and torn down on each call, so the caller needs no COM state of its own.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&shellLink)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(
                shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t path[MAX_PATH] = {};
            // Load reads the .lnk file and GetPath then gives its target; either failing leaves
            // target empty.
            if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
                SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0)))
                target = path;
            file->Release();
        }
        shellLink->Release();
    }
    CoUninitialize();
    return target;
}

// DllRegisterServer of the installed extension, called once: E_NOTIMPL
// while the extension's registration is not built. Calling it again after
// setup writes the same values that regsvr32 wrote.
HRESULT RegisterInstalledExtension() {
    // The static local runs the lambda once per process, so later calls return the cached result
    // without loading the DLL again.
    static const HRESULT result = [] {
        HMODULE dll = LoadLibraryW((kInstallDir + L"\\korvext.dll").c_str());
        // A load failure is reported as the Win32 error in HRESULT form, a missing export as
        // E_FAIL.
        if (!dll) return HRESULT_FROM_WIN32(GetLastError());
        auto registerServer = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(dll, "DllRegisterServer")));
        HRESULT hr = registerServer ? registerServer() : E_FAIL;
        FreeLibrary(dll);
        return hr;
    }();
    return result;
}

#ifdef KORV_WITH_EXT32
// 32-bit programs run here (Wine without its 32-bit half has none).
bool ThirtyTwoBitProgramsRun() {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    std::wstring regsvr32 = std::wstring(windows) + L"\\SysWOW64\\regsvr32.exe";
    if (!Exists(regsvr32)) return false;
    // Getting exit code 7 back from the 32-bit cmd.exe shows that 32-bit programs actually start,
    // not only that the files exist.
    auto code = RunCommand(L"\"" + std::wstring(windows) + L"\\SysWOW64\\cmd.exe\" /c exit 7",
                           30000);
    return code && *code == 7;
}
#endif

const wchar_t kSessionManager[] = L"System\\CurrentControlSet\\Control\\Session Manager";

// The files that Windows deletes or renames at the next restart, one line
// each: source, then target (empty for a deletion).
std::wstring PendingAtRestart() {
    HKEY key = nullptr;
    std::wstring all;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return all;
    DWORD size = 0;
    // The first query only gets the size; the second fills the buffer.
    if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) ==
        ERROR_SUCCESS) {
        // The extra character keeps a zero at the end; after the loop every null, the list's
        // closing ones included, is a newline, so a deletion shows as its source followed by two
        // newlines.
        all.resize(size / sizeof(wchar_t) + 1);
        RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(all.data()), &size);
        for (auto& c : all) c = c == L'\0' ? L'\n' : c;
    }
    RegCloseKey(key);
    return all;
}

// Drops the restart operations on the install folder that earlier tests
// left: no restart happens here, and the next test must see only its own.
void ForgetPendingInInstallFolder() {
    const std::wstring all = PendingAtRestart();
    std::vector<std::wstring> lines;
    // Splits on newlines; text after the last newline, if any, is dropped.
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find(L'\n', start);
        if (end == std::wstring::npos) break;
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    std::wstring kept;
    // Lines come in source/target pairs; pairs with an empty source, such as the list's closing
    // blanks, and those whose source contains kInstallDir are dropped, and the rest are rebuilt
    // null-separated.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i].empty() || lines[i].find(kInstallDir) != std::wstring::npos) continue;
        kept += lines[i] + L'\0' + lines[i + 1] + L'\0';
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    // With nothing left, the value is deleted instead of written empty.
    if (kept.empty()) {
        RegDeleteValueW(key, L"PendingFileRenameOperations");
    } else {
        // The extra null ends the REG_MULTI_SZ list.
        kept += L'\0';
        RegSetValueExW(key, L"PendingFileRenameOperations", 0, REG_MULTI_SZ,
                       reinterpret_cast<const BYTE*>(kept.data()),
                       DWORD(kept.size() * sizeof(wchar_t)));
    }
    RegCloseKey(key);
}

// The user's settings key as it was before the test, put back after it.
class SavedSettings {
public:
    // The backup name carries the process id; a stale backup left under the same id is deleted
    // first so the copy does not merge into it.
    SavedSettings()
        : backup_(L"Software\\KorvaneTest\\Setup-" + std::to_wstring(GetCurrentProcessId())) {
        RegDeleteTreeW(HKEY_CURRENT_USER, backup_.c_str());
        // existed_ is false when there was no settings key, so the destructor then leaves none.
        existed_ = copy(kSettingsKey, backup_.c_str());
    }
    ~SavedSettings() {
        // Whatever the test or the uninstaller left is dropped before the saved copy goes back.
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        if (existed_) copy(backup_.c_str(), kSettingsKey);
        RegDeleteTreeW(HKEY_CURRENT_USER, backup_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KorvaneTest");  // only when empty
    }

private:
    // False when from cannot be opened or the create or copy fails; target is closed only if it
    // was created.
    static bool copy(const wchar_t* from, const wchar_t* to) {
        HKEY source = nullptr, target = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, from, 0, KEY_READ, &source) != ERROR_SUCCESS)
            return false;
        bool ok = RegCreateKeyExW(HKEY_CURRENT_USER, to, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &target, nullptr) == ERROR_SUCCESS &&
                  RegCopyTreeW(source, nullptr, target) == ERROR_SUCCESS;
        if (target) RegCloseKey(target);
        RegCloseKey(source);
        return ok;
    }
    std::wstring backup_;
    bool existed_ = false;
};

void WriteSetting(const wchar_t* name, const std::wstring& value) {
    // RegSetKeyValueW creates kSettingsKey when it is absent; the size includes the terminator. A
    // failed ASSERT ends only this helper.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name, REG_SZ, value.c_str(),
                              DWORD((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

// settings_ is a member, so the user's settings are saved before SetUp and put back after
// TearDown, around both RemoveLeftovers calls.
class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Exists(kSetup)) << "no setup program at " << ToUtf8(kSetup);
        // Each test starts from no install, whatever an interrupted run left.
        RemoveLeftovers();
    }
    void TearDown() override { RemoveLeftovers(); }

    // Installs silently and checks the exit code: 0, or the code for an
    // extension that cannot register while its registration is not built.
    void Install() {
        auto code = RunCommand(L"\"" + kSetup + L"\" /S");
        ASSERT_TRUE(code) << "setup did not end";
        if (*code == 0) return;
        // Which registration failed (seen once under load): read before the
        // check below registers the extension itself.
        const bool registered64 =
            ReadString(HKEY_CLASSES_ROOT, std::wstring(L"CLSID\\") + kClsid, nullptr).has_value();
        // Accepted only when setup reports the registration failure and DllRegisterServer itself
        // answers E_NOTIMPL.
        if (*code == kRegistrationFailed && RegisterInstalledExtension() == E_NOTIMPL) return;
        // The message calls RegisterInstalledExtension again, which returns the cached first
        // result.
        FAIL() << "setup ended with " << *code
               << "; extension registered in the 64-bit view: " << (registered64 ? "yes" : "no")
               << "; DllRegisterServer: 0x" << std::hex
               << static_cast<unsigned long>(RegisterInstalledExtension());
    }

    // Runs the uninstaller as "Apps and features" does for a silent removal.
    // It hands over to a copy of itself in the temporary folder and returns
    // at once, so the end is awaited by its last step, the entry's removal.
    void Uninstall(const std::wstring& extraArgs) {
        auto quiet = ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString");
        ASSERT_TRUE(quiet);
        // extraArgs is appended directly, so it must start with a space, as " /REMOVESETTINGS"
        // does.
        auto code = RunCommand(*quiet + extraArgs);
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, 0u);
        // Up to a minute for the uninstaller's copy to delete the entry.
        ASSERT_TRUE(WaitUntil([] { return !KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey); }, 60000))
            << "the uninstaller did not finish";
    }

    // A previous run that stopped half-way: uninstall in place and wait.
    static void RemoveLeftovers() {
        const std::wstring uninstaller = kInstallDir + L"\\uninstall.exe";
        if (Exists(uninstaller)) {
            // Its exit code and a timeout are ignored; the steps below tidy up either way.
            RunCommand(L"\"" + uninstaller + L"\" /S _?=" + kInstallDir);
            // RemoveDirectoryW only removes an empty folder, so files a user added keep it in
            // place.
            DeleteFileW(uninstaller.c_str());
            RemoveDirectoryW(kInstallDir.c_str());
        }
        // Deleted in the 64-bit view even when no uninstaller was found, so a half-written entry
        // does not reach the next test; failure is ignored when there is none.
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_64KEY, 0);
        // Clears restart entries on the install folder, including any the uninstall above added.
        ForgetPendingInInstallFolder();
    }

    SavedSettings settings_;
};

TEST_F(Setup, SilentInstallPutsTheReleaseUnderProgramFilesWithItsLinkAndEntry) {
    Install();
    // Each installed file must exist and match the staged file's size.
    for (const auto& file : InstalledFiles()) {
        SCOPED_TRACE(ToUtf8(file));
        auto installed = FileSize(kInstallDir + L"\\" + file);
        ASSERT_TRUE(installed);
        EXPECT_EQ(installed, FileSize(kStage + L"\\" + file));
    }
    // uninstall.exe only needs to exist; kStage has no counterpart compared here.
    EXPECT_TRUE(Exists(kInstallDir + L"\\uninstall.exe"));
    // Both binaries carry the release version.
    EXPECT_EQ(FileVersion(kInstallDir + L"\\korvapp.exe"), kVersion);
    EXPECT_EQ(FileVersion(kInstallDir + L"\\korvext.dll"), kVersion);
#ifdef KORV_WITH_EXT32
    EXPECT_EQ(FileVersion(kInstallDir + L"\\korvext32.dll"), kVersion);
#endif

    EXPECT_TRUE(SameText(LinkTarget(kGuideLink), kInstallDir + L"\\kv.pdf"))
        << ToUtf8(LinkTarget(kGuideLink));

    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName"), L"Korvane");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), kVersion);
    // Any non-empty Publisher passes.
    EXPECT_TRUE(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"Publisher").value_or(L"") != L"");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"),
              L"\"" + kInstallDir + L"\\uninstall.exe\"");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString"),
              L"\"" + kInstallDir + L"\\uninstall.exe\" /S");
    // The size in KiB of what is installed, give or take the rounding of
    // each file and the folders themselves.
    ULONGLONG bytes = *FileSize(kInstallDir + L"\\uninstall.exe");
    for (const auto& file : InstalledFiles())
        bytes += FileSize(kInstallDir + L"\\" + file).value_or(0);
    auto size = ReadDword(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize");
    ASSERT_TRUE(size);
    // A worked case: 2,100,000 bytes in all is 2050 KiB after truncation, so EstimatedSize must
    // lie between 2050 and 2066.
    EXPECT_GE(*size, bytes / 1024);
    EXPECT_LE(*size, bytes / 1024 + 16);
}

// Skips the calling test while the extension cannot register.
#define SKIP_UNLESS_THE_EXTENSION_REGISTERS()                                                \
    if (RegisterInstalledExtension() == E_NOTIMPL)                                           \
        GTEST_SKIP()                                                                         \
            << "korvext.dll of this build does not register yet (DllRegisterServer answers " \
               "E_NOTIMPL)";                                                                 \
    ASSERT_EQ(RegisterInstalledExtension(), S_OK)

// Shared by the registration and uninstall tests, which read it in both registry views.
const std::wstring kClsidKey = std::wstring(L"CLSID\\") + kClsid;

TEST_F(Setup, RegistersTheExtensionForExplorerInThe64BitView) {
    Install();
    // Skips when the build's extension answers E_NOTIMPL; otherwise the cached registration must
    // be S_OK.
    SKIP_UNLESS_THE_EXTENSION_REGISTERS();
    // nullptr reads each key's default value: the class name here, the server path below.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kClsidKey, nullptr), L"KorvExt");
    auto server = ReadString(HKEY_CLASSES_ROOT, kClsidKey + L"\\InprocServer32", nullptr);
    ASSERT_TRUE(server);
    EXPECT_TRUE(SameText(*server, kInstallDir + L"\\korvext.dll")) << ToUtf8(*server);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kClsidKey + L"\\InprocServer32", L"ThreadingModel"),
              L"Apartment");
    // Each owner's handler key must hold the CLSID as its default value.
    for (const wchar_t* owner : {L"AllFilesystemObjects", L"Drive"}) {
        SCOPED_TRACE(ToUtf8(owner));
        EXPECT_EQ(
            ReadString(HKEY_CLASSES_ROOT,
                       std::wstring(owner) + L"\\shellex\\ContextMenuHandlers\\KorvExt", nullptr),
            kClsid);
    }
}

TEST_F(Setup, RegistersTheExtensionFor32BitProgramsInThe32BitView) {
#ifndef KORV_WITH_EXT32
    GTEST_SKIP()
        << "this release has no korvext32.dll, so there is nothing to register in the 32-bit view";
#else
    if (!ThirtyTwoBitProgramsRun())
        GTEST_SKIP()
            << "32-bit programs do not run here (no SysWOW64 regsvr32 that starts), so setup "
               "leaves the 32-bit view alone";
    Install();
    SKIP_UNLESS_THE_EXTENSION_REGISTERS();
    // KEY_WOW64_32KEY reads the view that 32-bit programs see, which must point at korvext32.dll.
    auto server32 = ReadString(HKEY_CLASSES_ROOT, kClsidKey + L"\\InprocServer32", nullptr,
                               KEY_WOW64_32KEY);
    ASSERT_TRUE(server32);
    EXPECT_TRUE(SameText(*server32, kInstallDir + L"\\korvext32.dll")) << ToUtf8(*server32);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kClsidKey, nullptr, KEY_WOW64_32KEY), L"KorvExt");
#endif
}

TEST_F(Setup, KorvappRunsFromTheInstallFolderOnASelection) {
    Install();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Named with the process id so runs side by side use separate files.
    const std::wstring item = std::wstring(temp) + L"korv-setup-item-" +
                              std::to_wstring(GetCurrentProcessId()) + L".txt";
    // An empty file is enough as the selected item.
    HANDLE file = CreateFileW(item.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    // The item's path goes in as one argument, wrapped as "0|path|".
    ChildProcess app(kInstallDir + L"\\korvapp.exe", {L"0|" + item + L"|"});
    ASSERT_TRUE(app.started());
    HWND window = nullptr;
    // window is set inside the lambda through the reference capture, so it is valid once WaitUntil
    // returns true; up to 20 s for a TMN_Form window.
    ASSERT_TRUE(WaitUntil(
        [&] { return (window = FindProcessWindow(app.pid(), L"TMN_Form")) != nullptr; }, 20000))
        << "no main window";
    // The demo's user ticks Simulation mode, presses Apply and waits for the
    // run's log: the installed program works on the selection.
    ChildProcess driver(apptest::BuiltProgram("tests/win/app/korv_demo_driver.exe"), {});
    auto driven = driver.wait(120000);
    ASSERT_TRUE(driven);
    EXPECT_EQ(*driven, 0u) << "the simulated run did not complete";
    // WM_CLOSE lets korvapp end on its own, and exit code 0 is expected.
    PostMessageW(window, WM_CLOSE, 0, 0);
    auto code = app.wait(20000);
    ASSERT_TRUE(code) << "korvapp did not close";
    EXPECT_EQ(*code, 0u);
    DeleteFileW(item.c_str());
}

TEST_F(Setup, InstallOverAnEarlierInstallReplacesTheFilesAndKeepsTheSettings) {
    Install();
    // A value setup does not write, checked after the second install.
    WriteSetting(L"SetupTestMark", L"kept");
    // An earlier version's guide, and an entry that says so.
    HANDLE guide = CreateFileW((kInstallDir + L"\\kv.pdf").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(guide, INVALID_HANDLE_VALUE);
    CloseHandle(guide);
    // CREATE_ALWAYS above left kv.pdf empty, so its size differs from the staged one; 8 bytes is
    // "0.9" and its terminator as wchar_t.
    ASSERT_EQ(
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion", REG_SZ, L"0.9", 8),
        ERROR_SUCCESS);

    // The second install must restore both the guide's size and DisplayVersion.
    Install();
    EXPECT_EQ(FileSize(kInstallDir + L"\\kv.pdf"), FileSize(kStage + L"\\kv.pdf"));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), kVersion);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, kSettingsKey, L"SetupTestMark"), L"kept");
    EXPECT_TRUE(Exists(kGuideLink));
}

FILETIME Modified(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A failed lookup leaves the zeroed FILETIME.
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// The files that setup moved aside in the install folder.
std::vector<std::wstring> MovedAside() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // Every *.tmp file in the install folder counts; none gives an empty list.
    HANDLE search = FindFirstFileW((kInstallDir + L"\\*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

TEST_F(Setup, InstallOverAnExtensionThatExplorerHoldsReplacesIt) {
    Install();
    const std::wstring dll = kInstallDir + L"\\korvext.dll";
    // The installed DLL stands for an earlier version: older, and loaded as
    // Explorer keeps it after its first context menu. A loaded DLL can be
    // neither overwritten nor deleted.
    const FILETIME earlier{0x2c6d8000, 0x01d5c03a};  // 2020-01-01
    // Opened only to set the write time, and closed before LoadLibraryW.
    HANDLE file = CreateFileW(dll.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &earlier));
    CloseHandle(file);
    // The loaded module makes the file undeletable, the situation the second install must cope
    // with.
    HMODULE held = LoadLibraryW(dll.c_str());
    ASSERT_TRUE(held);
    // Where deletion succeeds, setup would meet no locked file, so the test stops.
    ASSERT_FALSE(DeleteFileW(dll.c_str())) << "a loaded DLL can be deleted here; nothing to test";

    Install();
    const FILETIME now = Modified(dll);
    // Only a changed write time is required, not a particular one.
    EXPECT_NE(CompareFileTime(&now, &earlier), 0) << "the DLL in use was not replaced";
    EXPECT_EQ(FileSize(dll), FileSize(kStage + L"\\korvext.dll"));
    // The earlier file waits beside it for the next restart.
    auto aside = MovedAside();
    // Exactly one file moved aside: the held DLL.
    ASSERT_EQ(aside.size(), 1u);
    const std::wstring pending = PendingAtRestart();
    // The moved file's name must be scheduled in PendingFileRenameOperations.
    EXPECT_NE(pending.find(aside[0]), std::wstring::npos) << ToUtf8(pending);

    // The module is freed before the .tmp files are deleted; TearDown then drops the restart
    // entry.
    FreeLibrary(held);
    for (const auto& name : aside) DeleteFileW((kInstallDir + L"\\" + name).c_str());
}

TEST_F(Setup, UninstallRemovesWhatSetupInstalledAndTheSettingsOnlyWhenAsked) {
    struct Case {
        const wchar_t* args;
        bool settingsKept;
    };
    // Without arguments the settings stay, with /REMOVESETTINGS they go; each pass installs
    // afresh, since the previous pass uninstalled.
    for (const Case& c : {Case{L"", true}, Case{L" /REMOVESETTINGS", false}}) {
        SCOPED_TRACE(ToUtf8(c.args));
        Install();
        WriteSetting(L"SetupTestMark", L"mine");
        // Class keys are checked only when registration worked, since otherwise there is nothing
        // to remove.
        const bool registered = RegisterInstalledExtension() == S_OK;

        Uninstall(c.args);
        // The uninstaller's copy may still be removing files after the entry is gone, hence the
        // wait.
        EXPECT_TRUE(WaitUntil([] { return !Exists(kInstallDir); }, 20000))
            << "the install folder is still there";
        EXPECT_FALSE(Exists(kGuideLink));
        EXPECT_FALSE(Exists(KnownFolder(CSIDL_COMMON_PROGRAMS) + L"\\Korvane"));
        if (registered) {
            EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClsidKey));
            EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClsidKey, KEY_WOW64_32KEY));
            EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT,
                                   L"AllFilesystemObjects\\shellex\\ContextMenuHandlers\\KorvExt"));
            EXPECT_FALSE(
                KeyExists(HKEY_CLASSES_ROOT, L"Drive\\shellex\\ContextMenuHandlers\\KorvExt"));
        }
        // The settings go last: their removal is awaited like the entry's.
        WaitUntil([] { return !KeyExists(HKEY_CURRENT_USER, kSettingsKey); },
                  c.settingsKept ? 1000 : 20000);
        // WaitUntil's result is ignored; when the settings should stay, the wait is one second
        // only, and this check decides.
        EXPECT_EQ(KeyExists(HKEY_CURRENT_USER, kSettingsKey), c.settingsKept);
    }
}

TEST_F(Setup, UninstallWhileExplorerHoldsTheExtensionLeavesItForTheNextRestart) {
    Install();
    const std::wstring dll = kInstallDir + L"\\korvext.dll";
    // Holding the DLL keeps the uninstaller from deleting it and its folder.
    HMODULE held = LoadLibraryW(dll.c_str());
    ASSERT_TRUE(held);

    Uninstall(L"");
    // korvapp.exe's disappearance marks the end, since the folder itself stays until restart.
    EXPECT_TRUE(WaitUntil([] { return !Exists(kInstallDir + L"\\korvapp.exe"); }, 20000));
    EXPECT_FALSE(Exists(kGuideLink));
    // The DLL and then its folder are removed when Windows restarts.
    const std::wstring pending = PendingAtRestart();
    EXPECT_NE(pending.find(L"Korvane\\korvext.dll"), std::wstring::npos) << ToUtf8(pending);
    // The folder is scheduled too: its path with a trailing backslash, followed by the newline
    // that stands for the empty target.
    EXPECT_NE(pending.find(kInstallDir + L"\\\n"), std::wstring::npos) << ToUtf8(pending);

    // Removed here, since no restart comes; TearDown then drops the restart entries.
    FreeLibrary(held);
    DeleteFileW(dll.c_str());
    RemoveDirectoryW(kInstallDir.c_str());
}

TEST_F(Setup, UninstallKeepsATranslationTheUserAdded) {
    Install();
    // messages.ini is not among InstalledFiles, so it stands for a file the user added.
    const std::wstring messages = kInstallDir + L"\\messages.ini";
    HANDLE file = CreateFileW(messages.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    Uninstall(L"");
    // The folder stays because of messages.ini, so the end is awaited through korvapp.exe.
    EXPECT_TRUE(WaitUntil([] { return !Exists(kInstallDir + L"\\korvapp.exe"); }, 20000));
    EXPECT_TRUE(Exists(messages));
    // With the file gone, RemoveDirectoryW can delete the now empty folder.
    DeleteFileW(messages.c_str());
    RemoveDirectoryW(kInstallDir.c_str());
}

}  // namespace
}  // namespace korv::disttest
