// Builders for the hand-made photos of the tests: TIFF blocks with chosen
// directories and entries, JPEG streams of chosen segments around a tiny
// real image, XMP packets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/photo/byte_order.h"

namespace korv::test {

using Bytes = std::vector<uint8_t>;

struct TagEntry {
    uint16_t id = 0, type = 0;
    uint32_t count = 0;
    Bytes data;                        // in the block's byte order
    std::optional<uint32_t> rawValue;  // written as the value field, data ignored
};

TagEntry Ascii(uint16_t id, const std::string& text, bool withNull = true);
TagEntry Short(uint16_t id, uint16_t v, ByteOrder o);
TagEntry Long(uint16_t id, uint32_t v, ByteOrder o);
TagEntry SLong(uint16_t id, int32_t v, ByteOrder o);
TagEntry Undefined(uint16_t id, const Bytes& data);
TagEntry Raw(uint16_t id, uint16_t type, uint32_t count, uint32_t value);

// Lays out IFD0, Exif, Interoperability, GPS and IFD1 (+ thumbnail) one after
// the other, each followed by its data, adding the pointer tags.
struct TiffBlock {
    ByteOrder order = ByteOrder::Little;
    std::vector<TagEntry> ifd0, exif, interop, gps, ifd1;
    Bytes thumbnail;
    // Bytes left free between the Exif directory's data and what follows.
    size_t gapAfterExif = 0;

    Bytes build() const;
    // Offset (from the TIFF header) at which the data of `id` in the Exif
    // directory was placed by the last build().
    mutable std::vector<std::pair<uint16_t, uint32_t>> exifDataOffsets;
};

Bytes Segment(uint8_t marker, const Bytes& data);
Bytes ExifSegment(const Bytes& tiff);
Bytes XmpSegment(const std::string& packet);
Bytes JfifSegment();
Bytes IccSegment();
// SOI, the given segments, then the tiny image from its first segment on.
Bytes Jpeg(const std::vector<Bytes>& segments);
// The tiny image as it is.
Bytes TinyImage();

// An XMP packet with one rdf:Description holding the given exif: and tiff:
// properties as child elements ({"exif:DateTimeOriginal", "..."}).
std::string XmpPacket(const std::vector<std::pair<std::string, std::string>>& props,
                      size_t padding = 0);

// A packet without any spare byte whose properties are attributes of its
// rdf:Description (exif namespace declared): ` exif:DateTimeOriginal="1"`.
std::string CompactXmpPacket(const std::string& attributes);

// Offset of the first occurrence of `needle`, or npos.
size_t Find(const Bytes& hay, const std::string& needle, size_t from = 0);
std::string Text(const Bytes& b, size_t at, size_t n);

// The large-thumbnail fixture (62,750 bytes).
Bytes LargeThumbnail();

}  // namespace korv::test
