// Runs over real JPEG bytes through the photo store: the engine reads the
// photo date, shifts or replaces it, writes it into the file and puts the
// file's stamps back as the log shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "core/fixed_dates.h"
#include "engine/photo/photo_date.h"
#include "engine/photo_store.h"
#include "engine/process.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_time_zone.h"
#include "tests/unit/engine/camera_photo.h"
#include "tests/support/test_dates.h"

namespace korv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::CameraPhoto;
using test::CountOf;
using test::TruncatedPhoto;

std::string Text(TDateTime value) {
    SystemTime st;
    if (!DecodeDateTime(value, st)) return "undecodable";
    char buf[64];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", st.year, st.month, st.day,
             st.hour, st.minute, st.second, st.milliseconds);
    return buf;
}

std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// What the log views were told about each processed item.
struct LoggedItem {
    std::wstring name;
    bool success = false;
    std::wstring photoOld, photoNew, created, modified, accessed;
};
class ItemLog : public RunListener {
public:
    explicit ItemLog(TEnv& env) : env_(env) {}
    void Log_Messages(int state) override {
        if (state == 1)
            items.push_back({env_.F_LogName, env_.F_LogSuccess, env_.F_LogPhotoDT_O,
                             env_.F_LogPhotoDT_N, env_.F_LogCreatedDT_N, env_.F_LogModifiedDT_N,
                             env_.F_LogAccessedDT_N});
    }
    std::vector<LoggedItem> items;

private:
    TEnv& env_;
};

struct StartTimeFixed {
    StartTimeFixed() { SetStartTimeForTesting(DT(2024, 1, 1, 15, 9, 30)); }
};

class PhotoRun : public testing::Test, private StartTimeFixed {
protected:
    PhotoRun() {
        SystemTime now{2024, 1, 1, 1, 15, 9, 30, 0};
        FileTime utc;
        systemTimeToFileTime(now, utc);
        clock.setLocal(now);
        clock.setUtc(utc);
        fs.addVolume(L"C:", L"NTFS");
        fi.F_DateTime = true;
    }

    // Winter dates: no clock change between a stamp and its shifted value.
    void AddPhoto(const std::wstring& path, const Bytes& content) {
        test::EntryTimes times;
        times.created = FT(2021, 1, 10, 8);
        times.modified = FT(2021, 1, 11, 9);
        times.accessed = FT(2021, 1, 12, 10);
        fs.addFile(path, AsString(content), attr::kArchive, times);
    }
    FileTime FT(int y, int mo, int d, int h) {
        FileTime out;
        EXPECT_TRUE(tz.localToUtc(SystemTime{y, mo, 0, d, h, 0, 0, 0}, out));
        return out;
    }
    Bytes Content(const std::wstring& path) {
        const auto e = fs.entry(path);
        return e ? Bytes(e->content.begin(), e->content.end()) : Bytes{};
    }
    // Created, modified, accessed on disk, as local values.
    std::vector<TDateTime> Stamps(const std::wstring& path) {
        const auto e = fs.entry(path);
        std::vector<TDateTime> out;
        if (!e) return out;
        for (FileTime ft : {e->created, e->modified, e->accessed}) {
            TDateTime v = 0;
            EXPECT_TRUE(FileTimeToLocalDateTime(tz, ft, v));
            out.push_back(v);
        }
        return out;
    }
    std::wstring Log(TDateTime v) { return FormatLogDateTime(format, v); }

    void Run(std::vector<std::wstring> items) {
        env.F_IntItems = std::move(items);
        log.items.clear();
        clock.advance(3'600'000);  // a photo write stamps the file with this hour
        ProcessServices services{fs, tz, clock, random, format, store, &store};
        TProcess process(fi, fo, env, services, {&log});
        ASSERT_TRUE(process.Execute().ok());
        lastFailure = process.LastFailure();
    }

    test::ManualClock clock;
    test::CentralEuropeTimeZone tz;
    test::MemoryFileSystem fs{&clock};
    PhotoStore store{fs};
    StandardRandom random;
    FixedDateFormat format;
    TFI fi;
    TFO fo;
    TEnv env;
    ItemLog log{env};
    std::wstring lastFailure;
};

