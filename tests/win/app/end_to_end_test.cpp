// korvapp itself, in command-line mode, on real files with file options saved
// in the real registry: OK is pressed through the window from this process,
// the question is answered, and the files, the window and the saved
// configuration are checked afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "tests/win/sys/temp_folder.h"
#include "core/data.h"
#include "sys/win32/win32_registry.h"

namespace korv::apptest {
namespace {

const std::wstring kKorvapp = BuiltProgram("app/korvapp.exe");
const wchar_t kConfigRoot[] = L"Software\\Korvane";

// The user's configuration key as it was before the test, put back after it:
// korvapp reads and writes the real key, which other tests of this program
// expect to hold what they left there.
class SavedConfiguration {
public:
    SavedConfiguration() {
        backup_ = L"Software\\KorvaneTest\\Saved-" + std::to_wstring(GetCurrentProcessId());
        RegDeleteTreeW(HKEY_CURRENT_USER, backup_.c_str());
        HKEY source = nullptr;
        existed_ = RegOpenKeyExW(HKEY_CURRENT_USER, kConfigRoot, 0, KEY_READ, &source) ==
                   ERROR_SUCCESS;
        if (existed_) {
            copied_ = copyTree(source, backup_);
            RegCloseKey(source);
        }
    }
    ~SavedConfiguration() {
        RegDeleteTreeW(HKEY_CURRENT_USER, kConfigRoot);
        if (existed_ && copied_) {
            HKEY backup = nullptr;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, backup_.c_str(), 0, KEY_READ, &backup) ==
                ERROR_SUCCESS) {
                copyTree(backup, kConfigRoot);
                RegCloseKey(backup);
            }
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, backup_.c_str());
        HKEY parent = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\KorvaneTest", 0, KEY_READ, &parent) ==
            ERROR_SUCCESS) {
            DWORD subKeys = 0, values = 0;
            RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, nullptr);
            RegCloseKey(parent);
            if (subKeys == 0 && values == 0)
                RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KorvaneTest");
        }
    }
    bool saved() const { return !existed_ || copied_; }

private:
    static bool copyTree(HKEY from, const std::wstring& to) {
        HKEY target = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, to.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &target, nullptr) != ERROR_SUCCESS)
            return false;
        bool ok = RegCopyTreeW(from, nullptr, target) == ERROR_SUCCESS;
        RegCloseKey(target);
        return ok;
    }
    std::wstring backup_;
    bool existed_ = false;
    bool copied_ = false;
};

// FILETIME of a UTC calendar time.
FILETIME Utc(WORD year, WORD month, WORD day, WORD hour) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

uint64_t Ticks(const FILETIME& ft) {
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

struct Found {
    std::wstring name;  // as stored, with its case
    DWORD attributes = 0;
    FILETIME modified{};
};

std::optional<Found> FindExact(const std::wstring& folder, const std::wstring& nameAnyCase) {
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((folder + L"\\" + nameAnyCase).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(search);
    return Found{data.cFileName, data.dwFileAttributes, data.ftLastWriteTime};
}

// A box of another process, with the texts of its controls.
struct Dialog {
    HWND window = nullptr;
    std::wstring texts;  // every child's text, one per line
};

BOOL CALLBACK collectText(HWND child, LPARAM param) {
    wchar_t text[1024] = {};
    GetWindowTextW(child, text, 1024);
    if (text[0]) *reinterpret_cast<std::wstring*>(param) += std::wstring(text) + L"\n";
    return TRUE;
}

// The question box (a task dialog or a message box, both "#32770") of `pid`
// once its text is in place.
std::optional<Dialog> WaitQuestion(DWORD pid, const std::wstring& text, DWORD ms) {
    for (DWORD waited = 0; waited <= ms; waited += 50) {
        if (HWND box = FindProcessWindow(pid, L"#32770")) {
            Dialog d{box, {}};
            EnumChildWindows(box, collectText, reinterpret_cast<LPARAM>(&d.texts));
            if (d.texts.find(text) != std::wstring::npos && GetDlgItem(box, IDYES)) return d;
        }
        Sleep(50);
    }
    return std::nullopt;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config_.saved()) << "could not save the configuration key";
        ASSERT_NE(GetFileAttributesW(root_.c_str()), INVALID_FILE_ATTRIBUTES) << "no temp folder";
    }

    void file(const std::wstring& relative, const FILETIME& modified) {
        HANDLE h = CreateFileW((root_ + L"\\" + relative).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << ToUtf8(relative);
        DWORD written = 0;
        WriteFile(h, "data", 4, &written, nullptr);
        ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &modified));
        CloseHandle(h);
    }
    void folder(const std::wstring& relative) {
        ASSERT_TRUE(CreateDirectoryW((root_ + L"\\" + relative).c_str(), nullptr));
    }

    SavedConfiguration config_;
    Win32Registry registry_;
    test::TempFolder folder_;  // removed with its content after the test
    std::wstring root_ = folder_.path();
};

