// korvapp itself: a run on real files with options saved in the real
// registry, then "korvapp /undo", whose question is answered from here; and
// a run that a test hook ends abruptly in the middle, after which /undo
// puts back both the finished items and the one in doubt.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/data.h"
#include "core/fixed_dates.h"
#include "engine/undo/journal_file.h"
#include "sys/win32/win32_file_system.h"
#include "sys/win32/win32_registry.h"
#include "tests/win/sys/temp_folder.h"

namespace korv {
namespace {

const wchar_t kConfigRoot[] = L"Software\\Korvane";

std::wstring Korvapp() {
    std::wstring path = L"Z:" +
                        std::wstring(KORV_BINARY_DIR,
                                     KORV_BINARY_DIR + sizeof KORV_BINARY_DIR - 1) +
                        L"/app/korvapp.exe";
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// The user's configuration key, put back as it was when the test ends.
class SavedConfiguration {
public:
    SavedConfiguration()
        : backup_(L"Software\\KorvaneTest\\Undo-" + std::to_wstring(GetCurrentProcessId())) {
        RegDeleteTreeW(HKEY_CURRENT_USER, backup_.c_str());
        HKEY source = nullptr;
        existed_ = RegOpenKeyExW(HKEY_CURRENT_USER, kConfigRoot, 0, KEY_READ, &source) ==
                   ERROR_SUCCESS;
        if (existed_) {
            Copy(source, backup_);
            RegCloseKey(source);
        }
    }
    ~SavedConfiguration() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kConfigRoot);
        HKEY backup = nullptr;
        if (existed_ && RegOpenKeyExW(HKEY_CURRENT_USER, backup_.c_str(), 0, KEY_READ, &backup) ==
                            ERROR_SUCCESS) {
            Copy(backup, kConfigRoot);
            RegCloseKey(backup);
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, backup_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\KorvaneTest");  // only when empty
    }

private:
    static void Copy(HKEY from, const std::wstring& to) {
        HKEY target = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, to.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &target, nullptr) != ERROR_SUCCESS)
            return;
        RegCopyTreeW(from, nullptr, target);
        RegCloseKey(target);
    }
    std::wstring backup_;
    bool existed_ = false;
};

