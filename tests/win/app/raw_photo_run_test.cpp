// korvapp itself, under Wine, shifting the photo date of one file of each
// photo format in a folder: the saved options have the photo row on, OK is
// pressed through the window, and the files, the log and the detailed
// report are checked after the run: each photo's row shows its old and new
// date as a JPEG's does. A file the store refuses is a failure with its
// reason.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "core/data.h"
#include "engine/photo/photo_date.h"
#include "sys/win32/win32_file_system.h"
#include "sys/win32/win32_registry.h"
#include "tests/unit/photo/photo_fixtures.h"
#include "tests/support/test_dates.h"

namespace korv::apptest {
namespace {

const std::wstring kKorvapp = BuiltProgram("app/korvapp.exe");
const wchar_t kConfigRoot[] = L"Software\\Korvane";

using Bytes = std::vector<uint8_t>;

Bytes Fixture(const std::string& name) {
    std::ifstream f(std::string(KORV_SOURCE_DIR) + "/tests/fixtures/photo/" + name,
                    std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// One photo of the run: its fixture, what the store must do with it, and
// what the log says of it after its line (empty: nothing).
struct PhotoCase {
    const char* fixture;  // under tests/fixtures/photo/
    const wchar_t* name;  // in the run's folder
    bool shifted;         // false: refused, left byte for byte
    const wchar_t* logLine;
};
const PhotoCase kPhotos[] = {
    {"raw/a.dng", L"a.dng", true, L"a.dng: dates left unchanged: DNG preview dates"},
    {"raw/b.nef", L"b.nef", true, nullptr},
    {"raw/c.cr2", L"c.cr2", true, L"c.cr2: dates left unchanged: maker-note dates"},
    {"raw/d.arw", L"d.arw", true, L"d.arw: dates left unchanged: maker-note dates"},
    {"raw/e.pef", L"e.pef", true, L"e.pef: dates left unchanged: maker-note dates"},
    {"raw/f.orf", L"f.orf", true, L"f.orf: dates left unchanged: maker-note dates"},
    {"raw/g.rw2", L"g.rw2", true, L"g.rw2: dates left unchanged: maker-note dates"},
    {"raw/h.raf", L"h.raf", true, nullptr},
    {"png/exif_xmp.png", L"p.png", true, nullptr},
    {"png/compressed_xmp.png", L"pz.png", true, L"pz.png: dates left unchanged: compressed XMP"},
    {"webp/lossy_exif_xmp.webp", L"w.webp", true, nullptr},
    {"heif/run.heic", L"i.heic", true, nullptr},
    {"heif/run.avif", L"j.avif", true, nullptr},
    {"cr3/run.cr3", L"k.cr3", true,
     L"k.cr3: dates left unchanged: maker-note dates, movie and track times"},
    {"raw/signed.nef", L"signed.nef", false,
     L"signed.nef failed (photo date: a content signature (C2PA) would be broken by any change)"},
};

// The JPEG the others are compared with, dated as every fixture is.
const wchar_t kJpegName[] = L"0.jpg";
Bytes DatedJpeg() {
    using namespace korv::test;
    const std::string date = "2015:08:13 12:34:56";
    TiffBlock t;
    t.ifd0 = {Ascii(0x0132, date)};
    t.exif = {Ascii(0x9003, date), Ascii(0x9004, date), Ascii(0x9291, "250")};
    return Jpeg({ExifSegment(t.build())});
}

BOOL CALLBACK collectRichText(HWND child, LPARAM param) {
    wchar_t cls[64] = {};
    GetClassNameW(child, cls, 64);
    if (lstrcmpiW(cls, L"RICHEDIT50W") == 0) {
        const LRESULT n = SendMessageW(child, WM_GETTEXTLENGTH, 0, 0);
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        SendMessageW(child, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(n));
        *reinterpret_cast<std::wstring*>(param) += text;
    }
    return TRUE;
}

std::wstring LogText(HWND window) {
    std::wstring text;
    EnumChildWindows(window, collectRichText, reinterpret_cast<LPARAM>(&text));
    return text;
}

BOOL CALLBACK collectLists(HWND child, LPARAM param) {
    wchar_t cls[64] = {};
    GetClassNameW(child, cls, 64);
    if (lstrcmpiW(cls, WC_LISTVIEWW) == 0)
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
    return TRUE;
}

BOOL CALLBACK findYes(HWND child, LPARAM param) {
    if (GetDlgCtrlID(child) == IDYES) *reinterpret_cast<HWND*>(param) = child;
    return TRUE;
}

class RawPhotoRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The real configuration key is put back afterwards.
        backup_ = L"Software\\KorvaneTest\\PhotoRun-" + std::to_wstring(GetCurrentProcessId());
        HKEY source = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kConfigRoot, 0, KEY_READ, &source) == ERROR_SUCCESS) {
            HKEY target = nullptr;
            RegCreateKeyExW(HKEY_CURRENT_USER, backup_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &target, nullptr);
            hadConfig_ = RegCopyTreeW(source, nullptr, target) == ERROR_SUCCESS;
            RegCloseKey(target);
            RegCloseKey(source);
        }
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"korv-raw-run-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
    }
    void TearDown() override {
        for (const PhotoCase& p : kPhotos) DeleteFileW((root_ + L"\\" + p.name).c_str());
        DeleteFileW((root_ + L"\\" + kJpegName).c_str());
        RemoveDirectoryW(root_.c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, kConfigRoot);
        if (hadConfig_) {
            HKEY backup = nullptr, target = nullptr;
            RegOpenKeyExW(HKEY_CURRENT_USER, backup_.c_str(), 0, KEY_READ, &backup);
            RegCreateKeyExW(HKEY_CURRENT_USER, kConfigRoot, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &target, nullptr);
            RegCopyTreeW(backup, nullptr, target);
            RegCloseKey(target);
            RegCloseKey(backup);
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, backup_.c_str());
    }