TEST_F(EndToEnd, OkAppliesTheSavedFileOptionsToTheFolderTreeThenClosesAndSaves) {
    // Far from a daylight-saving change, so three days are 72 hours.
    const FILETIME before = Utc(2021, 6, 10, 10);
    const uint64_t threeDays = 3ull * 24 * 3600 * 10000000ull;
    folder(L"Sub");
    folder(L"Sub\\Deeper");
    file(L"Alpha.TXT", before);
    file(L"Sub\\Beta.Log", before);
    file(L"Sub\\Deeper\\GAMMA.DAT", before);

    {
        // The saved options, written by the store as korvapp reads them:
        // hidden on, names and extensions lower case, the modified stamp
        // three days later, created and accessed left alone, sub-folders
        // included; the window closes after a clean run.
        TData saved(registry_);
        TFI& fi = saved.F_FI;
        fi.F_Hidden = cbChecked;
        fi.F_NameList = 35;
        fi.F_DateTime = true;
        fi.F_CreatedToggle = true;
        fi.F_CreatedList = 0;
        fi.F_AccessedToggle = true;
        fi.F_AccessedList = 0;
        fi.F_ModifiedToggle = true;
        fi.F_ModifiedList = 15;
        fi.F_OffsetDay = 3;
        fi.F_SubDir = true;
        saved.F_Settings.F_OtherShow = false;
        RegDeleteTreeW(HKEY_CURRENT_USER, kConfigRoot);
        saved.WriteFileConfig();
        saved.WriteSettingsConfig();
        auto position = registry_.readValue(saved.keys().globalSettings(), L"PosMN");
        ASSERT_TRUE(position && position->asString() == L"") << "no window position yet";
    }

    ChildProcess app(kKorvapp, {L"2|" + root_ + L"|"});
    ASSERT_TRUE(app.started());
    HWND window = nullptr;
    for (int i = 0; i < 400 && !(window = FindProcessWindow(app.pid(), L"TMN_Form")); ++i)
        Sleep(50);
    ASSERT_TRUE(window) << "no main window";
    // The window exists a moment before its controls. Verb 2 marks the
    // options as changed: OK is enabled as soon as the pages are filled.
    HWND ok = nullptr;
    for (int i = 0; i < 400 && !((ok = CommandButton(window, L"OK")) && IsWindowEnabled(ok)); ++i)
        Sleep(50);
    ASSERT_TRUE(ok) << "no OK button";
    ASSERT_TRUE(IsWindowEnabled(ok));
    // Posted: the click runs a modal question and the whole run.
    PostMessageW(ok, BM_CLICK, 0, 0);

    auto question = WaitQuestion(app.pid(), L"Do you really want to apply the changes ?", 15000);
    ASSERT_TRUE(question) << "no question before OK applies the changes";
    PostMessageW(question->window, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(question->window, IDYES)));

    auto code = app.wait(60000);
    ASSERT_TRUE(code) << "the window did not close after a clean run";
    EXPECT_EQ(*code, 0u);

    struct Expected {
        const wchar_t* folder;
        const wchar_t* name;
    };
    for (const Expected& e : {Expected{L"", L"alpha.txt"}, Expected{L"\\Sub", L"beta.log"},
                              Expected{L"\\Sub\\Deeper", L"gamma.dat"}}) {
        SCOPED_TRACE(ToUtf8(e.name));
        auto found = FindExact(root_ + e.folder, e.name);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->name, e.name);
        EXPECT_TRUE(found->attributes & FILE_ATTRIBUTE_HIDDEN);
        EXPECT_EQ(Ticks(found->modified), Ticks(before) + threeDays);
    }
    // The folders are no files: their names and attributes stay.
    auto sub = FindExact(root_, L"Sub");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->name, L"Sub");
    EXPECT_FALSE(sub->attributes & FILE_ATTRIBUTE_HIDDEN);

    // Closing wrote the configuration: the window's place, and the options
    // the window took from its records.
    TData written(registry_);
    auto position = registry_.readValue(written.keys().globalSettings(), L"PosMN");
    ASSERT_TRUE(position);
    const std::wstring place = position->asString().value_or(L"");
    EXPECT_TRUE(place.ends_with(L",0,0")) << ToUtf8(place);
    auto version = registry_.readValue(kConfigRoot, L"Version");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->asString(), L"8.0b");
    written.ReadFileConfig();
    EXPECT_EQ(written.F_FI.F_NameList, 35);
    EXPECT_EQ(written.F_FI.F_Hidden, cbChecked);
    EXPECT_EQ(written.F_FI.F_OffsetDay, 3);
}

}  // namespace
}  // namespace korv::apptest
