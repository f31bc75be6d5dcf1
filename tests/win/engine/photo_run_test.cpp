// Runs that change the photo date of real JPEG files through the Win32 file
// API, with XmlLite for the XMP packet and WIC behind the store.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/env.h"
#include "engine/photo/photo_date.h"
#include "engine/photo_store.h"
#include "engine/process.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_clock.h"
#include "sys/win32/win32_file_system.h"
#include "sys/win32/win32_time_zone.h"
#include "tests/unit/engine/camera_photo.h"
#include "tests/win/sys/temp_folder.h"
#include "tests/support/test_dates.h"

namespace korv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::CameraPhoto;
using test::CountOf;
using test::TruncatedPhoto;

constexpr uint64_t kHour = 36'000'000'000ull;

std::string Text(TDateTime value) {
    SystemTime st;
    if (!DecodeDateTime(value, st)) return "undecodable";
    char buf[64];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", st.year, st.month, st.day,
             st.hour, st.minute, st.second, st.milliseconds);
    return buf;
}

uint64_t UtcTicks(int y, int mo, int d, int h) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME AsFileTime(uint64_t ticks) {
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

uint64_t Ticks(FILETIME ft) { return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// Created, modified, accessed as UTC ticks.
struct Stamps {
    uint64_t created = 0, modified = 0, accessed = 0;
};

// Whether the file system keeps a creation time apart from the modified time
// (Wine's Unix file systems read it back as the modified time).
bool KeepsCreationTime(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    const FILETIME created = AsFileTime(UtcTicks(2001, 1, 1, 0)),
                   modified = AsFileTime(UtcTicks(2002, 1, 1, 0));
    SetFileTime(h, &created, nullptr, &modified);
    CloseHandle(h);
    WIN32_FIND_DATAW fd{};
    HANDLE f = FindFirstFileW(path.c_str(), &fd);
    if (f != INVALID_HANDLE_VALUE) FindClose(f);
    DeleteFileW(path.c_str());
    return Ticks(fd.ftCreationTime) == Ticks(created);
}

struct LoggedItem {
    bool success = false;
    std::wstring photoOld, photoNew, created, modified, accessed;
};
class ItemLog : public RunListener {
public:
    explicit ItemLog(TEnv& env) : env_(env) {}
    void Log_Messages(int state) override {
        if (state == 1)
            items.push_back({env_.F_LogSuccess, env_.F_LogPhotoDT_O, env_.F_LogPhotoDT_N,
                             env_.F_LogCreatedDT_N, env_.F_LogModifiedDT_N,
                             env_.F_LogAccessedDT_N});
    }
    std::vector<LoggedItem> items;

private:
    TEnv& env_;
};

class RealPhotoRun : public testing::Test {
protected:
    void ExpectStamps(const Stamps& disk, const Stamps& expected, const char* what) {
        if (keepsCreationTime) {
            EXPECT_EQ(disk.created, expected.created) << what;
        }
        EXPECT_EQ(disk.modified, expected.modified) << what;
        // The snapshot reads each photo's date before the run takes the
        // access stamp as its starting value: that read must not move it.
        EXPECT_EQ(disk.accessed, expected.accessed) << what;
    }

    // Winter stamps: a shift by hours crosses no clock change.
    const Stamps original{UtcTicks(2021, 1, 10, 7), UtcTicks(2021, 1, 11, 8),
                          UtcTicks(2021, 1, 12, 9)};

    std::wstring Save(const std::wstring& name, const Bytes& content,
                      DWORD attributes = FILE_ATTRIBUTE_ARCHIVE) {
        const std::wstring path = folder / name;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << "cannot create a test photo";
        DWORD written = 0;
        WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        const FILETIME c = AsFileTime(original.created), m = AsFileTime(original.modified),
                       a = AsFileTime(original.accessed);
        SetFileTime(h, &c, &a, &m);
        CloseHandle(h);
        SetFileAttributesW(path.c_str(), attributes);
        return path;
    }
    // Through the file system under test, so that reading the photo back
    // leaves its access stamp for the next run to start from.
    Bytes Load(const std::wstring& path) {
        Bytes out;
        ErrorCode e = 0;
        auto f = fs.openFile(path, FileAccess::Read, share::kRead, Disposition::OpenExisting, e);
        uint64_t size = 0;
        if (!f || f->size(size) != err::kSuccess) return out;
        out.resize(static_cast<size_t>(size));
        size_t got = 0;
        f->read(out.data(), out.size(), got);
        out.resize(got);
        return out;
    }
    Stamps OnDisk(const std::wstring& path) {
        WIN32_FIND_DATAW fd{};
        HANDLE h = FindFirstFileW(path.c_str(), &fd);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << "missing after the run";
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
        return {Ticks(fd.ftCreationTime), Ticks(fd.ftLastWriteTime), Ticks(fd.ftLastAccessTime)};
    }
    std::wstring Log(uint64_t utc) {
        TDateTime local = 0;
        EXPECT_TRUE(FileTimeToLocalDateTime(tz, FileTime{utc}, local));
        return FormatLogDateTime(format, local);
    }

    void Run(std::vector<std::wstring> items) {
        env.F_IntItems = std::move(items);
        log.items.clear();
        ProcessServices services{fs, tz, clock, random, format, store, &store};
        TProcess process(fi, fo, env, services, {&log});
        ASSERT_TRUE(process.Execute().ok());
        lastFailure = std::string(process.LastFailure().begin(), process.LastFailure().end());
    }

    test::TempFolder folder;
    const bool keepsCreationTime = KeepsCreationTime(folder / L"probe");
    Win32FileSystem fs;
    Win32TimeZone tz;
    Win32Clock clock;
    StandardRandom random;
    Win32DateFormat format;
    PhotoStore store{fs};
    TFI fi;
    TFO fo;
    TEnv env;
    ItemLog log{env};
    std::string lastFailure;
};

TEST_F(RealPhotoRun, OffsetShiftsThePhotoInPlaceAndTheStampsStayAsLogged) {
    const std::wstring bad = Save(L"bad.jpg", TruncatedPhoto());
    const std::wstring photo = Save(L"photo.jpg", CameraPhoto());
    fi.F_DateTime = true;
    fi.F_CreatedToggle = fi.F_ModifiedToggle = fi.F_AccessedToggle = fi.F_PhotoToggle = true;
    fi.F_CreatedList = fi.F_ModifiedList = fi.F_AccessedList = fi.F_PhotoList = 15;
    fi.F_OffsetDay = 1;
    fi.F_OffsetHour = 2;

    Run({bad, photo});
    EXPECT_EQ(env.F_RunFISuccess, 2u) << lastFailure;
    EXPECT_EQ(env.F_RunFIFailed, 0u);
    ASSERT_EQ(log.items.size(), 2u);

    // Both files' stamps moved by 26 hours; the photo's were written again
    // after its photo write and are what the log shows.
    const Stamps shifted{original.created + 26 * kHour, original.modified + 26 * kHour,
                         original.accessed + 26 * kHour};
    ExpectStamps(OnDisk(bad), shifted, "bad.jpg");
    const Stamps disk = OnDisk(photo);
    ExpectStamps(disk, shifted, "photo.jpg");
    const LoggedItem& item = log.items[1];
    EXPECT_TRUE(item.success);
    EXPECT_EQ(item.created, Log(disk.created));
    EXPECT_EQ(item.modified, Log(disk.modified));
    EXPECT_EQ(item.accessed, Log(disk.accessed));
    EXPECT_EQ(item.photoOld, FormatLogDateTime(format, DT(2015, 8, 13, 12, 34, 56, 120)));
    EXPECT_EQ(item.photoNew, FormatLogDateTime(format, DT(2015, 8, 14, 14, 34, 56, 120)));

    // The damaged photo has no photo date and keeps its bytes.
    EXPECT_EQ(log.items[0].photoOld, L"-");
    EXPECT_EQ(Load(bad), TruncatedPhoto());

    EXPECT_EQ(Text(ReadPhotoDate(fs, photo).value), "2015-08-14 14:34:56.120");  // sub-second kept
    const Bytes now = Load(photo);
    EXPECT_EQ(now.size(), CameraPhoto().size());  // patched in place
    EXPECT_EQ(CountOf(now, "2015:08:14 14:34:56"), 3u);
    EXPECT_EQ(CountOf(now, "2015:08:13"), 0u);
    // Each twin follows its own tag (only DateTimeOriginal has sub-seconds)
    // and keeps the shape it had.
    EXPECT_EQ(
        CountOf(now, "<exif:DateTimeOriginal>2015-08-14T14:34:56.120</exif:DateTimeOriginal>"), 1u);
    EXPECT_EQ(CountOf(now, "<exif:DateTimeDigitized>2015-08-14T14:34:56</exif:DateTimeDigitized>"),
              1u);
    EXPECT_EQ(CountOf(now, "<tiff:DateTime>2015-08-14T14:34:56</tiff:DateTime>"), 1u);

    // A simulation of the same shift writes nothing, and its reads leave
    // every stamp as the first run put it.
    env.F_RunSimulate = true;
    Run({photo});
    EXPECT_EQ(env.F_RunFISuccess, 1u);
    ExpectStamps(OnDisk(photo), shifted, "photo.jpg after the simulation");
    EXPECT_EQ(Load(photo), now);
    ASSERT_EQ(log.items.size(), 1u);
    EXPECT_EQ(log.items[0].photoNew, FormatLogDateTime(format, DT(2015, 8, 15, 16, 34, 56, 120)));
}

TEST_F(RealPhotoRun, PickedDateReplacesAReadOnlyPhotoThatKeepsItsStampsAndAttributes) {
    // Dates stored without their terminating null leave no room in place: the
    // store writes a new file and ReplaceFileW puts it in the photo's place.
    const DWORD attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                             FILE_ATTRIBUTE_ARCHIVE;
    const std::wstring photo = Save(L"tight.jpg", CameraPhoto(false), attributes);
    fi.F_DateTime = true;
    fi.F_CreatedDate = fi.F_CreatedTime = fi.F_ModifiedDate = fi.F_ModifiedTime = false;
    fi.F_AccessedDate = fi.F_AccessedTime = false;
    fi.F_PhotoDate = fi.F_PhotoTime = true;
    fi.F_PhotoValue = DT(2020, 5, 6, 7, 8, 9);

    Run({photo});
    EXPECT_EQ(env.F_RunFISuccess, 1u) << lastFailure;
    ASSERT_EQ(log.items.size(), 1u);
    EXPECT_EQ(log.items[0].photoNew, FormatLogDateTime(format, DT(2020, 5, 6, 7, 8, 9)));
    ExpectStamps(OnDisk(photo), original, "tight.jpg");
    EXPECT_EQ(GetFileAttributesW(photo.c_str()), attributes);

    EXPECT_EQ(Text(ReadPhotoDate(fs, photo).value), "2020-05-06 07:08:09.000");
    const Bytes now = Load(photo);
    EXPECT_EQ(CountOf(now, "2020:05:06 07:08:09"), 3u);
    EXPECT_EQ(CountOf(now, "2020-05-06T07:08:09.000<"), 1u);  // the twin that had a fraction
    EXPECT_EQ(CountOf(now, "2020-05-06T07:08:09<"), 2u);

    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder / L"*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    int files = 0;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    EXPECT_EQ(files, 1) << "the new file took the photo's place";
}

}  // namespace
}  // namespace korv
