// Builders for hand-made RAW files of the TIFF family and RAF: directories
// placed one after the other with their values, pointers to other
// directories and to blobs (image data, previews, maker notes) filled in,
// and a preset for each camera format, in either byte order.
#pragma once

#include <string>
#include <vector>

#include "photo_fixtures.h"

namespace korv::test {

struct RawEntry {
    TagEntry tag;           // id and type; count and data unless a reference below
    std::vector<int> dirs;  // the value is the offsets of these directories (LONG)
    int blobOffset = -1;    // the value is the offset of this blob (LONG)
    int blobLength = -1;    // the value is the size of this blob (LONG)
    int blobData = -1;      // the value is this blob itself (its type kept)
};
RawEntry Plain(TagEntry t);
RawEntry DirPointer(uint16_t id, std::vector<int> dirs);
RawEntry BlobOffset(uint16_t id, int blob);
RawEntry BlobLength(uint16_t id, int blob);
RawEntry BlobData(uint16_t id, uint16_t type, int blob);

struct RawDir {
    std::vector<RawEntry> entries;
    int next = -1;  // the next directory of the chain
};

struct RawTiff {
    ByteOrder order = ByteOrder::Little;
    uint16_t magic = 42;       // 'RO' for ORF, 0x55 for RW2, 43 for BigTIFF
    Bytes afterHeader;         // bytes between the 8-byte header and IFD0
    std::vector<RawDir> dirs;  // dirs[0] is IFD0
    std::vector<Bytes> blobs;
    Bytes trailer;  // after everything
    Bytes build() const;
    mutable std::vector<uint32_t> dirAt, blobAt;  // filled by build()
};

enum class RawKind { Dng, Cr2, Nef, Arw, Pef, Orf, Rw2 };
struct RawPreset {
    RawKind kind;
    const char* name;       // "dng"
    const char* extension;  // ".dng"
};
extern const RawPreset kRawPresets[7];

// The dates every preset carries: DateTimeOriginal and DateTimeDigitized in
// the Exif directory with SubSecTimeOriginal "250", DateTime in IFD0.
inline constexpr char kRawDate[] = "2015:08:13 12:34:56";

// A file of the kind with its usual structure: Exif directory and maker
// note, raw image data of `rawSize` bytes, previews; DNG also with an XMP
// packet in IFD0 and PreviewDateTime; RW2 with a JpgFromRaw preview that has
// its own Exif dates.
RawTiff RawFile(RawKind kind, ByteOrder order, size_t rawSize = 4096);
// A RAF file whose JPEG preview holds the dates.
Bytes RafFile(size_t rawSize = 4096);

// The Exif directory entries with the dates (for a TiffBlock or RawDir).
std::vector<TagEntry> DateExifEntries(ByteOrder o);

}  // namespace korv::test
