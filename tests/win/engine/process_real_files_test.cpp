// A run on real files through the Win32 file API.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/env.h"
#include "engine/photo/photo_date.h"
#include "engine/photo_store.h"
#include "engine/process.h"
#include "report/processing_log.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_clock.h"
#include "sys/win32/win32_file_system.h"
#include "sys/win32/win32_time_zone.h"
#include "tests/unit/engine/camera_photo.h"

namespace korv {
namespace {

// Reports no photo date for any path. Runs that never touch photos use it, and their services get
// nullptr where the photo store would go.
class NoPhotos : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

// The value-initialised SYSTEMTIME leaves minutes, seconds and milliseconds at zero, so each
// result is an exact UTC hour. The return of SystemTimeToFileTime is not checked, so only valid
// dates may be passed.
FILETIME Utc(int y, int mo, int d, int h) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

// Joins the two halves into one count of 100-ns ticks, so that stamps compare with a single
// EXPECT_EQ.
uint64_t Ticks(FILETIME ft) { return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// Each test gets a fresh folder under the temp path. TearDown deletes the folder with everything
// inside it, including the read-only files and the folder link that the tests create.
class RealFiles : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps concurrent test processes out of each other's folders. A failing
        // CreateDirectoryW is ignored, so a leftover folder of the same name is reused.
        root_ = std::wstring(temp) + L"korv-engine-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(root_.c_str(), nullptr);
    }
    void TearDown() override { Remove(root_); }

    void Remove(const std::wstring& path) {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = fd.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring child = path + L"\\" + name;
                // Attributes are reset to normal first because DeleteFileW refuses a read-only
                // file, and several tests leave files read-only.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                // The loop test's link points back at root_, so recursing into a reparse point
                // would walk the root again without end.
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                    RemoveDirectoryW(child.c_str());  // a link: never its target's content
                else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Remove(child);
                else
                    DeleteFileW(child.c_str());
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        // Runs even when the listing failed, so an empty or unreadable folder is still removed.
        RemoveDirectoryW(path.c_str());
    }

    // Every file made here starts with all three stamps at 2020-01-20 12:00 UTC. The tests measure
    // their shifts from that baseline: a -10 day offset gives 2020-01-10 12:00, and a +1 day
    // offset gives 2020-01-21 12:00.
    std::wstring MakeFile(const std::wstring& relative) {
        const std::wstring path = root_ + L"\\" + relative;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << "cannot create a test file";
        DWORD written;
        WriteFile(h, "data", 4, &written, nullptr);
        const FILETIME stamp = Utc(2020, 1, 20, 12);
        SetFileTime(h, &stamp, &stamp, &stamp);
        CloseHandle(h);
        return path;
    }

    void SetStamps(const std::wstring& path, FILETIME created, FILETIME modified,
                   FILETIME accessed) {
        // FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder, which the folder stamp test
        // needs. SetFileTime takes created, accessed, modified in that order, unlike this helper's
        // parameter order.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        SetFileTime(h, &created, &accessed, &modified);
        CloseHandle(h);
    }

    // Unlike MakeFile, the stamps are left as the system set them, because the photo tests look
    // only at content and folder stamps.
    std::wstring Save(const std::wstring& relative, const std::vector<uint8_t>& bytes) {
        const std::wstring path = root_ + L"\\" + relative;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << "cannot create a test photo";
        DWORD written = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
        return path;
    }

    // A path without wildcards yields that one entry, with its name in the case stored on disk,
    // which the case checks rely on. A missing entry records a failure and returns zeroed data.
    WIN32_FIND_DATAW Find(const std::wstring& path) {
        WIN32_FIND_DATAW fd{};
        HANDLE h = FindFirstFileW(path.c_str(), &fd);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << "missing after the run";
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
        return fd;
    }

