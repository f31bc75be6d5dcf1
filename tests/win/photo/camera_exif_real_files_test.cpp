// The Exif blocks of real cameras of many makers, each in a whole JPEG on a
// real file, through the Win32 file system and WIC: every date is shifted
// by one hour and read back one hour later, nothing is left beside the
// photo, and a photo that keeps its length changes only inside date texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/photo/photo_date.h"
#include "sys/thumbnail_scaler.h"
#include "sys/win32/win32_file_system.h"
#include "tests/support/test_dates.h"
#include "tests/unit/photo/camera_samples.h"
#include "tests/win/sys/temp_folder.h"

namespace korv::test {
namespace {

size_t FilesIn(const std::wstring& folder) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(folder)))
        n += e.is_regular_file();
    return n;
}

TEST(CameraExifOnRealFiles, EveryDateMovesByAnHourAndOnlyDateTextsChange) {
    if (!std::filesystem::exists(CameraSamplesFolder()))
        GTEST_SKIP() << CameraSamplesFolder().string()
                     << " is missing (make test installs its package)";
    TempFolder folder;
    Win32FileSystem fs;
    const auto scaler = NewPlatformThumbnailScaler();
    PhotoServices services;
    services.thumbnails = scaler.get();
    const PhotoDateMapping laterByAnHour = [](TDateTime v) -> std::optional<TDateTime> {
        int64_t ms = 0;
        if (!DateTimeToMs(v, ms)) return std::nullopt;
        return MsToDateTime(ms + 3600 * 1000);
    };
    const std::wstring path = folder / L"photo.jpg";
    int shifted = 0;
    for (const CameraSample& sample : CameraSamples()) {
        SCOPED_TRACE(sample.file.filename().string());
        const Bytes before = WholeJpegAround(ReadWholeFile(sample.file));
        std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(before.data()),
                   static_cast<std::streamsize>(before.size()));
        const PhotoDateResult was = ReadPhotoDate(fs, path);
        const PhotoWriteResult result = WritePhotoDate(fs, path, laterByAnHour, services);
        const Bytes after = ReadWholeFile(path);
        EXPECT_EQ(FilesIn(folder.path()), 1u);
        if (!result.ok()) {
            EXPECT_TRUE(sample.broken) << "refused";
            EXPECT_EQ(after, before);
            continue;
        }
        if (!sample.broken && was.accepted) {
            EXPECT_EQ(Ms(ReadPhotoDate(fs, path).value), Ms(was.value) + 3600 * 1000);
            ++shifted;
        }
        // A date stored without its terminator makes the JPEG store write
        // the block anew; any other date is patched in place.
        if (after.size() == before.size()) {
            for (size_t i = 0; i < before.size(); ++i)
                if (before[i] != after[i]) {
                    ASSERT_TRUE(InsideADateText(before, i)) << "byte " << i;
                }
        }
    }
    EXPECT_GE(shifted, 50);
}

}  // namespace
}  // namespace korv::test
