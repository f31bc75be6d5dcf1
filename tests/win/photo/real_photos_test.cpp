// The photo date store on real files through the Win32 file system, with
// XmlLite and WIC.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/datetime.h"
#include "engine/photo/photo_date.h"
#include "sys/thumbnail_scaler.h"
#include "sys/win32/win32_file_system.h"
#include "tests/unit/photo/photo_fixtures.h"
#include "tests/support/test_dates.h"

namespace korv::test {
namespace {

// Fixture with a per-process folder in %TEMP% holding one photo.jpg; the platform thumbnail scaler
// is made with the fixture and hooked into the services in SetUp, so a write that rebuilds the
// Exif block can have WIC shrink its thumbnail.
class RealPhotos : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        dir = std::wstring(temp) + L"korv-photo-" + std::to_wstring(GetCurrentProcessId());
        // A folder left behind by an earlier run under the same process id is reused instead of
        // failing the test.
        ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        path = dir + L"\\photo.jpg";
        services.thumbnails = scaler.get();
    }
    void TearDown() override {
        // Attributes are reset before each delete because tests leave the photo hidden or
        // read-only, and DeleteFileW refuses a read-only file; the "." and ".." entries are tried
        // too and simply fail.
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring p = dir + L"\\" + fd.cFileName;
                SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(p.c_str());
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        // Removes the folder only once it is empty, so a file that could not be deleted keeps it
        // in place.
        RemoveDirectoryW(dir.c_str());
    }