    std::wstring root_;
};

// The expectations show what the settings do. Name list 35 turns names to lower case. Modified and
// accessed move back ten days. The name filter "*.tmp" excludes Keep.TMP even though the case
// differs.
TEST_F(RealFiles, RunChangesAttributesStampsAndCaseAndSkipsExcludedFiles) {
    CreateDirectoryW((root_ + L"\\Sub").c_str(), nullptr);
    const std::wstring a = MakeFile(L"a.txt");
    const std::wstring keep = MakeFile(L"Keep.TMP");
    MakeFile(L"Sub\\Name.Txt");

    TFI fi;
    TFO fo;
    fi.F_SubDir = true;
    fi.F_Hidden = cbChecked;
    fi.F_ReadOnly = cbChecked;
    fi.F_DateTime = true;
    fi.F_CreatedToggle = fi.F_ModifiedToggle = fi.F_AccessedToggle = true;
    fi.F_ModifiedList = fi.F_AccessedList = 15;
    fi.F_OffsetDay = -10;
    fi.F_NameList = 35;
    fi.F_Filter.F_Name = true;
    fi.F_Filter.F_NameList = {L"*.tmp"};

    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    NoPhotos photos;
    TEnv env;
    env.F_IntItems = {root_};
    ProcessServices services{fs, tz, clock, random, format, photos, nullptr};
    TProcess process(fi, fo, env, services, {});
    ASSERT_TRUE(process.Execute().ok());

    EXPECT_EQ(env.F_RunFIFailed, 0u)
        << std::string(process.LastFailure().begin(), process.LastFailure().end());
    // The two successes are a.txt and Sub\Name.Txt. The one exclusion is Keep.TMP.
    EXPECT_EQ(env.F_RunFISuccess, 2u);
    EXPECT_EQ(env.F_RunFIExclude, 1u);
    EXPECT_EQ(env.F_RunFOSuccess, 1u);  // the selected folder itself

    // 2020-01-20 12:00 less 10 days.
    const uint64_t shifted = Ticks(Utc(2020, 1, 10, 12));
    // The lower-case spelling finds the renamed file, and lookups ignore case anyway.
    for (const std::wstring& path : {a, root_ + L"\\Sub\\name.txt"}) {
        const WIN32_FIND_DATAW fd = Find(path);
        EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
        EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(Ticks(fd.ftLastWriteTime), shifted);
        EXPECT_EQ(Ticks(fd.ftLastAccessTime), shifted);
    }
    // The case change went through even though a case-only MoveFileW may be
    // ignored by the file system.
    EXPECT_EQ(std::wstring(Find(root_ + L"\\Sub\\NAME.TXT").cFileName), L"name.txt");

    // The excluded file keeps its name, its plain attributes and the baseline stamp.
    const WIN32_FIND_DATAW untouched = Find(keep);
    EXPECT_EQ(std::wstring(untouched.cFileName), L"Keep.TMP");
    EXPECT_FALSE(untouched.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Ticks(untouched.ftLastWriteTime), Ticks(Utc(2020, 1, 20, 12)));
}

// Skips where the file system does not store a creation time; otherwise a year offset on the
// creation time alone must land on disk.
TEST_F(RealFiles, CreationTimeIsWrittenWhereTheFileSystemKeepsIt) {
    const std::wstring path = MakeFile(L"c.txt");
    // Probe: does this file system keep a creation time apart from the
    // modified time?
    {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        const FILETIME created = Utc(2001, 1, 1, 0), modified = Utc(2002, 1, 1, 0);
        SetFileTime(h, &created, nullptr, &modified);
        CloseHandle(h);
        if (Ticks(Find(path).ftCreationTime) != Ticks(created))
            GTEST_SKIP() << "this file system does not store the creation time (Wine reads it back "
                            "as the modified time)";
    }
    TFI fi;
    TFO fo;
    fi.F_DateTime = true;
    fi.F_CreatedToggle = true;
    fi.F_CreatedList = 15;
    fi.F_OffsetYear = 1;
    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    NoPhotos photos;
    TEnv env;
    env.F_IntItems = {path};
    ProcessServices services{fs, tz, clock, random, format, photos, nullptr};
    TProcess process(fi, fo, env, services, {});
    ASSERT_TRUE(process.Execute().ok());
    // The probe left the creation time at 2001-01-01 00:00, so a one-year offset gives 2002-01-01
    // 00:00.
    EXPECT_EQ(Ticks(Find(path).ftCreationTime), Ticks(Utc(2002, 1, 1, 0)));
}

// The reader shares read, write and delete, yet the run's stamp write still fails with error 32, a
// sharing violation. The second file shows the run goes on past the failure.
TEST_F(RealFiles, AFileOpenElsewhereFailsEvenWhenItsHolderSharesEverything) {
    const std::wstring held = MakeFile(L"held.txt");
    const std::wstring free = MakeFile(L"free.txt");
    HANDLE reader = CreateFileW(held.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    TFI fi;
    TFO fo;
    fi.F_DateTime = true;
    fi.F_ModifiedToggle = true;
    fi.F_ModifiedList = 15;
    fi.F_OffsetDay = 1;
    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    NoPhotos photos;
    TEnv env;
    env.F_IntItems = {held, free};
    ProcessServices services{fs, tz, clock, random, format, photos, nullptr};
    TProcess process(fi, fo, env, services, {});
    ASSERT_TRUE(process.Execute().ok());
    // Closed only after the run and before the checks, so the file stays held during the run and
    // TearDown can delete it afterwards.
    CloseHandle(reader);
    EXPECT_EQ(env.F_RunFIFailed, 1u);
    EXPECT_EQ(env.F_RunFISuccess, 1u);
    // The failure text names the step and the Win32 error code.
    EXPECT_NE(process.LastFailure().find(L"time stamps: error 32, "), std::wstring::npos)
        << std::string(process.LastFailure().begin(), process.LastFailure().end());
    EXPECT_EQ(Ticks(Find(held).ftLastWriteTime), Ticks(Utc(2020, 1, 20, 12)));
    // The baseline stamp moved by the one-day offset.
    EXPECT_EQ(Ticks(Find(free).ftLastWriteTime), Ticks(Utc(2020, 1, 21, 12)));
}

// A folder link inside Sub points at the root. The test skips where the link cannot be made, or
// where it is made without the reparse-point attribute.
TEST_F(RealFiles, ALinkToAnAncestorIsProcessedButNotEntered) {
    CreateDirectoryW((root_ + L"\\Sub").c_str(), nullptr);
    MakeFile(L"Sub\\b.txt");
    const std::wstring loop = root_ + L"\\Sub\\Loop";
    if (!CreateSymbolicLinkW(loop.c_str(), root_.c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /*allow unprivileged*/))
        GTEST_SKIP() << "folder links cannot be created here (CreateSymbolicLinkW error "
                     << GetLastError() << ")";
    const DWORD linkAttributes = GetFileAttributesW(loop.c_str());
    if (linkAttributes == INVALID_FILE_ATTRIBUTES ||
        !(linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "CreateSymbolicLinkW reports success but makes no link (Wine's is a stub)";
    TFI fi;
    TFO fo;
    fi.F_SubDir = fo.F_SubDir = true;
    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    NoPhotos photos;
    TEnv env;
    env.F_IntItems = {root_};
    ProcessServices services{fs, tz, clock, random, format, photos, nullptr};
    TProcess process(fi, fo, env, services, {});
    ASSERT_TRUE(process.Execute().ok());
    EXPECT_EQ(env.F_RunFISuccess, 1u);
    // A count of exactly three shows the link's target was not listed again; entering it would
    // have counted Sub and b.txt a second time.
    EXPECT_EQ(env.F_RunFOSuccess, 3u);  // the root, Sub and the link entry
    EXPECT_EQ(env.F_RunFIFailed + env.F_RunFOFailed, 0u);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// The log as the Reporting page would show it.
class LogLines : public LogView, public RunListener {
public:
    // Feeds the run's log events through a real ProcessingLog and keeps each line it appends as
    // plain text. The progress, scroll and pump calls do nothing. dateTimeText returns a fixed
    // word, so lines do not depend on the clock.
    explicit LogLines(TEnv& env) : env_(env) {}
    std::vector<std::wstring> lines;
    void Log_Messages(int state) override { log_.Log_Messages(state, env_); }
    void clearLog() override { lines.clear(); }
    void appendLine(const LogLine& line) override { lines.push_back(line.text); }
    void setProgress(const std::wstring&, const std::wstring&) override {}
    void scrollToEnd() override {}
    void pump() override {}
    std::wstring dateTimeText(const SystemTime&) override { return L"now"; }

private:
    TEnv& env_;
    TMessages messages_ = ResolveMessages(nullptr);
    Win32Clock clock_;
    // Declared after messages_ and clock_ because members are constructed in declaration order;
    // log_ holds both, so they must exist first.
    ProcessingLog log_{messages_, clock_, *this};
};

// Renaming an entry and rewriting a photo change the folder's entries, which
// moves its modified time; the run writes the folder's stamps again once
// everything inside it is done.
TEST_F(RealFiles, FolderStampsStayAsWrittenAfterARenameAndAPhotoRewriteInside) {
    const std::wstring folder = root_ + L"\\Trip";
    CreateDirectoryW(folder.c_str(), nullptr);
    MakeFile(L"Trip\\Notes.TXT");
    // Dates without their terminating null leave no room in place: the
    // photo store writes a new file beside the photo and puts it in its place.
    const std::wstring photo = Save(L"Trip\\tight.jpg", test::CameraPhoto(false));
    // Set after the entries are created, since creating files inside the folder moves its modified
    // time.
    const FILETIME created = Utc(2020, 1, 20, 12), modified = Utc(2020, 1, 21, 12),
                   accessed = Utc(2020, 1, 22, 12);
    SetStamps(folder, created, modified, accessed);

    TFI fi;
    TFO fo;
    fi.F_SubDir = fo.F_SubDir = true;
    fi.F_NameList = 35;
    fi.F_DateTime = true;
    // File stamps are left alone; only the photo date moves a day and the name turns lower case.
    fi.F_CreatedDate = fi.F_CreatedTime = fi.F_ModifiedDate = fi.F_ModifiedTime = false;
    fi.F_AccessedDate = fi.F_AccessedTime = false;
    fi.F_PhotoToggle = true;
    fi.F_PhotoList = 15;
    fi.F_OffsetDay = 1;
    // The folder's modified time moves one day, from 2020-01-21 12:00 to 2020-01-22 12:00, and its
    // other stamps stay off.
    fo.F_DateTime = true;
    fo.F_ModifiedToggle = true;
    fo.F_ModifiedList = 15;
    fo.F_CreatedDate = fo.F_CreatedTime = fo.F_AccessedDate = fo.F_AccessedTime = false;
    fo.F_OffsetDay = 1;

    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    PhotoStore store{fs};
    TEnv env;
    env.F_IntItems = {folder};
    // The store is passed twice, as the photo date source and as the pointer that the NoPhotos
    // runs leave null.
    ProcessServices services{fs, tz, clock, random, format, store, &store};
    TProcess process(fi, fo, env, services, {});
    ASSERT_TRUE(process.Execute().ok());
    ASSERT_EQ(env.F_RunFIFailed + env.F_RunFOFailed, 0u)
        << std::string(process.LastFailure().begin(), process.LastFailure().end());
    // The two file successes are Notes.TXT and tight.jpg.
    EXPECT_EQ(env.F_RunFISuccess, 2u);
    EXPECT_EQ(env.F_RunFOSuccess, 1u);

    // The folder keeps the stamps the run wrote (looked at first: listing
    // the folder may move its access time)...
    const WIN32_FIND_DATAW after = Find(folder);
    EXPECT_EQ(Ticks(after.ftLastWriteTime), Ticks(Utc(2020, 1, 22, 12)));
    EXPECT_EQ(Ticks(after.ftLastAccessTime), Ticks(accessed));
    // ...after both changes inside it took place.
    EXPECT_EQ(std::wstring(Find(folder + L"\\NOTES.TXT").cFileName), L"notes.txt");
    SystemTime shot;
    ASSERT_TRUE(DecodeDateTime(ReadPhotoDate(fs, photo).value, shot));
    // The fixture photo's day, moved forward by the one-day offset.
    EXPECT_EQ(shot.day, 14) << "the photo date moved by a day";
}

// Each failure line of the log says why the item failed.
TEST_F(RealFiles, FailureLinesOfTheLogSayWhy) {
    // Four items, each meeting a different case: a read-only file, a file held open by another
    // handle, a photo whose metadata cannot grow enough, and a path that does not exist.
    const std::wstring readOnly = MakeFile(L"read-only.txt");
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::wstring held = MakeFile(L"held.txt");
    const std::wstring photo = Save(L"full.jpg", test::FullSegmentPhoto());
    const std::wstring gone = root_ + L"\\gone.txt";
    HANDLE reader = CreateFileW(held.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);

    TFI fi;
    TFO fo;
    fi.F_DateTime = true;
    fi.F_CreatedDate = fi.F_CreatedTime = fi.F_AccessedDate = fi.F_AccessedTime = false;
    fi.F_ModifiedToggle = fi.F_PhotoToggle = true;
    fi.F_ModifiedList = fi.F_PhotoList = 15;
    fi.F_OffsetDay = 1;
    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    PhotoStore store{fs};
    TEnv env;
    LogLines log{env};
    env.F_IntItems = {readOnly, held, photo, gone};
    ProcessServices services{fs, tz, clock, random, format, store, &store};
    TProcess process(fi, fo, env, services, {&log});
    ASSERT_TRUE(process.Execute().ok());
    // Closed after the run so the held file stays locked throughout it, and so TearDown can delete
    // it.
    CloseHandle(reader);

    // A read-only file does not fail: its bit is cleared for the writes and
    // comes back with the attributes.
    EXPECT_TRUE(GetFileAttributesW(readOnly.c_str()) & FILE_ATTRIBUTE_READONLY);
    // The baseline 2020-01-20 12:00 moved one day.
    EXPECT_EQ(Ticks(Find(readOnly).ftLastWriteTime), Ticks(Utc(2020, 1, 21, 12)));
    EXPECT_EQ(env.F_RunFISuccess, 1u);
    ASSERT_EQ(env.F_RunFIFailed, 2u);
    EXPECT_EQ(env.F_RunFOFailed, 1u);  // what is not found is taken for a folder
    ASSERT_GE(log.lines.size(), 5u);
    const std::vector<std::wstring> failures(log.lines.begin() + 2, log.lines.begin() + 5);
    EXPECT_EQ(failures,
              (std::vector<std::wstring>{
                  held + L" failed (time stamps: error 32, " + fs.errorText(32) + L")",
                  photo + L" failed (photo date: the metadata segment would grow beyond 64 KB)",
                  gone + L" failed (attributes: error 2, " + fs.errorText(2) + L")"}));
    // An empty line follows the last failure.
    EXPECT_EQ(log.lines[5], L"");
}

}  // namespace
}  // namespace korv