TEST_F(PhotoRun, OffsetShiftsEveryDateTagAndTheStampsStayAsLogged) {
    const std::wstring bad = L"C:\\P\\bad.jpg", photo = L"C:\\P\\photo.jpg";
    AddPhoto(bad, TruncatedPhoto());
    AddPhoto(photo, CameraPhoto());
    fi.F_CreatedToggle = fi.F_ModifiedToggle = fi.F_AccessedToggle = fi.F_PhotoToggle = true;
    fi.F_CreatedList = fi.F_ModifiedList = fi.F_AccessedList = fi.F_PhotoList = 15;
    fi.F_OffsetDay = 1;
    fi.F_OffsetHour = 2;

    Run({bad, photo});
    EXPECT_EQ(env.F_RunFISuccess, 2u) << std::string(lastFailure.begin(), lastFailure.end());
    EXPECT_EQ(env.F_RunFIFailed, 0u);
    ASSERT_EQ(log.items.size(), 2u);

    // The damaged photo has no photo date: only its stamps move.
    EXPECT_EQ(Content(bad), TruncatedPhoto());
    EXPECT_TRUE(log.items[0].success);
    EXPECT_EQ(log.items[0].photoOld, L"-");
    EXPECT_EQ(log.items[0].photoNew, L"-");

    const TDateTime shifted = DT(2015, 8, 14, 14, 34, 56, 120);
    EXPECT_EQ(Text(ReadPhotoDate(fs, photo).value), Text(shifted));  // sub-second kept
    const Bytes now = Content(photo);
    EXPECT_EQ(CountOf(now, "2015:08:14 14:34:56"), 3u);
    EXPECT_EQ(CountOf(now, "2015:08:13"), 0u);
    // Each twin follows its own tag: only DateTimeOriginal has sub-seconds,
    // and each keeps the shape it had.
    EXPECT_EQ(
        CountOf(now, "<exif:DateTimeOriginal>2015-08-14T14:34:56.120</exif:DateTimeOriginal>"), 1u);
    EXPECT_EQ(CountOf(now, "<exif:DateTimeDigitized>2015-08-14T14:34:56</exif:DateTimeDigitized>"),
              1u);
    EXPECT_EQ(CountOf(now, "<tiff:DateTime>2015-08-14T14:34:56</tiff:DateTime>"), 1u);

    const LoggedItem& item = log.items[1];
    EXPECT_TRUE(item.success);
    EXPECT_EQ(item.photoOld, Log(DT(2015, 8, 13, 12, 34, 56, 120)));
    EXPECT_EQ(item.photoNew, Log(shifted));
    // The photo write stamped the file with the hour of the run; the stamps
    // were written again afterwards.
    const std::vector<TDateTime> disk = Stamps(photo);
    ASSERT_EQ(disk.size(), 3u);
    EXPECT_EQ(Text(disk[0]), "2021-01-11 10:00:00.000");
    EXPECT_EQ(Text(disk[1]), "2021-01-12 11:00:00.000");
    EXPECT_EQ(Text(disk[2]), "2021-01-13 12:00:00.000");
    EXPECT_EQ(item.created, Log(disk[0]));
    EXPECT_EQ(item.modified, Log(disk[1]));
    EXPECT_EQ(item.accessed, Log(disk[2]));
}

TEST_F(PhotoRun, PickedDateRewritesAPhotoWithoutRoomInPlace) {
    // Dates stored without their terminating null get room at the end of the
    // metadata: the store writes a new file that replaces the photo.
    const std::wstring photo = L"C:\\P\\tight.jpg";
    AddPhoto(photo, CameraPhoto(false));
    const std::vector<TDateTime> before = Stamps(photo);
    fi.F_CreatedDate = fi.F_CreatedTime = fi.F_ModifiedDate = fi.F_ModifiedTime = false;
    fi.F_AccessedDate = fi.F_AccessedTime = false;
    fi.F_PhotoDate = fi.F_PhotoTime = true;
    fi.F_PhotoValue = DT(2020, 5, 6, 7, 8, 9);

    Run({photo});
    EXPECT_EQ(env.F_RunFISuccess, 1u) << std::string(lastFailure.begin(), lastFailure.end());
    EXPECT_EQ(Text(ReadPhotoDate(fs, photo).value), "2020-05-06 07:08:09.000");
    const Bytes now = Content(photo);
    EXPECT_EQ(CountOf(now, "2020-05-06T07:08:09.000<"), 1u);  // the twin that had a fraction
    EXPECT_EQ(CountOf(now, "2020-05-06T07:08:09<"), 2u);
    ASSERT_EQ(log.items.size(), 1u);
    EXPECT_EQ(log.items[0].photoNew, Log(DT(2020, 5, 6, 7, 8, 9)));
    EXPECT_EQ(Stamps(photo), before);  // written back after the new file took its place
}

