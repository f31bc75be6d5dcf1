// Where a photo keeps its date metadata, as each container's parser reports
// it: the TIFF blocks (Exif data) and XMP packets inside the file, the
// regions no date write may touch, and the checksums to recompute after a
// patch. The date writer patches what the layout names and nothing else.
// Positions are file offsets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/photo/byte_source.h"
#include "engine/photo/file_replace.h"
#include "engine/photo_date_writer.h"

namespace korv {

// The family a file's content belongs to; the content decides, never the
// extension.
enum class PhotoFormat : uint8_t {
    Unknown,
    Jpeg,  // FF D8
    Tiff,  // "II*\0", "MM\0*", ORF "IIRO"/"IIRS"/"MMOR", RW2 "IIU\0", CR2 (a TIFF)
    Raf,   // "FUJIFILMCCD-RAW"
    Bmff,  // ISO base media: ftyp heic/heix/mif1/avif/crx
    Png,
    WebP,  // RIFF....WEBP
};

// A run of bytes of the file.
struct FileExtent {
    uint64_t pos = 0, length = 0;
};

// A longer XMP packet's way into the file. Either bytes appended at the end
// of the file (written and flushed first), then same-size patches that point
// at them; or the whole new file, built beside the photo from `rebuild` and
// swapped in (WriteBesideAndReplace).
struct XmpGrowthPlan {
    std::vector<uint8_t> append;
    std::vector<BytePatch> thenPatch;
    std::vector<OutputPiece> rebuild;
};

// A TIFF block or an XMP packet inside the container. Its bytes are the
// concatenation of `extents` (more than one only for a HEIF item stored in
// pieces); logical offset 0 is the TIFF header or the packet's first byte.
struct MetadataBlock {
    enum class Kind : uint8_t { Tiff, Xmp };
    Kind kind = Kind::Tiff;
    std::vector<FileExtent> extents;
    std::string where;  // the structure that holds it: "IFD0", "eXIf", "CMT1", "JpgFromRaw", ...
    // TIFF only: the first directory is an Exif directory (a CR3's CMT2).
    bool firstIfdIsExif = false;
    // XMP only: builds the file's change when the new packet does not fit in
    // place. Empty: the format allows no growth here (PhotoFailure::XmpCannotGrow).
    std::function<XmpGrowthPlan(ByteSource& src, const std::string& newPacket)> grow;
};

// File bytes [from, to) that belong to other structures (image data, maker
// notes, previews, other boxes): a date site inside one is refused.
struct ProtectedRegion {
    uint64_t from = 0, to = 0;
};

// After the patches, the CRC-32 of file bytes [from, to) is stored big-endian
// at `at` (a PNG chunk's checksum).
struct CrcFixup {
    uint64_t from = 0, to = 0, at = 0;
};

struct PhotoLayout {
    PhotoFormat format = PhotoFormat::Unknown;
    std::vector<MetadataBlock> blocks;
    std::vector<ProtectedRegion> regions;
    std::vector<CrcFixup> crcs;
    uint32_t untouchedDates = 0;                // untouched:: flags
    PhotoFailure refused = PhotoFailure::None;  // set: the file is left as it is

    // Adds [from, to) to the regions; a walk in file order keeps the list
    // short by joining a region to the one it continues.
    void protect(uint64_t from, uint64_t to) {
        if (from >= to) return;
        if (!regions.empty() && regions.back().to == from)
            regions.back().to = to;
        else
            regions.push_back({from, to});
    }
};

}  // namespace korv
