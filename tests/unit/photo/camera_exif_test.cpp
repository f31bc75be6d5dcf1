// The photo store on the Exif blocks of real cameras of many makers (maker
// notes, thumbnails, odd pointers), as a Debian package ships them for its
// own tests. Each block is put in a whole JPEG, a PNG and a WebP, and is
// taken as a TIFF-family RAW file itself; every date is shifted by one hour.
// exiftool must then see the dates one hour later and every other tag and
// warning as they were, while the bytes change only inside date texts.
// Native build only.
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>

#include "camera_samples.h"
#include "photo_test_util.h"
#include "png_webp_support.h"
#include "shell_output.h"
#include "tool_folder.h"

namespace korv::test {
namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

void WriteAll(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// "[Group] Tag : value" lines of every file of `dir`, by file name, with
// exiftool's warnings and validation verdict.
std::map<std::string, std::vector<std::string>> ToolView(const fs::path& dir) {
    std::map<std::string, std::vector<std::string>> view;
    std::vector<std::string>* current = nullptr;
    for (const std::string& line : LinesOf(Shell("exiftool -a -G1 -s -e -all -validate -warning "
                                                 "--System:all --ExifTool:ExifToolVersion '" +
                                                 dir.string() + "' 2>/dev/null"))) {
        if (line.rfind("======== ", 0) == 0)
            current = &view[fs::path(line.substr(9)).filename().string()];
        else if (current && !line.empty() && line[0] == '[')
            current->push_back(line);
    }
    return view;
}

std::string Value(const std::string& line) {
    const size_t colon = line.find(": ");
    return colon == std::string::npos ? std::string() : line.substr(colon + 2);
}

// Whether byte `at` of a PNG is part of a chunk's CRC.
bool InAPngCrc(const Bytes& png, size_t at) {
    for (size_t p = 8; p + 12 <= png.size();) {
        const size_t crc = p + 8 +
                           (size_t{png[p]} << 24 | size_t{png[p + 1]} << 16 |
                            size_t{png[p + 2]} << 8 | png[p + 3]);
        if (at >= crc && at < crc + 4) return true;
        p = crc + 4;
    }
    return false;
}

class CameraExif : public WithToolFolder<PhotoStoreTest> {
protected:
    CameraExif() : WithToolFolder("camera-exif", {"/usr/bin/exiftool"}) {}
    void SetUp() override {
        if (!fs::exists(CameraSamplesFolder()))
            GTEST_SKIP() << CameraSamplesFolder() << " is missing (make test installs its package)";
        WithToolFolder::SetUp();
        if (IsSkipped()) return;
        fs::create_directories(dir / "before");
        fs::create_directories(dir / "after");
    }
};

TEST_F(CameraExif, EveryDateMovesByTheOffsetAndNothingElseChanges) {
    const PhotoDateMapping laterByAnHour = [](TDateTime v) -> std::optional<TDateTime> {
        int64_t ms = 0;
        if (!DateTimeToMs(v, ms)) return std::nullopt;
        return MsToDateTime(ms + 3600 * 1000);
    };
    struct Sample {
        std::string name;
        bool broken;  // made broken on purpose: only no harm is asked
        Bytes before, after;
    };
    // Each camera block in a JPEG, as a RAW file, in a PNG eXIf chunk and in
    // a WebP EXIF chunk (the last three through the container writer).
    const struct {
        const char* ext;
        std::function<Bytes(const Bytes&)> wrap;
    } kWrappers[] = {
        {".jpg", WholeJpegAround},
        {".dng", ExifBlockOf},  // the Exif block is itself a TIFF file
        {".png",
         [](const Bytes& jpeg) {
             const Bytes tiff = ExifBlockOf(jpeg);
             return tiff.empty() ? Bytes() : Png({PngChunk("eXIf", tiff)});
         }},
        {".webp",
         [](const Bytes& jpeg) {
             const Bytes tiff = ExifBlockOf(jpeg);
             return tiff.empty() ? Bytes() : WebP({Vp8x(0x08), Vp8l(), WebPChunk("EXIF", tiff)});
         }},
    };
    std::vector<Sample> samples;
    for (const CameraSample& camera : CameraSamples())
        for (const auto& w : kWrappers) {
            Sample s{camera.file.stem().string() + w.ext,
                     camera.broken,
                     w.wrap(ReadWholeFile(camera.file)),
                     {}};
            SCOPED_TRACE(s.name);
            if (s.before.empty()) continue;  // no Exif block to wrap
            const std::wstring path = L"C:\\photos\\photo" +
                                      std::wstring(w.ext, w.ext + strlen(w.ext));
            volume.put(path, s.before);
            const PhotoWriteResult result = WritePhotoDate(volume, path, laterByAnHour, services);
            if (!s.broken) EXPECT_TRUE(result.ok()) << "refused";
            s.after = volume.bytes(path);
            WriteAll(dir / "before" / s.name, s.before);
            WriteAll(dir / "after" / s.name, s.after);
            samples.push_back(std::move(s));
        }
    ASSERT_GE(samples.size(), 150u) << "fewer samples than the package ships";

    const auto viewBefore = ToolView(dir / "before");
    const auto viewAfter = ToolView(dir / "after");
    int moved = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        // In a JPEG, a date stored without its terminator is written whole
        // at the end of the block, which grows; any other date is patched
        // in place.
        if (fs::path(s.name).extension() != ".jpg") ASSERT_EQ(s.after.size(), s.before.size());
        if (s.after.size() == s.before.size()) {
            for (size_t i = 0; i < s.before.size(); ++i)
                if (s.before[i] != s.after[i]) {
                    const bool crc = fs::path(s.name).extension() == ".png" &&
                                     InAPngCrc(s.before, i);
                    ASSERT_TRUE(crc || InsideADateText(s.before, i))
                        << "byte " << i << " changed outside a date";
                }
        }
        const std::vector<std::string>& was = viewBefore.at(s.name);
        const std::vector<std::string>& is = viewAfter.at(s.name);
        ASSERT_EQ(was.size(), is.size());
        for (size_t i = 0; i < was.size(); ++i) {
            const std::optional<int64_t> old = DateTextSeconds(Value(was[i]));
            const std::string tag = was[i].substr(0, was[i].find(':'));
            const bool mustMove = !s.broken && old &&
                                  (tag.find("DateTimeOriginal") != std::string::npos ||
                                   tag.find("CreateDate") != std::string::npos ||
                                   tag.find("[IFD0]          ModifyDate") == 0);
            if (was[i] == is[i]) {
                EXPECT_FALSE(mustMove) << "not moved: " << was[i];
                continue;
            }
            EXPECT_EQ(is[i].substr(0, is[i].find(':')), tag);
            const std::optional<int64_t> now = DateTextSeconds(Value(is[i]));
            ASSERT_TRUE(old && now) << was[i] << " became " << is[i];
            EXPECT_EQ(*now - *old, 3600) << was[i] << " became " << is[i];
            ++moved;
        }
    }
    EXPECT_GT(moved, 100);
}

#else

TEST(CameraExif, NeedsANativeBuild) {
    GTEST_SKIP() << "exiftool runs on the build machine; this check is in the native build";
}

#endif

}  // namespace
}  // namespace korv::test
