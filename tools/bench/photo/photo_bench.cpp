// The photo date benchmark.
//   photo_bench make <dir> <count> [photo]  writes <count> sample photos, or
//                                           copies of the given photo
//   photo_bench makeraw <dir> <count> <format> <MiB>
//                                           writes <count> RAW files of a
//                                           format (dng, cr2, nef, arw, pef,
//                                           orf, rw2, raf, cr3, heic) of about
//                                           <MiB>
//   photo_bench read <dir> <count> [.ext]   reads the photo date of each
//   photo_bench shift <dir> <count> [.ext]  shifts every date of each by one
//                                           hour, each from its own value
// Files are named photo<i><ext> (".jpg" unless given). Prints the seconds
// taken, how many photos succeeded and the bytes read per photo.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <memory>
#include <string>

#include "engine/photo/photo_date.h"
#include "posix_file_system.h"
#include "sys/thumbnail_scaler.h"
#include "tests/unit/photo/bmff_builder.h"
#include "tests/unit/photo/photo_fixtures.h"
#include "tests/unit/photo/raw_fixtures.h"

using namespace korv;

namespace {

std::wstring photoPath(const std::string& dir, int i, const std::string& ext) {
    const std::string p = dir + "/photo" + std::to_string(i) + ext;
    return std::wstring(p.begin(), p.end());
}

// A camera-like photo: dates with sub-seconds, a maker note, a thumbnail, an
// XMP packet with padding, and some 60 KB of image data.
test::Bytes samplePhoto(int i) {
    using namespace korv::test;
    const auto L = ByteOrder::Little;
    const std::string date = "2015:08:" + std::string(i % 28 < 9 ? "0" : "") +
                             std::to_string(i % 28 + 1) + " 12:34:56";
    TiffBlock t;
    t.ifd0 = {Ascii(0x010F, "Maker"), Ascii(0x0110, "Model 1"), Short(0x0112, 1, L),
              Ascii(0x0132, date)};
    t.exif = {Ascii(0x9003, date),   Ascii(0x9004, date),   Ascii(0x9290, "12"),
              Ascii(0x9291, "12"),   Ascii(0x9292, "12"),   Undefined(0x9000, {'0', '2', '3', '1'}),
              Short(0xA002, 240, L), Short(0xA003, 180, L), Undefined(0x927C, Bytes(2000, 0x5A))};
    t.thumbnail = TinyImage();
    std::string x = date;
    x[4] = x[7] = '-';
    x[10] = 'T';
    const std::string packet = XmpPacket({{"exif:DateTimeOriginal", x}, {"tiff:DateTime", x}},
                                         2048);
    const Bytes big = LargeThumbnail();  // the image data of every sample
    Bytes photo = {0xFF, 0xD8};
    for (const Bytes& s : {JfifSegment(), ExifSegment(t.build()), XmpSegment(packet)})
        photo.insert(photo.end(), s.begin(), s.end());
    photo.insert(photo.end(), big.begin() + 2, big.end());
    return photo;
}

// A RAW file of the format with `rawSize` bytes of image data.
bool rawFile(const std::string& format, size_t rawSize, test::Bytes& out) {
    using namespace korv::test;
    if (format == "raf") {
        out = RafFile(rawSize);
        return true;
    }
    if (format == "cr3") {
        // CMT1 with the modify date, CMT2 with the Exif dates and
        // sub-seconds, a padded XMP packet, as the camera writes them.
        const std::string date = "2015:08:13 12:34:56";
        TiffBlock cmt1, cmt2;
        cmt1.ifd0 = {Ascii(0x010F, "Canon"), Ascii(0x0110, "Model 3"), Ascii(0x0132, date)};
        cmt2.ifd0 = {Ascii(0x9003, date), Ascii(0x9004, date), Ascii(0x9291, "25")};
        out = Cr3File(cmt1.build(), cmt2.build(),
                      XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56.25"},
                                 {"tiff:DateTime", "2015-08-13T12:34:56"}},
                                2048),
                      rawSize);
        return true;
    }
    if (format == "heic") {
        // The image item, then an Exif item and a padded XMP item, as a
        // phone writes them.
        TiffBlock t;
        t.ifd0 = {Ascii(0x010F, "Phone"), Ascii(0x0132, "2015:08:13 12:34:56")};
        t.exif = {Ascii(0x9003, "2015:08:13 12:34:56"), Ascii(0x9004, "2015:08:13 12:34:56"),
                  Ascii(0x9291, "250")};
        HeifSpec s = SmallHeif(
            {{2, "Exif", "", "", 0, 1, ExifItem(t.build(), true), 0, {}},
             {3,
              "mime",
              "application/rdf+xml",
              "",
              0,
              1,
              AsBytes(XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56.250"}}, 2048)),
              0,
              {}}});
        s.items[0].data.assign(rawSize, 0x5A);
        out = s.build();
        return true;
    }
    for (const RawPreset& p : kRawPresets)
        if (format == p.name) {
            const bool big = p.kind == RawKind::Nef || p.kind == RawKind::Pef;
            out = RawFile(p.kind, big ? ByteOrder::Big : ByteOrder::Little, rawSize).build();
            return true;
        }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc < 4 || argc > 6 || (mode == "makeraw" && argc != 6)) {
        std::fprintf(stderr, "usage: photo_bench make|makeraw|read|shift <dir> <count> [...]\n");
        return 2;
    }
    test::Bytes model;
    std::string ext = ".jpg";
    if (mode == "make" && argc == 5) {
        std::ifstream in(argv[4], std::ios::binary);
        model.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (model.empty()) return 2;
    } else if (mode == "makeraw") {
        ext = std::string(".") + argv[4];
        if (!rawFile(argv[4], static_cast<size_t>(std::atoi(argv[5])) << 20, model)) return 2;
    } else if (argc == 5) {
        ext = argv[4];
    }
    // What an offset run hands the store: each date moves from its own value.
    const PhotoDateMapping laterByAnHour = [](TDateTime v) -> std::optional<TDateTime> {
        int64_t ms = 0;
        if (!DateTimeToMs(v, ms)) return std::nullopt;
        return MsToDateTime(ms + 3600 * 1000);
    };
    const std::string dir = argv[2];
    const int count = std::atoi(argv[3]);
    bench::PosixFileSystem fs;
    auto scaler = NewPlatformThumbnailScaler();
    const PhotoServices services{scaler.get()};

    const auto start = std::chrono::steady_clock::now();
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        const std::wstring path = photoPath(dir, i, ext);
        if (mode == "make" || mode == "makeraw") {
            const test::Bytes b = model.empty() ? samplePhoto(i) : model;
            std::ofstream(bench::Narrow(path), std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()),
                       static_cast<std::streamsize>(b.size()));
            ++ok;
        } else if (mode == "read") {
            if (ReadPhotoDate(fs, path).accepted) ++ok;
        } else if (mode == "shift") {
            if (WritePhotoDate(fs, path, laterByAnHour, services).ok()) ++ok;
        } else {
            return 2;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s %d/%d %.3f %llu\n", mode.c_str(), ok, count, seconds,
                static_cast<unsigned long long>(count ? bench::BytesRead / count : 0));
    return ok == count ? 0 : 1;
}