TEST_F(PhotoRun, SimulationAndAFailedWriteLeaveThePhotoAsItWas) {
    const std::wstring tight = L"C:\\P\\tight.jpg", photo = L"C:\\P\\photo.jpg";
    AddPhoto(tight, CameraPhoto(false));
    AddPhoto(photo, CameraPhoto());
    fi.F_PhotoToggle = true;
    fi.F_PhotoList = 15;
    fi.F_OffsetYear = 1;

    env.F_RunSimulate = true;
    const std::vector<TDateTime> stamps = Stamps(photo);
    Run({photo});
    EXPECT_EQ(env.F_RunFISuccess, 1u);
    EXPECT_EQ(Content(photo), CameraPhoto());
    EXPECT_EQ(Stamps(photo), stamps);
    ASSERT_EQ(log.items.size(), 1u);
    EXPECT_EQ(log.items[0].photoNew, Log(DT(2016, 8, 13, 12, 34, 56, 120)));

    // The new file cannot take the photo's place: the photo fails untouched
    // and the run goes on with the next one.
    env.F_RunSimulate = false;
    fs.failNext(test::Operation::Replace, tight, err::kAccessDenied);
    Run({tight, photo});
    EXPECT_EQ(env.F_RunFIFailed, 1u);
    EXPECT_EQ(env.F_RunFISuccess, 1u);
    EXPECT_EQ(Content(tight), CameraPhoto(false));
    ASSERT_EQ(log.items.size(), 2u);
    EXPECT_FALSE(log.items[0].success);
    EXPECT_EQ(log.items[0].photoNew, L"-");
    EXPECT_EQ(Text(ReadPhotoDate(fs, photo).value), "2016-08-13 12:34:56.120");

    FindData entry;
    ErrorCode error = err::kSuccess;
    auto search = fs.findFirst(L"C:\\P\\*.*", entry, error);
    ASSERT_TRUE(search);
    std::vector<std::wstring> names;
    do {
        names.push_back(entry.name);
    } while (search->next(entry));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L".", L"..", L"photo.jpg", L"tight.jpg"}));
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

std::string MappedText(const PhotoDateMapping& m, TDateTime v) {
    const std::optional<TDateTime> r = m(v);
    return r ? Text(*r) : "none";
}

TEST(PhotoDates, AnOffsetMovesEachTagFromItsOwnValueWithTheLimitPerTag) {
    TFI fi;
    fi.F_DateTime = true;
    fi.F_PhotoToggle = true;
    fi.F_PhotoList = 15;
    fi.F_OffsetHour = 1;
    fi.F_Limit = true;
    fi.F_LimitDateMin = DT(2015, 1, 1);
    fi.F_LimitTimeMin = 0;
    fi.F_LimitDateMax = DT(2015, 12, 31);
    fi.F_LimitTimeMax = DT(1899, 12, 30, 23, 0, 0) - DT(1899, 12, 30);
    const TDateTime inside = DT(2015, 8, 13, 12, 34, 56, 120),
                    late = DT(2015, 12, 31, 22, 30, 0, 5);

    const PhotoDateMapping keep = PhotoDatesOf(StampOptionsOf(fi), DT(2000, 1, 1));
    EXPECT_EQ(MappedText(keep, inside), "2015-08-13 13:34:56.120");  // its own sub-seconds
    EXPECT_EQ(MappedText(keep, late), "2015-12-31 22:30:00.005");    // past the limit: kept
    fi.F_LimitMaxForce = true;
    EXPECT_EQ(MappedText(PhotoDatesOf(StampOptionsOf(fi), 0), late), "2015-12-31 23:00:00.000");

    // Any other source gives every tag the one computed value.
    fi.F_PhotoList = 5;
    const PhotoDateMapping one = PhotoDatesOf(StampOptionsOf(fi), DT(2000, 1, 1));
    EXPECT_EQ(MappedText(one, inside), "2000-01-01 00:00:00.000");
    EXPECT_EQ(MappedText(one, late), "2000-01-01 00:00:00.000");
}

}  // namespace
}  // namespace korv
