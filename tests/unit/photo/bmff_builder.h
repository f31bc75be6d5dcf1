// Builders for hand-made base media files: boxes, HEIF files with chosen
// items and iloc shapes, and CR3 files around given TIFF blocks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/photo/photo_layout.h"
#include "photo_fixtures.h"

namespace korv::test {

void AppendBe(Bytes& out, uint64_t v, unsigned bytes);
Bytes Cat(std::initializer_list<Bytes> parts);
Bytes AsBytes(const std::string& s);

Bytes Box(const std::string& type, const Bytes& body);
Bytes LargeBox(const std::string& type, const Bytes& body);  // size 1 and a 64-bit size
Bytes FullBox(const std::string& type, uint8_t version, const Bytes& body);
Bytes UuidBox(const std::string& uuidHex, const Bytes& body);

extern const char* const kC2paUuid;
extern const char* const kCanonUuid;
extern const char* const kXmpUuid;

struct HeifItemSpec {
    uint32_t id = 0;
    std::string type;  // "hvc1", "Exif", "mime"
    std::string contentType, contentEncoding;
    uint16_t protection = 0;
    uint32_t describes = 0;  // a cdsc reference to this item, when not 0
    Bytes data;
    uint8_t method = 0;          // 0: in the mdat, 1: in the idat, 2: (no bytes)
    std::vector<size_t> cutsAt;  // the data is stored in pieces cut here, apart
};

struct HeifSpec {
    std::string brand = "heic";
    uint8_t ilocVersion = 1;
    unsigned offsetSize = 4, lengthSize = 4, baseSize = 0;
    uint32_t primary = 1;
    std::vector<HeifItemSpec> items;
    bool largeMdat = false;        // the mdat with a 64-bit size
    bool mdatToEnd = false;        // the mdat with size 0, last
    std::vector<Bytes> moreBoxes;  // top-level boxes between meta and mdat
    Bytes trailing;                // after the last box

    Bytes build() const;
};

// An Exif item's bytes: the 4-byte offset, "Exif\0\0" when asked, the block.
Bytes ExifItem(const Bytes& tiff, bool withExifHeader);
// A small HEIF: an image item 1 (primary) and the given metadata items.
HeifSpec SmallHeif(std::vector<HeifItemSpec> metadata);

// ftyp "crx ", moov (the Canon uuid box with CMT1 and CMT2, mvhd, a trak),
// the XMP uuid box, an mdat (with `sensorBytes` more bytes of image data).
Bytes Cr3File(const Bytes& cmt1, const Bytes& cmt2, const std::string& xmp, size_t sensorBytes = 0);

// A checked-in file under tests/fixtures/photo/ ("heif/grid-idat.heic").
Bytes ReadFixture(const std::string& name);

// The bytes of `extents`, one after the other.
Bytes Through(const Bytes& file, const std::vector<FileExtent>& extents);

}  // namespace korv::test
