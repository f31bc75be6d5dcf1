/*
 * Builds the layout of a TIFF-family file, finds the Exif block of an embedded JPEG stream, and
 * reads a date from a BigTIFF without building a layout. LocateTiffFileLayout lists the whole file
 * as one TIFF block, then walks every directory reachable from IFD0 breadth-first through a queue.
 * On the way it protects image directories and the data they point at, lists IFD0's XMP and
 * JpgFromRaw's Exif, and sets untouched flags. AddEmbeddedJpeg serves this walk and the RAF layout
 * alike.
 */
#include "engine/photo/tiff_file_layout.h"

#include <deque>
#include <set>

#include "engine/photo/custom_exif_data.h"
#include "engine/photo/date_text.h"
#include "engine/photo/exif_tag.h"
#include "engine/photo/jpeg_segments.h"
#include "engine/photo/photo_error.h"
#include "engine/photo/tiff_ifd.h"

namespace korv {

namespace {

namespace raw {
constexpr uint16_t kJpgFromRaw = 0x002E;  // RW2: a JPEG preview with Exif
constexpr uint16_t kTileOffsets = 0x0144;
constexpr uint16_t kTileByteCounts = 0x0145;
constexpr uint16_t kOriginalRawFileData = 0xC68B;
constexpr uint16_t kPreviewDateTime = 0xC71B;
constexpr uint16_t kC2pa = 0xCD41;
}  // namespace raw

// Enough directories for any real file; more means a crafted maze.
constexpr size_t kMaxDirectories = 512;

// Unlike PhotoLayout::protect, this appends without joining neighbours, because the walk here does
// not go in file order. A zero length adds nothing.
void protect(PhotoLayout& l, uint64_t from, uint64_t length) {
    if (length) l.regions.push_back(ProtectedRegion{from, from + length});
}

// Offsets paired with byte counts: strips, tiles, a JPEG preview.
void protectPairs(ByteSource& src, const Ifd& dir, uint16_t offsets, uint16_t counts,
                  ByteOrder order, PhotoLayout& l) {
    const IfdEntry* o = dir.find(offsets);
    const IfdEntry* c = dir.find(counts);
    if (!o || !c) return;
    std::vector<uint32_t> at, len;
    if (!ReadEntryNumbers(src, *o, order, at) || !ReadEntryNumbers(src, *c, order, len)) return;
    // Offsets and counts are paired index by index up to the shorter list; an unreadable list
    // protects nothing.
    for (size_t i = 0; i < at.size() && i < len.size(); ++i) protect(l, at[i], len[i]);
}

// Ifd0 and Exif hold the dates; Chain is IFD0's next-link chain, and Sub is a SubIFD with its own
// chain.
enum class DirKind { Ifd0, Chain, Sub, Exif };

}  // namespace

void AddEmbeddedJpeg(ByteSource& src, uint64_t pos, uint64_t length, const std::string& where,
                     PhotoLayout& layout) {
    const uint64_t end = pos + length;
    uint64_t exifFrom = 0, exifTo = 0;
    try {
        // The scan stops at the first segment reaching past the stream's end, or at the first Exif
        // APP1, whose TIFF data up to the segment's end becomes the block.
        if (length >= 4 && src.byteAt(pos) == 0xFF && src.byteAt(pos + 1) == jpeg::kSOI) {
            ScanJpegSegments(src, pos, [&](const JpegSegment& seg) {
                if (seg.end() > end) return false;
                if (seg.marker != jpeg::kAPP1) return true;
                uint8_t peek[16] = {};
                const size_t n = seg.dataSize < sizeof peek ? seg.dataSize : sizeof peek;
                src.readAt(seg.dataOffset, peek, n);
                size_t start = 0;
                if (!IsExifSegment(peek, seg.dataSize, start)) return true;
                exifFrom = seg.dataOffset + start;
                exifTo = seg.end();
                return false;
            });
        }
    } catch (const EPhotoError&) {
        exifFrom = exifTo = 0;  // a stream that cannot be walked is only protected
    }
    // Example: a preview at 1000 of length 5000 whose Exif runs from 1012 to 1500 lists [1012,
    // 1500) and protects [1000, 1012) and [1500, 6000). Without Exif, the whole stream is
    // protected.
    if (exifTo > exifFrom) {
        MetadataBlock b;
        b.kind = MetadataBlock::Kind::Tiff;
        b.extents.push_back(FileExtent{exifFrom, exifTo - exifFrom});
        b.where = where;
        layout.blocks.push_back(std::move(b));
        protect(layout, pos, exifFrom - pos);
        protect(layout, exifTo, end - exifTo);
    } else {
        protect(layout, pos, length);
    }
}

namespace {

uint64_t getU64(const uint8_t* p, ByteOrder o) {
    const uint64_t a = GetU32(p, o), b = GetU32(p + 4, o);
    // Little-endian keeps the low half first, big-endian the high half first.
    return o == ByteOrder::Little ? a | (b << 32) : (a << 32) | b;
}

// The entries of a BigTIFF directory: tag, type, count, and the 8-byte value
// field (inline data or an offset).
struct BigEntry {
    uint16_t tag, type;
    uint64_t count;
    uint8_t value[8];
};

bool readBigIfd(ByteSource& src, uint64_t at, ByteOrder o, std::vector<BigEntry>& out) {
    out.clear();
    // A BigTIFF directory is a 64-bit count followed by 20-byte entries. The count must be 1 to
    // 4096 and the table must fit in the file. Example: count 10 reads 200 bytes at at + 8.
    if (at < 16 || at > src.size() || src.size() - at < 8) return false;
    const uint64_t count = getU64(src.bytesAt(at, 8).data(), o);
    if (count == 0 || count > 4096 || (src.size() - at - 8) / 20 < count) return false;
    const std::vector<uint8_t> table = src.bytesAt(at + 8, static_cast<size_t>(20 * count));
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = table.data() + 20 * i;
        BigEntry b{GetU16(e, o), GetU16(e + 2, o), getU64(e + 4, o), {}};
        std::copy(e + 12, e + 20, b.value);
        out.push_back(b);
    }
    return true;
}

bool bigDate(ByteSource& src, const std::vector<BigEntry>& dir, uint16_t tag, ByteOrder o,
             TDateTime& out) {
    // Only the first entry with the tag, ASCII type and a count of 19 to 64 is parsed, and its
    // result is returned without trying later entries.
    for (const BigEntry& e : dir) {
        if (e.tag != tag || e.type != tiff::kAscii || e.count < 19 || e.count > 64) continue;
        TExifTag t;
        t.type = tiff::kAscii;
        t.count = static_cast<uint32_t>(e.count);
        if (e.count <= 8) {
            t.data.assign(e.value, e.value + e.count);
        } else {
            const uint64_t at = getU64(e.value, o);
            if (at > src.size() || src.size() - at < e.count) return false;
            t.data = src.bytesAt(at, static_cast<size_t>(e.count));
        }
        return ParseExifDate(&t, nullptr, out);
    }
    return false;
}

}  // namespace

