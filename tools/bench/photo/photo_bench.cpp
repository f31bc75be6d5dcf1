// The photo date benchmark.
//   photo_bench make <dir> <count>   writes <count> sample photos
//   photo_bench read <dir> <count>   reads the photo date of each
//   photo_bench shift <dir> <count>  shifts each photo date by one hour
// Prints the seconds taken and how many photos succeeded.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "engine/photo/photo_date.h"
#include "posix_file_system.h"
#include "sys/thumbnail_scaler.h"
#include "sys/xml_reader.h"
#include "tests/unit/photo/photo_fixtures.h"

using namespace korv;

namespace {

std::wstring photoPath(const std::string& dir, int i) {
    const std::string p = dir + "/photo" + std::to_string(i) + ".jpg";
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: photo_bench make|read|shift <dir> <count>\n");
        return 2;
    }
    const std::string mode = argv[1], dir = argv[2];
    const int count = std::atoi(argv[3]);
    bench::PosixFileSystem fs;
    auto xml = NewPlatformXmlReader();
    auto scaler = NewPlatformThumbnailScaler();
    const PhotoServices services{xml.get(), scaler.get()};

    const auto start = std::chrono::steady_clock::now();
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        const std::wstring path = photoPath(dir, i);
        if (mode == "make") {
            const test::Bytes b = samplePhoto(i);
            std::ofstream(bench::Narrow(path), std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()),
                       static_cast<std::streamsize>(b.size()));
            ++ok;
        } else if (mode == "read") {
            if (ReadPhotoDate(fs, path).accepted) ++ok;
        } else if (mode == "shift") {
            const PhotoDateResult r = ReadPhotoDate(fs, path);
            if (r.accepted && WritePhotoDate(fs, path, r.value + 1.0 / 24.0, services)) ++ok;
        } else {
            return 2;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s %d/%d %.3f\n", mode.c_str(), ok, count, seconds);
    return ok == count ? 0 : 1;
}
