/*
 * Builds the byte images of the photos described in the header from the photo store's fixtures. It
 * makes a JPEG with JFIF, Exif and XMP segments, a variant whose Exif segment is nearly full and a
 * cut copy, and counts byte patterns.
 */
#include "tests/unit/engine/camera_photo.h"

#include "tests/unit/photo/photo_fixtures.cpp"

namespace korv::test {

Bytes CameraPhoto(bool nullTerminated) {
    TiffBlock t;
    t.ifd0 = {Ascii(0x0132, "2015:08:13 12:34:56", nullTerminated)};
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", nullTerminated),
              Ascii(0x9004, "2015:08:13 12:34:56", nullTerminated), Ascii(0x9291, "12")};
    const std::string packet = XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56.12"},
                                          {"exif:DateTimeDigitized", "2015-08-13T12:34:56"},
                                          {"tiff:DateTime", "2015-08-13T12:34:56"}},
                                         400);
    return Jpeg({JfifSegment(), ExifSegment(t.build()), XmpSegment(packet)});
}

Bytes FullSegmentPhoto() {
    TiffBlock t;
    t.ifd0 = {Ascii(0x0132, "2015:08:13 12:34:56", false)};
    // A 65400-byte undefined entry takes up nearly all of the segment's room, leaving none for the
    // dates to grow.
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false), Undefined(0x927C, Bytes(65400, 7))};
    return Jpeg({JfifSegment(), ExifSegment(t.build())});
}

Bytes TruncatedPhoto() {
    Bytes b = CameraPhoto();
    // 40 bytes ends inside the Exif segment.
    b.resize(40);
    return b;
}

size_t CountOf(const Bytes& bytes, const std::string& needle) {
    size_t n = 0;
    // Each search restarts one byte after the last match, so overlapping matches are counted too.
    for (size_t at = Find(bytes, needle); at != std::string::npos; at = Find(bytes, needle, at + 1))
        ++n;
    return n;
}

}  // namespace korv::test