    std::wstring root_, backup_;
    bool hadConfig_ = false;
    Win32Registry registry_;
};

TEST_F(RawPhotoRun, OneFileOfEachFormatIsShiftedAndReportedLikeAJpegAndARefusedOneFails) {
    auto put = [&](const std::wstring& name, const Bytes& b) {
        std::ofstream(std::filesystem::path(root_ + L"\\" + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    put(kJpegName, DatedJpeg());
    for (const PhotoCase& p : kPhotos) {
        const Bytes b = Fixture(p.fixture);
        ASSERT_FALSE(b.empty()) << p.fixture;
        put(p.name, b);
    }
    {
        // The photo row on, one hour later; the stamps stay as they are.
        TData saved(registry_);
        TFI& fi = saved.F_FI;
        fi.F_DateTime = true;
        fi.F_CreatedToggle = fi.F_ModifiedToggle = fi.F_AccessedToggle = true;
        fi.F_CreatedList = fi.F_ModifiedList = fi.F_AccessedList = 0;
        fi.F_PhotoToggle = true;
        fi.F_PhotoList = 15;
        fi.F_OffsetHour = 1;
        fi.F_SubDir = true;
        saved.F_Settings.F_OtherDetail = true;  // successes in the detailed report
        RegDeleteTreeW(HKEY_CURRENT_USER, kConfigRoot);
        saved.WriteFileConfig();
        saved.WriteSettingsConfig();
    }

    ChildProcess app(kKorvapp, {L"2|" + root_ + L"|"});
    ASSERT_TRUE(app.started());
    HWND window = nullptr;
    for (int i = 0; i < 400 && !(window = FindProcessWindow(app.pid(), L"TMN_Form")); ++i)
        Sleep(50);
    ASSERT_TRUE(window) << "no main window";
    HWND ok = nullptr;
    for (int i = 0; i < 400 && !((ok = CommandButton(window, L"OK")) && IsWindowEnabled(ok)); ++i)
        Sleep(50);
    ASSERT_TRUE(ok && IsWindowEnabled(ok)) << "no OK button";
    PostMessageW(ok, BM_CLICK, 0, 0);
    HWND yes = nullptr;
    for (int i = 0; i < 300 && !yes; ++i) {
        if (HWND box = FindProcessWindow(app.pid(), L"#32770"))
            EnumChildWindows(box, findYes, reinterpret_cast<LPARAM>(&yes));
        if (!yes) Sleep(50);
    }
    ASSERT_TRUE(yes) << "no question before the run";
    PostMessageW(GetParent(yes), WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                 reinterpret_cast<LPARAM>(yes));

    // A failed item keeps the window open; the log ends with its end line.
    std::wstring log;
    for (int i = 0; i < 600; ++i) {
        log = LogText(window);
        if (log.find(L"Selected") != std::wstring::npos) break;
        Sleep(100);
    }
    const std::string logUtf8 = ToUtf8(log);
    for (const PhotoCase& p : kPhotos) {
        SCOPED_TRACE(ToUtf8(p.name));
        if (p.logLine) {
            EXPECT_NE(log.find(p.logLine), std::wstring::npos) << logUtf8;
        }
        Win32FileSystem fs;
        const std::wstring path = root_ + L"\\" + p.name;
        const PhotoDateResult date = ReadPhotoDate(fs, path);
        ASSERT_TRUE(date.accepted);
        if (p.shifted) {
            EXPECT_EQ(Ms(date.value), Ms(DT(2015, 8, 13, 13, 34, 56, 250)));
        } else {
            std::ifstream f(std::filesystem::path(path), std::ios::binary);
            EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()),
                      Fixture(p.fixture));
        }
    }
    // Only the refused file failed.
    EXPECT_NE(log.find(L"1 file(s) failed"), std::wstring::npos) << logUtf8;

    // The detailed report, shown by "Details": a row per shifted photo with
    // the JPEG's old and new photo date, the refused one in the failure area.
    const HWND details = FindButton(window, L"Details");
    ASSERT_TRUE(details) << "no Details button";
    PostMessageW(details, BM_CLICK, 0, 0);
    HWND report = nullptr;
    for (int i = 0; i < 200; ++i) {
        report = FindProcessWindow(app.pid(), L"TREP_Form");
        if (report && IsWindowVisible(report)) break;
        Sleep(50);
    }
    ASSERT_TRUE(report && IsWindowVisible(report)) << "no detailed report";
    std::map<std::wstring, std::vector<std::wstring>> rows;  // by name
    for (int i = 0; i < 100 && rows.size() < std::size(kPhotos); ++i) {
        std::vector<HWND> lists;
        EnumChildWindows(report, collectLists, reinterpret_cast<LPARAM>(&lists));
        rows.clear();
        for (HWND list : lists)
            for (std::vector<std::wstring>& row : ListViewRows(app.pid(), list))
                if (!row.empty()) rows[row[0]] = std::move(row);
        Sleep(50);
    }
    // Name - O, Folder, Name - N, attributes, three stamps old and new,
    // then Photo - O and Photo - N.
    constexpr size_t kPhotoOld = 11, kPhotoNew = 12;
    ASSERT_EQ(rows.count(kJpegName), 1u);
    const std::vector<std::wstring>& jpeg = rows[kJpegName];
    ASSERT_EQ(jpeg.size(), kPhotoNew + 1);
    EXPECT_NE(jpeg[kPhotoOld], jpeg[kPhotoNew]);
    EXPECT_NE(jpeg[kPhotoNew], L"-");
    const std::wstring failures = LogText(report);
    for (const PhotoCase& p : kPhotos) {
        SCOPED_TRACE(ToUtf8(p.name));
        if (p.shifted) {
            ASSERT_EQ(rows.count(p.name), 1u) << "no row";
            const std::vector<std::wstring>& row = rows[p.name];
            ASSERT_EQ(row.size(), jpeg.size());
            EXPECT_EQ(row[1], root_);
            EXPECT_EQ(row[kPhotoOld], jpeg[kPhotoOld]);
            EXPECT_EQ(row[kPhotoNew], jpeg[kPhotoNew]);
        } else {
            EXPECT_EQ(rows.count(p.name), 0u);
            EXPECT_NE(failures.find(root_ + L"\\" + p.name), std::wstring::npos)
                << ToUtf8(failures);
            EXPECT_NE(failures.find(L"a content signature (C2PA) would be broken by any change"),
                      std::wstring::npos)
                << ToUtf8(failures);
        }
    }
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(app.wait(30000)) << "the window did not close";
}

}  // namespace
}  // namespace korv::apptest