bool ReadBigTiffDate(ByteSource& src, TDateTime& out) {
    TiffHeader h;
    if (!ReadTiffHeader(src, 0, h) || h.magic != 43 || src.size() < 16) return false;
    std::vector<BigEntry> ifd0, exif;
    // IFD0's 64-bit offset lies at byte 8.
    if (!readBigIfd(src, getU64(src.bytesAt(8, 8).data(), h.order), h.order, ifd0)) return false;
    for (const BigEntry& e : ifd0)
        if (e.tag == tag::kExifPointer && e.count == 1) {
            // A LONG or IFD pointer is read as 32 bits and any other type as 64. A failed read
            // leaves exif empty, so then only IFD0's DateTime can be found.
            const uint64_t at = e.type == tiff::kLong || e.type == tiff::kIfd
                                    ? GetU32(e.value, h.order)
                                    : getU64(e.value, h.order);
            readBigIfd(src, at, h.order, exif);
        }
    // Tried in order: Exif DateTimeOriginal, Exif DateTimeDigitized, IFD0 DateTime.
    return bigDate(src, exif, tag::kDateTimeOriginal, h.order, out) ||
           bigDate(src, exif, tag::kDateTimeDigitized, h.order, out) ||
           bigDate(src, ifd0, tag::kDateTime, h.order, out);
}

