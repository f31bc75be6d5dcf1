// Writes the seed corpus of the photo fuzz targets: the hand-made photos of
// the tests, in their main shapes.
#include <filesystem>
#include <fstream>

#include "tests/unit/photo/photo_fixtures.h"
#include "tests/unit/photo/raw_fixtures.h"

using namespace korv;
using namespace korv::test;

namespace {

// The stream is a temporary, so the file is flushed and closed at the end of the statement; any
// file with the same name is replaced.
void save(const std::filesystem::path& dir, const std::string& name, const Bytes& b) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Fills IFD0, the Exif, interop and GPS directories and a thumbnail in byte order o; nul goes to
// two of the date entries, so each call shape yields a differently terminated seed.
TiffBlock full(ByteOrder o, bool nul) {
    TiffBlock t;
    t.order = o;
    t.ifd0 = {Ascii(0x010F, "Maker"), Ascii(0x0132, "2015:08:13 12:34:56", nul),
              Short(0x0128, 2, o)};
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", nul),
              Ascii(0x9004, "2015:08:13 12:34:56"),
              Ascii(0x9291, "12"),
              Ascii(0x9292, "5"),
              Short(0xA002, 4000, o),
              Undefined(0x927C, Bytes(24, 'n')),
              SLong(0xEA1D, 4, o),
              Undefined(0xEA1C, {0x1C, 0xEA, 0, 0, 0, 0})};
    t.interop = {Ascii(0x0001, "R98")};
    // The GPS entry is built directly as a TagEntry with four data bytes, not through a helper.
    t.gps = {TagEntry{0x0000, 1, 4, {2, 3, 0, 0}, {}}, Ascii(0x0001, "N")};
    t.thumbnail = TinyImage();
    return t;
}

}  // namespace

// Exactly one argument, the output directory, is accepted; any other count returns 2 before
// anything is written.
int main(int argc, char** argv) {
    // The directory and any missing parents are created, so a fresh path works.
    if (argc != 2) return 2;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::string packet = XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56"},
                                          {"tiff:DateTime", "2015-08-13T12:34:56"}},
                                         64);
    // Seed names carry their byte order: ii for little-endian, mm for big-endian.
    save(dir, "in_place_ii.jpg",
         Jpeg({JfifSegment(), ExifSegment(full(ByteOrder::Little, true).build()),
               XmpSegment(packet)}));
    save(dir, "rewrite_mm.jpg",
         Jpeg({ExifSegment(full(ByteOrder::Big, false).build()),
               XmpSegment(CompactXmpPacket("exif:DateTimeOriginal=\"1\"")), IccSegment()}));
    // The whole XMP packet is stored as a single IFD0 entry whose count equals the packet length,
    // so this seed carries XMP inside the Exif block rather than in a segment of its own.
    TiffBlock fromIfd0;
    fromIfd0.ifd0 = {TagEntry{
        0x02BC, 1, static_cast<uint32_t>(packet.size()), Bytes(packet.begin(), packet.end()), {}}};
    fromIfd0.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    save(dir, "xmp_in_ifd0.jpg", Jpeg({ExifSegment(fromIfd0.build())}));
    // The bare TinyImage has no Exif or XMP segment.
    save(dir, "no_metadata.jpg", TinyImage());
    TiffBlock large = full(ByteOrder::Little, false);
    large.thumbnail = LargeThumbnail();  // shrunk by the rewrite
    save(dir, "large_thumbnail.jpg", Jpeg({ExifSegment(large.build())}));

    // Distinct dates, zones and struct fields in the packet, padded texts,
    // a thumbnail in strips beside a date that must be appended.
    TiffBlock varied;
    // The explicit length of 20 keeps the trailing NUL inside the text; a plain literal would stop
    // before it.
    varied.ifd0 = {Ascii(0x0132, std::string("2016:02:03 04:05:06\0", 20))};
    varied.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false),
                   Ascii(0x9004, "2015:08:13 12:35:07"), Ascii(0x9291, "331", false)};
    varied.gapAfterExif = 16;
    varied.ifd1 = {Short(0x0103, 1, ByteOrder::Little), Raw(0x0111, 4, 1, 8),
                   Long(0x0117, 16, ByteOrder::Little)};
    // The two dates differ from the TIFF ones, and one has an offset while the other ends in Z.
    const std::string zoned =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/' "
        "x:xmptk='t'>"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "rdf:about='' "
        "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
        "exif:DateTimeOriginal='2015-08-13T12:34:56-04:00'><tiff:DateTime>2016-02-03T04:05:06Z</"
        "tiff:DateTime>"
        "<exif:Flash><rdf:Description "
        "exif:Fired='False'/></exif:Flash></rdf:Description></rdf:RDF></x:xmpmeta>"
        "\n      <?xpacket end='w'?>";
    save(dir, "varied.jpg", Jpeg({JfifSegment(), ExifSegment(varied.build()), XmpSegment(zoned)}));

    // RAW files of every kind, small, in both byte orders.
    for (const RawPreset& p : kRawPresets)
        for (ByteOrder o : {ByteOrder::Little, ByteOrder::Big})
            save(dir, std::string("raw_") + p.name + (o == ByteOrder::Little ? "_ii" : "_mm"),
                 RawFile(p.kind, o, 256).build());
    // The RAF seed is written once, outside the byte-order loop.
    save(dir, "raw_raf", RafFile(256));
    return 0;
}
