// PNG and WebP photos on real files through the Win32 file system: dates
// patched in place, a longer XMP packet swapped in by ReplaceFileW (the
// photo's attributes kept, no file left behind), signed files untouched.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/datetime.h"
#include "engine/photo/photo_date.h"
#include "sys/win32/win32_file_system.h"
#include "tests/unit/photo/png_webp_support.h"
#include "tests/support/test_dates.h"

namespace korv::test {
namespace {

// Gives each test a folder in %TEMP% named after the process id, with a Win32FileSystem and
// default-constructed PhotoServices; TearDown removes the folder with everything in it.
class RealPngWebP : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        dir = std::wstring(temp) + L"korv-pngwebp-" + std::to_wstring(GetCurrentProcessId());
        // An existing folder is accepted, so one left by an earlier run under the same process id
        // is reused.
        ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override { std::filesystem::remove_all(std::filesystem::path(dir)); }

    // Overwrites any earlier file of that name; the stream is a temporary that closes at the end
    // of the statement, so the file is complete before the path is returned.
    std::wstring save(const std::wstring& name, const Bytes& b) {
        const std::wstring path = dir + L"\\" + name;
        std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return path;
    }
    static Bytes load(const std::wstring& path) {
        std::ifstream f(std::filesystem::path(path), std::ios::binary);
        // A file that cannot be opened yields no bytes, because the failed stream's iterator
        // equals the end iterator.
        return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Counts regular files only, so a temporary left beside the photo raises the count above one.
    size_t filesInDir() {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(dir)))
            n += e.is_regular_file();
        return n;
    }

    Win32FileSystem fs;
    PhotoServices services;
    std::wstring dir;
};

Bytes PngPhoto(const std::string& packet) {
    return Png({PngChunk("iTXt", ITxt(kXmpKeyword, packet))},
               {PngChunk("eXIf", DateTiff(ByteOrder::Big))});
}

Bytes WebPPhoto(const std::string& packet) {
    // Here the TIFF is little-endian, while the PNG builder uses big-endian, so both byte orders
    // go through real files.
    return WebP({Vp8x(0x0C), Vp8l(), WebPChunk("EXIF", DateTiff(ByteOrder::Little, 1)),
                 WebPChunk("XMP ", ToBytes(packet))});
}

TEST_F(RealPngWebP, PatchesInPlaceAndGrowsThroughANewFile) {
    struct Case {
        const wchar_t* name;
        Bytes (*build)(const std::string&);
    } cases[] = {{L"a.png", PngPhoto}, {L"a.webp", WebPPhoto}, {L"B.WEBP", WebPPhoto}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        // Same length: whole seconds into a date without a fraction.
        const Bytes before = c.build(DatePacket(1001));
        const std::wstring path = save(c.name, before);
        ASSERT_TRUE(WritePhotoDate(fs, path, DT(2016, 1, 2, 3, 4, 5), services).ok());
        Bytes now = load(path);
        EXPECT_EQ(now.size(), before.size());
        EXPECT_NE(Find(now, kNewExif), std::string::npos);
        EXPECT_NE(Find(now, kNewXmp), std::string::npos);
        EXPECT_EQ(Ms(ReadPhotoDate(fs, path).value), Ms(DT(2016, 1, 2, 3, 4, 5)));

        // Milliseconds lengthen the unpadded packet's date: a new file.
        const Bytes tight = c.build(DatePacket());
        save(c.name, tight);
        // Hidden and archive are set so that, after the replacement, the photo can be checked for
        // having kept them.
        ASSERT_TRUE(
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(WritePhotoDate(fs, path, DT(2016, 1, 2, 3, 4, 5, 250), services).ok());
        now = load(path);
        EXPECT_GT(now.size(), tight.size());
        EXPECT_NE(Find(now, kNewXmp + ".250"), std::string::npos);
        // The Exif copy, read first, has no sub-second tag.
        EXPECT_EQ(Ms(ReadPhotoDate(fs, path).value), Ms(DT(2016, 1, 2, 3, 4, 5)));
        EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
        EXPECT_EQ(filesInDir(), 1u);
        // Attributes are cleared and the file is deleted so the next case starts in an empty
        // folder, where its count of one holds.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
}

// With a caBX chunk in the PNG and a C2PA chunk in the WebP, the write must fail with Signed and
// leave each byte as it was.
TEST_F(RealPngWebP, SignedFilesStayAsTheyWere) {
    const Bytes tiff = DateTiff(ByteOrder::Little);
    const Bytes png = Png({PngChunk("eXIf", tiff)}, {PngChunk("caBX", {1, 2, 3})});
    const Bytes webp = WebP({Vp8x(0x08), Vp8l(), WebPChunk("EXIF", tiff), WebPChunk("C2PA", {1})});
    for (const auto& [name, bytes] : {std::pair{L"s.png", png}, std::pair{L"s.webp", webp}}) {
        const std::wstring path = save(name, bytes);
        EXPECT_EQ(WritePhotoDate(fs, path, DT(2016, 1, 2), services).failure, PhotoFailure::Signed);
        EXPECT_EQ(load(path), bytes);
    }
    // Both signed files remain and nothing was added beside them.
    EXPECT_EQ(filesInDir(), 2u);
}

}  // namespace
}  // namespace korv::test