    void save(const Bytes& b) {
        // Clears a hidden or read-only attribute left from an earlier step so the stream can
        // truncate the file; when no photo exists yet, this call just fails.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    Bytes load() {
        std::ifstream f(std::filesystem::path(path), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Counts entries that are not folders, which leaves out "." and ".."; a folder that cannot be
    // listed counts as zero.
    int filesInDir() {
        int n = 0;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return 0;
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return n;
    }

    Win32FileSystem fs;
    std::unique_ptr<ThumbnailScaler> scaler = NewPlatformThumbnailScaler();
    PhotoServices services;
    std::wstring dir, path;
};

// Puts the same date text in IFD0 tag 0x0132 and Exif tag 0x9003, with sub-second text "12" in
// 0x9291; withNull decides whether each date text carries its terminator.
TiffBlock Dated(const std::string& text, bool withNull) {
    TiffBlock t;
    t.ifd0 = {Ascii(0x0132, text, withNull)};
    t.exif = {Ascii(0x9003, text, withNull), Ascii(0x9291, "12")};
    return t;
}

TEST_F(RealPhotos, ReadsAndPatchesInPlace) {
    const std::string packet = XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56"}}, 500);
    save(Jpeg({JfifSegment(), ExifSegment(Dated("2015:08:13 12:34:56", true).build()),
               XmpSegment(packet)}));
    PhotoDateResult r = ReadPhotoDate(fs, path);
    ASSERT_TRUE(r.accepted);
    // The sub-second text "12" is read as 0.12 s, so the expected date carries 120 milliseconds.
    EXPECT_EQ(Ms(r.value), Ms(DT(2015, 8, 13, 12, 34, 56, 120)));

    ASSERT_TRUE(WritePhotoDate(fs, path, DT(2016, 1, 2, 3, 4, 5, 60), services).ok());
    TiffBlock expected = Dated("2016:01:02 03:04:05", true);
    // Sixty milliseconds are expected as the three-digit sub-second text "060".
    expected.exif[1] = Ascii(0x9291, "060");
    const Bytes now = load();
    const Bytes exif = ExifSegment(expected.build());
    // The rebuilt Exif segment must sit byte for byte right after the 2-byte JPEG start marker and
    // the JFIF segment.
    EXPECT_TRUE(std::equal(exif.begin(), exif.end(), now.begin() + 2 + JfifSegment().size()));
    // The packet's twin now holds the new date.
    EXPECT_NE(Find(now, "<exif:DateTimeOriginal>2016-01-02T03:04:05.060</exif:DateTimeOriginal>"),
              std::string::npos);
    EXPECT_EQ(Ms(ReadPhotoDate(fs, path).value), Ms(DT(2016, 1, 2, 3, 4, 5, 60)));
    EXPECT_EQ(filesInDir(), 1);
}

TEST_F(RealPhotos, GrowsOrRewritesThroughANewFileThatKeepsTheAttributes) {
    // A date without terminator needs 20 bytes at the end of the metadata.
    // With room in the segment the file grows by them; in a full segment
    // only the rewrite helps, which drops the padding and has WIC shrink the
    // 62,750-byte thumbnail.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        TiffBlock t = Dated("2015:08:13 12:34:56", false);
        t.thumbnail = LargeThumbnail();
        if (full) {
            // The padding tag is first added with only 8 bytes, so the block can be built and
            // measured.
            t.exif.push_back(Undefined(0xEA1C, Bytes(8, 0)));
            // Growing the padding from 8 bytes to this length adds the length minus 8, so the
            // block comes to 65533 - 6 bytes; a block measured at 40000 bytes gets 25535 bytes of
            // padding.
            Bytes padding(8 + 65533 - 6 - t.build().size(), 0);
            // The padding's first two bytes are set to 0x1C and 0xEA, the tag number's bytes in
            // reverse order.
            padding[0] = 0x1C;
            padding[1] = 0xEA;
            t.exif.back() = Undefined(0xEA1C, padding);
        }
        // No JFIF segment here; the compact XMP packet holds the date as the attribute value "1".
        const Bytes before = Jpeg(
            {ExifSegment(t.build()), XmpSegment(CompactXmpPacket("exif:DateTimeOriginal=\"1\""))});
        save(before);
        ASSERT_TRUE(
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));

        ASSERT_TRUE(WritePhotoDate(fs, path, DT(2016, 1, 2, 3, 4, 5), services).ok());
        EXPECT_EQ(Ms(ReadPhotoDate(fs, path).value), Ms(DT(2016, 1, 2, 3, 4, 5)));
        const Bytes now = load();
        if (full) {
            EXPECT_LT(now.size(), 30000u);  // the thumbnail was re-encoded by WIC
        } else {
            EXPECT_EQ(now.size(), before.size() + 2 * 20 +
                                      18);  // two date texts; the packet's "1" became 19 characters
        }
        EXPECT_NE(Find(now, "2016-01-02T03:04:05"), std::string::npos);
        EXPECT_EQ(filesInDir(), 1);
        const DWORD attributes = GetFileAttributesW(path.c_str());
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN)
            << "ReplaceFileW keeps the photo's attributes";
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(RealPhotos, LeavesLockedPhotosAlone) {
    const Bytes photo = Jpeg({ExifSegment(Dated("2015:08:13 12:34:56", true).build())});
    save(photo);
    // Opening with share mode 0 makes every other open of the photo fail with a sharing violation
    // until this handle is closed.
    HANDLE lock = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    const PhotoWriteResult r = WritePhotoDate(fs, path, DT(2016, 1, 2), services);
    EXPECT_EQ(r.failure, PhotoFailure::Locked);
    EXPECT_EQ(r.systemError, static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
    // While the lock is held, the read gets no date either.
    EXPECT_FALSE(ReadPhotoDate(fs, path).hasDate);
    CloseHandle(lock);
    EXPECT_EQ(load(), photo);
    EXPECT_EQ(filesInDir(), 1);
}

TEST_F(RealPhotos, LeavesReadOnlyPhotosAlone) {
    const Bytes photo = Jpeg({ExifSegment(Dated("2015:08:13 12:34:56", true).build())});
    save(photo);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // Windows refuses to open a read-only file for writing, whoever asks;
    // the store relies on that. Wine run as root lets it be opened.
    HANDLE probe = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // A write handle that opens here means this system does not keep the read-only rule, so the
    // test is skipped.
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        GTEST_SKIP() << "this system opens read-only files for writing (Wine as root)";
    }
    // The write reports ReadOnly and leaves the bytes as they were; TearDown clears the attribute
    // before deleting.
    EXPECT_EQ(WritePhotoDate(fs, path, DT(2016, 1, 2), services).failure, PhotoFailure::ReadOnly);
    EXPECT_EQ(load(), photo);
}

}  // namespace
}  // namespace korv::test