// A child process of korvapp, ended at the latest with the test.
class App {
public:
    explicit App(const std::wstring& argument) {
        std::wstring line = L"\"" + Korvapp() + L"\" \"" + argument + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                           &pi)) {
            process_ = pi.hProcess;
            pid_ = pi.dwProcessId;
            CloseHandle(pi.hThread);
        }
    }
    ~App() {
        if (!process_) return;
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
        CloseHandle(process_);
    }
    bool started() const { return process_ != nullptr; }
    std::optional<DWORD> wait(DWORD ms) {
        if (WaitForSingleObject(process_, ms) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return code;
    }
    // A top-level window of this process with that class, once it exists.
    HWND window(const wchar_t* className, DWORD ms) const {
        for (DWORD waited = 0; waited <= ms; waited += 50) {
            struct Search {
                DWORD pid;
                const wchar_t* cls;
                HWND found;
            } s{pid_, className, nullptr};
            EnumWindows(
                [](HWND w, LPARAM p) -> BOOL {
                    auto* s = reinterpret_cast<Search*>(p);
                    DWORD owner = 0;
                    wchar_t cls[64] = {};
                    GetWindowThreadProcessId(w, &owner);
                    GetClassNameW(w, cls, 64);
                    if (owner != s->pid || lstrcmpW(cls, s->cls) != 0) return TRUE;
                    s->found = w;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&s));
            if (s.found) return s.found;
            Sleep(50);
        }
        return nullptr;
    }

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// The window's own button with that caption, once it is enabled.
HWND EnabledButton(HWND window, const wchar_t* caption, DWORD ms) {
    for (DWORD waited = 0; waited <= ms; waited += 50) {
        for (HWND child = GetWindow(window, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t cls[64] = {}, text[256] = {};
            GetClassNameW(child, cls, 64);
            GetWindowTextW(child, text, 256);
            if (lstrcmpiW(cls, L"Button") == 0 && lstrcmpW(text, caption) == 0 &&
                IsWindowEnabled(child))
                return child;
        }
        Sleep(50);
    }
    return nullptr;
}

// The texts of a question box's controls.
std::wstring Texts(HWND box) {
    std::wstring texts;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM p) -> BOOL {
            wchar_t text[1024] = {};
            GetWindowTextW(child, text, 1024);
            *reinterpret_cast<std::wstring*>(p) += std::wstring(text) + L"\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

struct Item {
    std::wstring name;  // as created
    uint64_t modified;
};

uint64_t Ticks(const FILETIME& f) { return (uint64_t{f.dwHighDateTime} << 32) | f.dwLowDateTime; }

std::optional<WIN32_FIND_DATAW> Find(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(path.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(h);
    return data;
}

class UndoKorvapp : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = temp_ / L"Data";
        journals_ = temp_ / L"Local\\Korvane\\Undo";
        ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
        // Odd tick counts: only an exact restore matches them.
        for (const Item& item : items_) {
            HANDLE h = CreateFileW((root_ + L"\\" + item.name).c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            DWORD written = 0;
            WriteFile(h, "data", 4, &written, nullptr);
            const FILETIME m{static_cast<DWORD>(item.modified),
                             static_cast<DWORD>(item.modified >> 32)};
            SetFileTime(h, nullptr, nullptr, &m);
            CloseHandle(h);
        }
        // The saved options: hidden on, names in lower case, the modified
        // time three days later; no question before OK, and the window
        // closes after a clean run.
        TData saved(registry_);
        TFI& fi = saved.F_FI;
        fi.F_Hidden = cbChecked;
        fi.F_NameList = 35;
        fi.F_DateTime = true;
        fi.F_CreatedToggle = fi.F_AccessedToggle = fi.F_ModifiedToggle = true;
        fi.F_CreatedList = fi.F_AccessedList = 0;
        fi.F_ModifiedList = 15;
        fi.F_OffsetDay = 3;
        fi.F_SubDir = true;
        saved.F_Settings.F_OtherShow = false;
        saved.F_Settings.F_OtherOK = false;
        RegDeleteTreeW(HKEY_CURRENT_USER, kConfigRoot);
        saved.WriteFileConfig();
        saved.WriteSettingsConfig();
        SetEnvironmentVariableW(L"KORV_UNDO_ROOT", journals_.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"KORV_UNDO_ROOT", nullptr);
        SetEnvironmentVariableW(L"KORV_TEST_KILL_AT_ITEM", nullptr);
    }

    // korvapp on the folder with the saved options: OK, then the run.
    DWORD RunWithOk() {
        App app(L"2|" + root_ + L"|");
        EXPECT_TRUE(app.started());
        HWND window = app.window(L"TMN_Form", 20000);
        EXPECT_TRUE(window) << "no main window";
        HWND ok = window ? EnabledButton(window, L"OK", 20000) : nullptr;
        EXPECT_TRUE(ok) << "no OK button";
        if (ok) PostMessageW(ok, BM_CLICK, 0, 0);
        const auto code = app.wait(60000);
        EXPECT_TRUE(code) << "korvapp did not end after the run";
        return code.value_or(~0u);
    }

    // korvapp /undo: the question names the run; Yes; the items come back.
    void UndoWithKorvapp() {
        App app(L"/undo");
        ASSERT_TRUE(app.started());
        HWND box = app.window(L"#32770", 20000);
        for (int i = 0; i < 100 && box && !GetDlgItem(box, IDYES); ++i) Sleep(50);
        ASSERT_TRUE(box && GetDlgItem(box, IDYES)) << "no question before the undo";
        const std::wstring texts = Texts(box);
        EXPECT_NE(texts.find(L"Undo the run of"), std::wstring::npos)
            << std::string(texts.begin(), texts.end());
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
        // A complete undo marks the journal undone, after the last item.
        Win32FileSystem fs;
        JournalFolder folder(fs, journals_);
        bool marked = false;
        for (int i = 0; i < 400 && !(marked = folder.NewestNotUndone().empty()); ++i) Sleep(50);
        EXPECT_TRUE(marked) << "the journal was not marked undone";
        if (HWND window = app.window(L"TMN_Form", 1000)) PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(app.wait(20000)) << "korvapp /undo did not close";
    }

    // Each item under its own name and stamp; true if so for every one.
    void ExpectAsCreated() {
        for (const Item& item : items_) {
            const auto found = Find(root_ + L"\\" + item.name);
            ASSERT_TRUE(found) << std::string(item.name.begin(), item.name.end());
            EXPECT_EQ(std::wstring(found->cFileName), item.name);
            EXPECT_FALSE(found->dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
            EXPECT_EQ(Ticks(found->ftLastWriteTime), item.modified);
        }
    }
    size_t Changed() {
        size_t n = 0;
        for (const Item& item : items_)
            if (const auto found = Find(root_ + L"\\" + item.name))
                n += std::wstring(found->cFileName) != item.name;
        return n;
    }

    SavedConfiguration config_;
    Win32Registry registry_;
    test::TempFolder temp_;
    std::wstring root_, journals_;
    const std::vector<Item> items_ = {{L"Alpha.TXT", 130000000012345671ull},
                                      {L"Beta.Log", 130100000012345673ull},
                                      {L"Gamma.DAT", 130200000012345677ull},
                                      {L"Delta.Txt", 130300000012345679ull}};
};

TEST_F(UndoKorvapp, RunThenUndoPutsEveryItemBack) {
    ASSERT_EQ(RunWithOk(), 0u);
    ASSERT_EQ(Changed(), items_.size()) << "the run did not rename every item";
    UndoWithKorvapp();
    ExpectAsCreated();
}

TEST_F(UndoKorvapp, RunEndedAbruptlyIsUndoneWithItsItemInDoubt) {
    // Item 1 is the selected folder; the hook ends korvapp after the writes
    // of item 3 (the second file), before its DONE record.
    SetEnvironmentVariableW(L"KORV_TEST_KILL_AT_ITEM", L"3");
    ASSERT_EQ(RunWithOk(), 86u) << "the hook did not end korvapp";
    SetEnvironmentVariableW(L"KORV_TEST_KILL_AT_ITEM", nullptr);
    const size_t changed = Changed();
    ASSERT_EQ(changed, 2u) << "one finished item and the one in doubt";
    UndoWithKorvapp();
    ExpectAsCreated();
}

}  // namespace
}  // namespace korv
