// A journaled run on real files under the temp folder, then its undo: the
// stamps come back to the exact 100 ns, the letter case comes back although
// the file system may ignore a case-only MoveFileW, and a path far beyond
// MAX_PATH is handled like any other.
//
// Compression (Wine drops the compressed bit and refuses
// FSCTL_SET_COMPRESSION), FAT time resolution and network shares are tried
// where the platform offers them; elsewhere their tests are skipped with the
// reason, and the in-memory volume's tests cover those rules.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/fixed_dates.h"
#include "engine/photo_store.h"
#include "engine/process.h"
#include "engine/undo/undo_recorder.h"
#include "engine/undo/undo_run.h"
#include "engine/undo/sha256.h"
#include "sys/random.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_clock.h"
#include "sys/win32/win32_file_system.h"
#include "sys/win32/win32_time_zone.h"
#include "tests/unit/undo/undo_photo.h"
#include "tests/win/sys/temp_folder.h"

namespace korv {
namespace {

// Reports an empty reading for every path, so runs that use it take no date from photo contents.
class NoPhotos : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

// Joins the two halves into one count of 100 ns ticks, the unit the tests compare exactly.
uint64_t Ticks(const FILETIME& ft) {
    return (uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;
}
// The inverse of Ticks: the low 32 bits go to dwLowDateTime and the high 32 bits to
// dwHighDateTime.
FILETIME FromTicks(uint64_t t) {
    return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

// Uses EXPECT, not ASSERT, so that it can return a value. A missing item yields zeroed data with
// an empty name, which then fails the caller's comparisons.
WIN32_FIND_DATAW Find(const std::wstring& path) {
    WIN32_FIND_DATAW fd{};
    HANDLE h = FindFirstFileW(Long(path).c_str(), &fd);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << "missing";
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
    return fd;
}

struct Stamps {
    uint64_t created, accessed, modified;
};

// CREATE_NEW fails if the file already exists. All three stamps are set through the open handle
// right after the content is written.
void MakeFile(const std::wstring& path, const Stamps& s) {
    HANDLE h = CreateFileW(Long(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    WriteFile(h, "content", 7, &written, nullptr);
    const FILETIME c = FromTicks(s.created), a = FromTicks(s.accessed), m = FromTicks(s.modified);
    SetFileTime(h, &c, &a, &m);
    CloseHandle(h);
}

TEST(UndoRealFiles, StampsCaseAndAttributesComeBackExactly) {
    SetStartTimeForTesting(0);
    test::TempFolder temp;
    const std::wstring data = temp / L"Data";
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    // A folder chain far beyond MAX_PATH.
    std::wstring deep = data;
    // Seven levels of 100 characters each add 707 characters to the data path.
    for (int i = 0; i < 7; ++i) {
        deep += L"\\" + std::wstring(100, static_cast<wchar_t>(L'a' + i));
        ASSERT_TRUE(CreateDirectoryW(Long(deep).c_str(), nullptr)) << GetLastError();
    }
    ASSERT_GT(deep.size(), 700u);

    // Odd tick counts: only an exact restore matches.
    const Stamps mixed{130000000012345671ull, 130100000012345673ull, 130200000012345677ull};
    const Stamps inDeep{131000000000000011ull, 131100000000000013ull, 131200000000000017ull};
    MakeFile(data + L"\\Mixed.Txt", mixed);
    MakeFile(deep + L"\\Deep.Txt", inDeep);
    // Probes whether this file system keeps a creation time exactly as it was set. Only then is
    // the restored creation time compared below.
    const bool keepsCreated = Ticks(Find(data + L"\\Mixed.Txt").ftCreationTime) == mixed.created;

    TFI fi;
    TFO fo;
    fi.F_SubDir = true;
    fi.F_Hidden = cbChecked;
    fi.F_NameList = name_case::NameExtLower;
    fi.F_DateTime = true;
    fi.F_CreatedToggle = fi.F_ModifiedToggle = fi.F_AccessedToggle = true;
    fi.F_CreatedList = fi.F_ModifiedList = fi.F_AccessedList = 15;
    fi.F_OffsetDay = -10;

    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    NoPhotos photos;
    TEnv env;
    // Only the data folder is given as an item; F_SubDir makes the run reach both files, which
    // gives the two successes expected below.
    env.F_IntItems = {data};
    const std::wstring journals = temp / L"Local\\Korvane\\Undo";
    // The recorder writes its journal into the journals folder under this process id; UndoLastRun
    // later reads from that same folder.
    UndoRecorder recorder(fs, clock, journals, GetCurrentProcessId());
    ProcessServices services{fs, tz, clock, random, format, photos, nullptr, nullptr, &recorder};
    TProcess process(fi, fo, env, services, {});
    ASSERT_TRUE(process.Execute().ok());
    ASSERT_EQ(env.F_RunFIFailed, 0u)
        << std::string(process.LastFailure().begin(), process.LastFailure().end());
    ASSERT_EQ(env.F_RunFISuccess, 2u);

    // The run did change them.
    const WIN32_FIND_DATAW changed = Find(data + L"\\mixed.txt");
    ASSERT_EQ(std::wstring(changed.cFileName), L"mixed.txt");
    ASSERT_TRUE(changed.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
    ASSERT_NE(Ticks(changed.ftLastWriteTime), mixed.modified);

    UndoReport report;
    // Undoes the newest run journaled in that folder. Each item's outcome is checked so that a
    // failure names its path and error.
    ASSERT_EQ(UndoLastRun(fs, journals, report), err::kSuccess);
    EXPECT_TRUE(report.complete());
    for (const auto& r : report.items)
        EXPECT_EQ(r.outcome, UndoOutcome::Restored)
            << std::string(r.path.begin(), r.path.end()) << " error " << r.error;

    struct Expect {
        std::wstring path, name;
        Stamps stamps;
    } expects[] = {{data + L"\\Mixed.Txt", L"Mixed.Txt", mixed},
                   {deep + L"\\Deep.Txt", L"Deep.Txt", inDeep}};
    for (const auto& e : expects) {
        const WIN32_FIND_DATAW now = Find(e.path);
        EXPECT_EQ(std::wstring(now.cFileName), e.name);
        EXPECT_FALSE(now.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
        EXPECT_EQ(Ticks(now.ftLastWriteTime), e.stamps.modified);
        EXPECT_EQ(Ticks(now.ftLastAccessTime), e.stamps.accessed);
        // Skipped where the probe above showed creation times are not kept.
        if (keepsCreated) {
            EXPECT_EQ(Ticks(now.ftCreationTime), e.stamps.created);
        }
    }
    // The rest of the test holds either way; only this comparison is left out.
    if (!keepsCreated)
        RecordProperty("creation_times",
                       "not compared: this file system does not store them (Wine reads the "
                       "creation time back as the modified time)");
}

// Both photo write paths on real files: the bytes patched in place come
// back from the journal's ranges, the rewritten photo from the copy beside
// the journal; either way the photo's SHA-256 is the original's again.
TEST(UndoRealFiles, PhotosComeBackByteForByteFromBothWritePaths) {
    SetStartTimeForTesting(0);
    test::TempFolder temp;
    const std::wstring data = temp / L"Photos";
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    Win32FileSystem fs;
    const std::wstring names[] = {L"\\InPlace.jpg", L"\\Rewrite.jpg"};
    std::string before[2];
    for (int i = 0; i < 2; ++i) {
        // Each file gets a generated test photo. The argument is true only for InPlace.jpg, the
        // other file being Rewrite.jpg.
        const std::string bytes = test::UndoPhoto(i == 0);
        HANDLE h = CreateFileW((data + names[i]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
        // The hash taken before the run is what the undo must reproduce.
        ASSERT_EQ(Sha256OfFile(fs, data + names[i], before[i]), err::kSuccess);
    }

    TFI fi;
    TFO fo;
    fi.F_DateTime = true;
    fi.F_PhotoDate = fi.F_PhotoTime = true;
    TDateTime photoDate = 0;
    ASSERT_TRUE(TryEncodeDateTime(2019, 8, 20, 11, 33, 0, 0, photoDate));
    fi.F_PhotoValue = photoDate;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    PhotoStore photos(fs);
    TEnv env;
    env.F_IntItems = {data + names[0], data + names[1]};
    const std::wstring journals = temp / L"Local\\Korvane\\Undo";
    UndoRecorder recorder(fs, clock, journals, GetCurrentProcessId());
    // Photo writes are journaled through the recorder. The sink is cleared right after the run
    // because the recorder, declared after photos, is destroyed before it.
    photos.SetUndoSink(&recorder);
    ProcessServices services{fs, tz, clock, random, format, photos, &photos, nullptr, &recorder};
    TProcess process(fi, fo, env, services, {});
    ASSERT_TRUE(process.Execute().ok());
    photos.SetUndoSink(nullptr);
    ASSERT_EQ(env.F_RunFISuccess, 2u)
        << std::string(process.LastFailure().begin(), process.LastFailure().end());
    for (int i = 0; i < 2; ++i) {
        std::string now;
        ASSERT_EQ(Sha256OfFile(fs, data + names[i], now), err::kSuccess);
        ASSERT_NE(now, before[i]) << "the run did not write photo " << i;
    }

    // One photo took each write path: patched ranges, and a whole copy.
    std::vector<JournalRecord> records;
    ASSERT_EQ(ReadJournal(fs, journals + L"\\" + recorder.journalName(), records), err::kSuccess);
    // Exactly one whole-photo copy is expected, and at least one patched range.
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const JournalRecord& r) { return r.type == RecordType::PhotoCopy; }),
              1);
    EXPECT_GE(
        std::count_if(records.begin(), records.end(),
                      [](const JournalRecord& r) { return r.type == RecordType::PhotoRange; }),
        1);

    UndoReport report;
    ASSERT_EQ(UndoLastRun(fs, journals, report), err::kSuccess);
    EXPECT_TRUE(report.complete());
    for (int i = 0; i < 2; ++i) {
        std::string now;
        ASSERT_EQ(Sha256OfFile(fs, data + names[i], now), err::kSuccess);
        EXPECT_EQ(now, before[i]) << "photo " << i;
    }
}

// A run over `folder` with `fi`, then its undo; true when the run changed
// every file and the undo restored every item.
bool RunAndUndo(const std::wstring& folder, const TFI& fi, const std::wstring& journals) {
    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    NoPhotos photos;
    TEnv env;
    TFO fo;
    env.F_IntItems = {folder};
    UndoRecorder recorder(fs, clock, journals, GetCurrentProcessId());
    ProcessServices services{fs, tz, clock, random, format, photos, nullptr, nullptr, &recorder};
    TProcess process(fi, fo, env, services, {});
    // Any run failure, or a run that changed nothing, counts as false without attempting the undo.
    if (!process.Execute().ok() || env.F_RunFIFailed != 0 || env.F_RunFISuccess == 0) return false;
    UndoReport report;
    return UndoLastRun(fs, journals, report) == err::kSuccess && report.complete();
}

// Appended to every skip message below.
const char kInMemory[] =
    " It is shown on the in-memory volume instead: unit_undo, "
    "UndoTest.CompressionFatStampsAndSharesOnTheInMemoryVolume.";

TEST(UndoRealFiles, CompressionComesBack) {
    SetStartTimeForTesting(0);
    test::TempFolder temp;
    const std::wstring data = temp / L"Packed";
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    MakeFile(data + L"\\file.txt",
             {130000000000000000ull, 130000000000000000ull, 130000000000000000ull});
    Win32FileSystem fs;
    ErrorCode error = err::kSuccess;
    auto item = fs.openItem(data + L"\\file.txt", share::kNone, error);
    ASSERT_TRUE(item);
    // Turning compression off on a fresh file probes whether the platform accepts the request at
    // all. The item is then released because it was opened with no sharing, and the run must be
    // able to open the file.
    const ErrorCode probe = item->setCompression(false);
    item.reset();
    if (probe != err::kSuccess)
        GTEST_SKIP() << "This platform refuses FSCTL_SET_COMPRESSION (error " << probe
                     << "; Wine drops the compressed bit)." << kInMemory;
    TFI fi;
    fi.F_SubDir = true;
    fi.F_Compress = cbChecked;
    EXPECT_TRUE(RunAndUndo(data, fi, temp / L"Undo"));
    // The file was created uncompressed, so after the undo it must be uncompressed again.
    EXPECT_FALSE(Find(data + L"\\file.txt").dwFileAttributes & FILE_ATTRIBUTE_COMPRESSED);
}

TEST(UndoRealFiles, FatStampsAreComparedWithinTheirResolution) {
    test::TempFolder temp;
    Win32FileSystem fs;
    std::wstring fileSystem;
    // The first three characters of the temp path, a root such as "C:\", name the volume.
    fs.volumeFileSystemName(temp.path().substr(0, 3), fileSystem);
    // rfind at position 0 is a prefix test, so any name beginning with FAT passes, and exFAT is
    // matched separately.
    if (fileSystem.rfind(L"FAT", 0) != 0 && fileSystem != L"exFAT")
        GTEST_SKIP() << "The temp folder lies on "
                     << std::string(fileSystem.begin(), fileSystem.end())
                     << ", not on a FAT volume (none can be made under Wine), so FAT's 2 s / 10 ms "
                        "stamps cannot be shown on real files."
                     << kInMemory;
    SetStartTimeForTesting(0);
    const std::wstring data = temp / L"Card";
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    // 130000000000000000 ticks is an exact multiple of 20,000,000 ticks, that is of 2 s.
    MakeFile(data + L"\\IMG.TXT",
             {130000000000000000ull, 130000000000000000ull, 130000000000000000ull});
    TFI fi;
    fi.F_SubDir = true;
    fi.F_NameList = name_case::NameExtLower;
    EXPECT_TRUE(RunAndUndo(data, fi, temp / L"Undo"));
}

TEST(UndoRealFiles, OnANetworkShare) {
    // KORV_TEST_SHARE names a writable folder on a share (\\server\share\dir).
    wchar_t share[1024] = {};
    // GetEnvironmentVariableW returns 0 when the variable is unset.
    if (!GetEnvironmentVariableW(L"KORV_TEST_SHARE", share, 1024))
        GTEST_SKIP() << "No network share to write to here (KORV_TEST_SHARE is not set; Wine "
                        "offers none)."
                     << kInMemory;
    SetStartTimeForTesting(0);
    // The process id keeps concurrent test runs on the same share out of each other's folders.
    const std::wstring data = std::wstring(share) + L"\\korv-undo-" +
                              std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(data.c_str(), nullptr));
    MakeFile(data + L"\\Shared.TXT",
             {130000000000000000ull, 130000000000000000ull, 130000000000000000ull});
    test::TempFolder temp;
    TFI fi;
    fi.F_SubDir = true;
    fi.F_NameList = name_case::NameExtLower;
    EXPECT_TRUE(RunAndUndo(data, fi, temp / L"Undo"));
    // The run lower-cased the name, so finding "Shared.TXT" with its original case shows the undo
    // restored it on the share.
    EXPECT_EQ(std::wstring(Find(data + L"\\Shared.TXT").cFileName), L"Shared.TXT");
    // The share folder lies outside the temp folder, so it is removed here by hand.
    DeleteFileW((data + L"\\Shared.TXT").c_str());
    RemoveDirectoryW(data.c_str());
}

}  // namespace
}  // namespace korv
