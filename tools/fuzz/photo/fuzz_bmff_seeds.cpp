// Writes the seed corpus of the base media fuzz target: the tests' hand-made
// HEIF and CR3 files in their main shapes.
#include <filesystem>
#include <fstream>

#include "tests/unit/photo/bmff_builder.h"

using namespace korv;
using namespace korv::test;

namespace {

void save(const std::filesystem::path& dir, const std::string& name, const Bytes& b) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace

// The single argument is the output folder, created with any missing parents; any other argument
// count returns 2 without writing.
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);

    // The IFD0 date (07:08:10) and the Exif date (07:08:09) differ by one second; the XMP packet
    // carries the Exif one.
    TiffBlock t;
    t.ifd0 = {Ascii(0x0132, "2019:05:06 07:08:10")};
    t.exif = {Ascii(0x9003, "2019:05:06 07:08:09")};
    const Bytes tiff = t.build();
    const std::string packet = XmpPacket({{"exif:DateTimeOriginal", "2019-05-06T07:08:09"}});
    // Each XMP item has the given id and the packet as its payload, stored with method 0.
    auto xmp = [&](uint32_t id) {
        return HeifItemSpec{id, "mime", "application/rdf+xml", "", 0, 1, AsBytes(packet), 0, {}};
    };

    // Three seeds, one per iloc version: version 0 has base size 0 and 4-byte fields, version 1
    // has base size 4 and 4-byte fields, and version 2 has 8-byte fields and a large mdat; only
    // version 1 passes false to ExifItem.
    for (uint8_t version = 0; version <= 2; ++version) {
        HeifSpec s = SmallHeif({{2, "Exif", "", "", 0, 1, ExifItem(tiff, version != 1), 0, {}}, xmp(3)});
        s.ilocVersion = version;
        s.baseSize = version == 0 ? 0 : 4;
        s.offsetSize = s.lengthSize = version == 2 ? 8 : 4;
        s.largeMdat = version == 2;
        save(dir, "heif-v" + std::to_string(version) + ".heic", s.build());
    }
    HeifItemSpec split{2, "Exif", "", "", 0, 1, ExifItem(tiff, true), 0, {20}};
    // This is the XMP item with method 1 instead of 0, saved next to an Exif item whose last field
    // is {20}.
    HeifItemSpec inIdat = xmp(3);
    inIdat.method = 1;
    save(dir, "heif-pieces-idat.heic", SmallHeif({split, inIdat}).build());
    // The CR3 seed takes the full TIFF, a second block holding only a 2021 date under 0x9003 in
    // IFD0, and the same packet.
    TiffBlock exif;
    exif.ifd0 = {Ascii(0x9003, "2021:03:04 05:06:07")};
    save(dir, "synthetic.cr3", Cr3File(t.build(), exif.build(), packet));
    return 0;
}
