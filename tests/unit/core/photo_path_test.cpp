// The snapshot and the intake on JPEG files read by the photo store itself.
#include <gtest/gtest.h>

#include <string>

#include "core/intake.h"
#include "engine/photo/photo_date.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_time_zone.h"
#include "tests/unit/core/core_doubles.h"
#include "tests/unit/photo/tiny_image.h"

namespace korv {
namespace {

using test::At;

// Passes each path to the photo store's reader over the given file system and forwards its
// has-date, accepted and value results unchanged.
class PhotoStoreSource final : public PhotoDateSource {
public:
    explicit PhotoStoreSource(FileSystem& fs) : fs_(fs) {}
    PhotoDateReading ReadPhotoDate(const std::wstring& path) override {
        const PhotoDateResult r = korv::ReadPhotoDate(fs_, path);
        return {r.hasDate, r.accepted, r.value};
    }

private:
    FileSystem& fs_;
};

// Little-endian writers, matching the "II" byte order of the TIFF header.
void put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, unsigned v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// The tiny image with an APP1 Exif segment whose Exif directory holds only
// DateTimeOriginal with `date` ("YYYY:MM:DD hh:mm:ss").
std::string PhotoWithDate(const std::string& date) {
    std::string tiff = "II";
    put16(tiff, 42);
    put32(tiff, 8);
    // Offsets count from the TIFF header, which ends at 8, where IFD0 starts; IFD0 takes 2 + 12 +
    // 4 = 18 bytes, so the Exif directory starts at 26 and, being as long, the date string at 44.
    put16(tiff, 1);  // IFD0: the Exif directory pointer
    put16(tiff, 0x8769);
    put16(tiff, 4);
    put32(tiff, 1);
    put32(tiff, 26);
    put32(tiff, 0);
    put16(tiff, 1);  // Exif directory: DateTimeOriginal
    put16(tiff, 0x9003);
    put16(tiff, 2);
    // Count 20 is the 19-character date plus its terminating zero.
    put32(tiff, 20);
    put32(tiff, 44);
    put32(tiff, 0);
    tiff += date;
    tiff += '\0';
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the FF E1 marker, and it is written high
    // byte first.
    const size_t length = payload.size() + 2;
    const std::string image(reinterpret_cast<const char*>(test::kTinyJpeg), sizeof test::kTinyJpeg);
    std::string out = image.substr(0, 2);  // SOI
    out += "\xFF\xE1";
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xFF);
    out += payload;
    // The new segment sits right after SOI, before the rest of the tiny image.
    out += image.substr(2);
    return out;
}

TEST(PhotoPath, IntakeTakesThePhotoDateThatTheStoreReads) {
    const TDateTime start = At(2025, 6, 15, 10, 20, 30);
    const TDateTime saved = At(2020, 2, 2, 2, 2, 2);
    SetStartTimeForTesting(start);
    test::MemoryFileSystem fs;
    fs.addVolume(L"C:", L"NTFS");
    fs.addFile(L"C:\\Pictures\\IMG_1.JPG", PhotoWithDate("2019:05:04 03:02:01"));
    fs.addFile(L"C:\\Pictures\\late.jpeg", PhotoWithDate("9999:12:31 23:59:30"));
    fs.addFile(L"C:\\Pictures\\plain.jpe",
               std::string(reinterpret_cast<const char*>(test::kTinyJpeg), sizeof test::kTinyJpeg));
    // An APP1 marker followed by a single length byte, so the segment is cut short.
    fs.addFile(L"C:\\Pictures\\broken.jpg", "\xFF\xD8\xFF\xE1\x7F");
    test::CentralEuropeTimeZone tz;
    PhotoStoreSource photos(fs);
    const SnapshotServices services{fs, tz, photos};

    struct Case {
        const wchar_t* path;
        bool hasExif;
        TDateTime photoValue;
    } cases[] = {
        {L"C:\\Pictures\\img_1.jpg", true, At(2019, 5, 4, 3, 2, 1)},
        {L"C:\\Pictures\\late.jpeg", true, start},
        {L"C:\\Pictures\\plain.jpe", false, saved},
        {L"C:\\Pictures\\broken.jpg", false, saved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        TEnv env;
        TFI fi;
        TFO fo;
        fi.F_PhotoValue = saved;
        ASSERT_TRUE(TakeSelection(L"0|" + std::wstring(c.path) + L"|", env, fi, fo, services).ok());
        // All four extensions count as photos; only the two tagged files yield Exif, and img_1.jpg
        // is looked up in a different case from the stored IMG_1.JPG.
        EXPECT_TRUE(env.F_CurIsPhoto);
        EXPECT_EQ(env.F_CurHasExif, c.hasExif);
        EXPECT_DOUBLE_EQ(fi.F_PhotoValue, c.photoValue);
    }
}

}  // namespace
}  // namespace korv
