// The photo store on the Exif blocks of real cameras of many makers (maker
// notes, thumbnails, odd pointers), as a Debian package ships them for its
// own tests. Each block is put in a whole JPEG, a PNG and a WebP, and is
// taken as a TIFF-family RAW file itself; every date is shifted by one hour.
// exiftool must then see the dates one hour later and every other tag and
// warning as they were, while the bytes change only inside date texts.
// Native build only.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>

#include "photo_test_util.h"
#include "png_webp_support.h"
#include "shell_output.h"
#include "tool_folder.h"

namespace korv::test {
namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

// Camera Exif blocks from many makers, most cut off right after them, and
// three blocks broken on purpose.
const char kSamples[] = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif";

// The sample's complete segments up to the image, then the tiny image's
// tables and scan: a whole JPEG around the camera's own Exif block.
Bytes WholeJpeg(const Bytes& sample) {
    if (sample.size() < 2 || sample[0] != 0xFF || sample[1] != 0xD8) return {};
    size_t p = 2;
    while (p + 4 <= sample.size() && sample[p] == 0xFF && sample[p + 1] != 0xDA &&
           sample[p + 1] != 0xD9) {
        const size_t next = p + 2 + (size_t{sample[p + 2]} << 8 | sample[p + 3]);
        if (next > sample.size()) break;
        p = next;
    }
    if (p + 2 <= sample.size() && sample[p] == 0xFF && sample[p + 1] == 0xDA) return sample;
    Bytes out(sample.begin(), sample.begin() + static_cast<long>(p));
    const Bytes tiny = TinyImage();
    out.insert(out.end(), tiny.begin() + 2, tiny.end());
    return out;
}

// The TIFF block of the sample's Exif segment, or nothing.
Bytes ExifBlock(const Bytes& jpeg) {
    static const char kExif[] = "Exif\0\0";
    for (size_t p = 2; p + 4 <= jpeg.size() && jpeg[p] == 0xFF && jpeg[p + 1] != 0xDA;) {
        const size_t end = p + 2 + (size_t{jpeg[p + 2]} << 8 | jpeg[p + 3]);
        if (end > jpeg.size()) break;
        if (jpeg[p + 1] == 0xE1 && end >= p + 10 &&
            std::equal(kExif, kExif + 6, jpeg.begin() + static_cast<long>(p + 4)))
            return Bytes(jpeg.begin() + static_cast<long>(p + 10),
                         jpeg.begin() + static_cast<long>(end));
        p = end;
    }
    return {};
}

Bytes ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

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

// Seconds since a fixed day of "YYYY:MM:DD HH:MM:SS" (also with '-' and 'T'
// as XMP writes it) at the start of `text`.
std::optional<int64_t> Seconds(const std::string& text) {
    static const char shape[] = "dddd:dd:dd dd:dd:dd";
    if (text.size() < 19) return std::nullopt;
    for (size_t i = 0; i < 19; ++i) {
        const char c = text[i];
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c))
                            : !(c == shape[i] || (i < 10 && c == '-') || (i == 10 && c == 'T')))
            return std::nullopt;
    }
    auto n = [&](size_t at, size_t len) { return std::stoll(text.substr(at, len)); };
    // Days from civil: exact for any proleptic Gregorian date.
    int64_t y = n(0, 4), m = n(5, 2);
    const int64_t d = n(8, 2);
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    m = m > 2 ? m - 3 : m + 9;
    const int64_t doy = (153 * m + 2) / 5 + d - 1;
    const int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return days * 86400 + n(11, 2) * 3600 + n(14, 2) * 60 + n(17, 2);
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

// Whether byte `at` of `b` lies inside a date text.
bool InsideADate(const Bytes& b, size_t at) {
    for (size_t start = at >= 18 ? at - 18 : 0; start <= at; ++start)
        if (start + 19 <= b.size() &&
            Seconds(std::string(b.begin() + static_cast<long>(start),
                                b.begin() + static_cast<long>(start + 19))))
            return true;
    return false;
}

class CameraExif : public WithToolFolder<PhotoStoreTest> {
protected:
    CameraExif() : WithToolFolder("camera-exif", {"/usr/bin/exiftool"}) {}
    void SetUp() override {
        if (!fs::exists(kSamples))
            GTEST_SKIP() << kSamples << " is missing (make test installs its package)";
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
        {".jpg", WholeJpeg},
        {".dng", ExifBlock},  // the Exif block is itself a TIFF file
        {".png",
         [](const Bytes& jpeg) {
             const Bytes tiff = ExifBlock(jpeg);
             return tiff.empty() ? Bytes() : Png({PngChunk("eXIf", tiff)});
         }},
        {".webp",
         [](const Bytes& jpeg) {
             const Bytes tiff = ExifBlock(jpeg);
             return tiff.empty() ? Bytes() : WebP({Vp8x(0x08), Vp8l(), WebPChunk("EXIF", tiff)});
         }},
    };
    std::vector<Sample> samples;
    std::vector<fs::path> files;
    for (const char* sub : {"", "samples", "corrupt"})
        for (const auto& e : fs::directory_iterator(fs::path(kSamples) / sub))
            if (e.path().extension() == ".jpg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files)
        for (const auto& w : kWrappers) {
            Sample s{p.stem().string() + w.ext,
                     p.parent_path().filename() == "corrupt",
                     w.wrap(ReadAll(p)),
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
                    ASSERT_TRUE(crc || InsideADate(s.before, i))
                        << "byte " << i << " changed outside a date";
                }
        }
        const std::vector<std::string>& was = viewBefore.at(s.name);
        const std::vector<std::string>& is = viewAfter.at(s.name);
        ASSERT_EQ(was.size(), is.size());
        for (size_t i = 0; i < was.size(); ++i) {
            const std::optional<int64_t> old = Seconds(Value(was[i]));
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
            const std::optional<int64_t> now = Seconds(Value(is[i]));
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