PhotoLayout LocateTiffFileLayout(ByteSource& src) {
    PhotoLayout l;
    l.format = PhotoFormat::Tiff;
    TiffHeader h;
    if (!ReadTiffHeader(src, 0, h)) {
        l.refused = PhotoFailure::Malformed;
        return l;
    }
    if (h.magic == 43) {
        l.refused = PhotoFailure::BigTiff;
        return l;
    }
    MetadataBlock file;
    // The block starts at file offset 0, so its logical offsets are file offsets; protected
    // regions keep date writes off everything else the walk finds.
    file.extents.push_back(FileExtent{0, src.size()});
    file.where = "IFD0";
    l.blocks.push_back(std::move(file));

    std::set<uint64_t> seen;
    std::deque<std::pair<uint32_t, DirKind>> todo{{h.ifd0, DirKind::Ifd0}};
    while (!todo.empty()) {
        const auto [offset, kind] = todo.front();
        todo.pop_front();
        // The set is keyed by offset only, so a directory reached twice keeps the kind it was
        // first queued with.
        if (!seen.insert(offset).second) continue;  // a loop, or a shared directory
        // The 513th distinct directory refuses the file.
        if (seen.size() > kMaxDirectories) {
            l.refused = PhotoFailure::Malformed;
            return l;
        }
        Ifd dir;
        if (!ReadIfd(src, 0, offset, h.order, dir)) {
            // Only an unreadable IFD0 is fatal; any other directory that cannot be read is
            // skipped.
            if (kind != DirKind::Ifd0) continue;
            l.refused = PhotoFailure::Malformed;
            return l;
        }
        // IFD0 and the Exif directory belong to the dates; the others (raw
        // images, previews) are only protected.
        if (kind == DirKind::Chain || kind == DirKind::Sub)
            protect(l, dir.pos, dir.end() - dir.pos);
        for (const IfdEntry& e : dir.entries) {
            std::vector<uint32_t> offsets;
            switch (e.tag) {
                // raw::kC2pa in any directory returns at once with refused set to Signed, leaving
                // the layout as built so far.
                case raw::kC2pa: l.refused = PhotoFailure::Signed; return l;
                case tag::kSubIfds:
                    if (ReadEntryNumbers(src, e, h.order, offsets, 64))
                        for (uint32_t o : offsets) todo.push_back({o, DirKind::Sub});
                    break;
                case tag::kExifPointer: {
                    uint32_t exif = 0;
                    if (ReadEntryNumber(src, e, h.order, exif))
                        todo.push_back({exif, DirKind::Exif});
                    break;
                }
                case tag::kMakerNote:
                    if (e.inside) protect(l, e.valuePos, e.byteCount);
                    break;
                case tag::kXmp:
                    // XMP is listed only from IFD0, and only when stored out of line, inside the
                    // file, as BYTE or UNDEFINED. With no grow function it cannot grow.
                    if (kind == DirKind::Ifd0 && e.inside && !e.inlineValue() &&
                        (e.type == tiff::kByte || e.type == tiff::kUndefined)) {
                        MetadataBlock x;
                        x.kind = MetadataBlock::Kind::Xmp;
                        x.extents.push_back(FileExtent{e.valuePos, e.byteCount});
                        x.where = "IFD0 XMP";
                        l.blocks.push_back(std::move(x));  // no growth: nothing may move
                    }
                    break;
                case raw::kJpgFromRaw:
                    if (e.inside && !e.inlineValue())
                        AddEmbeddedJpeg(src, e.valuePos, e.byteCount, "JpgFromRaw", l);
                    break;
                // Both tags set untouched::kDngPreviewDates; the original raw file data is also
                // protected.
                case raw::kPreviewDateTime: l.untouchedDates |= untouched::kDngPreviewDates; break;
                case raw::kOriginalRawFileData:
                    l.untouchedDates |= untouched::kDngPreviewDates;
                    if (e.inside) protect(l, e.valuePos, e.byteCount);
                    break;
                default:
                    // Values of the image directories (tables, vendor data).
                    if ((kind == DirKind::Chain || kind == DirKind::Sub) && !e.inlineValue() &&
                        e.inside)
                        protect(l, e.valuePos, e.byteCount);
                    break;
            }
        }
        // Strips, tiles and thumbnail data are protected in every directory, IFD0 and Exif
        // included.
        protectPairs(src, dir, tag::kStripOffsets, tag::kStripByteCounts, h.order, l);
        protectPairs(src, dir, raw::kTileOffsets, raw::kTileByteCounts, h.order, l);
        protectPairs(src, dir, tag::kThumbnailOffset, tag::kThumbnailLength, h.order, l);
        // The Exif directory's next link is not followed, and a SubIFD's chain stays Sub.
        if (kind != DirKind::Exif && dir.next != 0)
            todo.push_back({dir.next, kind == DirKind::Sub ? DirKind::Sub : DirKind::Chain});
    }
    return l;
}

}  // namespace korv
