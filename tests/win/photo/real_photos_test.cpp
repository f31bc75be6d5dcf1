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
#include "sys/xml_reader.h"
#include "tests/unit/photo/photo_fixtures.h"

namespace korv::test {
namespace {

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    TDateTime v = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, ms, v));
    return v;
}

int64_t Ms(TDateTime v) {
    int64_t ms = -1;
    DateTimeToMs(v, ms);
    return ms;
}

class RealPhotos : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        dir = std::wstring(temp) + L"korv-photo-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
        path = dir + L"\\photo.jpg";
        services.xml = xml.get();
        services.thumbnails = scaler.get();
    }
    void TearDown() override {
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
        RemoveDirectoryW(dir.c_str());
    }

    void save(const Bytes& b) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    Bytes load() {
        std::ifstream f(std::filesystem::path(path), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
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
    std::unique_ptr<XmlReader> xml = NewPlatformXmlReader();
    std::unique_ptr<ThumbnailScaler> scaler = NewPlatformThumbnailScaler();
    PhotoServices services;
    std::wstring dir, path;
};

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
    EXPECT_EQ(Ms(r.value), Ms(At(2015, 8, 13, 12, 34, 56, 120)));

    ASSERT_TRUE(WritePhotoDate(fs, path, At(2016, 1, 2, 3, 4, 5, 60), services));
    TiffBlock expected = Dated("2016:01:02 03:04:05", true);
    expected.exif[1] = Ascii(0x9291, "060");
    const Bytes now = load();
    const Bytes exif = ExifSegment(expected.build());
    EXPECT_TRUE(std::equal(exif.begin(), exif.end(), now.begin() + 2 + JfifSegment().size()));
    // XmlLite parsed the packet and its twin now holds the new date.
    EXPECT_NE(Find(now, "<exif:DateTimeOriginal>2016-01-02T03:04:05.060</exif:DateTimeOriginal>"),
              std::string::npos);
    EXPECT_EQ(Ms(ReadPhotoDate(fs, path).value), Ms(At(2016, 1, 2, 3, 4, 5, 60)));
    EXPECT_EQ(filesInDir(), 1);
}

TEST_F(RealPhotos, RewritesThroughANewFileWithAShrunkThumbnail) {
    TiffBlock t = Dated("2015:08:13 12:34:56", false);  // no null: no room in place
    t.thumbnail = LargeThumbnail();
    save(Jpeg(
        {ExifSegment(t.build()), XmpSegment(CompactXmpPacket("exif:DateTimeOriginal=\"1\""))}));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));

    ASSERT_TRUE(WritePhotoDate(fs, path, At(2016, 1, 2, 3, 4, 5), services));
    EXPECT_EQ(Ms(ReadPhotoDate(fs, path).value), Ms(At(2016, 1, 2, 3, 4, 5)));
    const Bytes now = load();
    EXPECT_LT(now.size(), 30000u);  // the 62,750-byte thumbnail was re-encoded by WIC
    EXPECT_NE(Find(now, "2016-01-02T03:04:05.000"), std::string::npos);
    EXPECT_EQ(filesInDir(), 1);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << "ReplaceFileW keeps the photo's attributes";
}

TEST_F(RealPhotos, LeavesReadOnlyAndLockedPhotosAlone) {
    const Bytes photo = Jpeg({ExifSegment(Dated("2015:08:13 12:34:56", true).build())});
    save(photo);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WritePhotoDate(fs, path, At(2016, 1, 2), services));
    EXPECT_EQ(load(), photo);

    save(photo);
    HANDLE lock = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WritePhotoDate(fs, path, At(2016, 1, 2), services));
    EXPECT_FALSE(ReadPhotoDate(fs, path).hasDate);
    CloseHandle(lock);
    EXPECT_EQ(load(), photo);
    EXPECT_EQ(filesInDir(), 1);
}

}  // namespace
}  // namespace korv::test
