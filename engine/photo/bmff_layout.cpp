/*
 * Builds a PhotoLayout for ISO base media files: the metadata blocks whose dates may be rewritten,
 * and the byte ranges that must stay as they are. Locate requires ftyp at offset 0, picks a family
 * from its brands, lists the top-level boxes, refuses a file that carries the content-signature
 * box, and then calls LocateHeif or LocateCr3. LocateHeif takes the Exif and XMP items that
 * describe the primary image, and LocateCr3 takes CMT1, CMT2 and the XMP uuid box.
 * LocateBmffLayout turns structural read errors into a Malformed refusal, and any refusal drops
 * the blocks.
 */
#include "engine/photo/bmff_layout.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "engine/photo/bmff_boxes.h"
#include "engine/photo/bmff_items.h"
#include "engine/photo/photo_error.h"

namespace korv {

namespace {

// The Canon box of a CR3's moov (CMT1 to CMT4, the thumbnail), its XMP box,
// and the content-signature box of any base media file.
constexpr uint8_t kCanonUuid[16] = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                                    0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
constexpr uint8_t kXmpUuid[16] = {0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8,
                                  0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};
constexpr uint8_t kC2paUuid[16] = {0xd8, 0xfe, 0xc3, 0xd6, 0x1b, 0x0e, 0x48, 0x3c,
                                   0x92, 0x97, 0x58, 0x28, 0x87, 0x7e, 0xc4, 0x81};

// True only for a 'uuid' box whose 16 extended type bytes equal `uuid`.
bool IsUuid(const BoxHeader& b, const uint8_t (&uuid)[16]) {
    return b.type == FourCC("uuid") && std::memcmp(b.uuid, uuid, 16) == 0;
}

enum class Family { None, Heif, Cr3 };

Family FamilyOf(ByteSource& src, const BoxHeader& ftyp) {
    BoxReader r(src, ftyp.body(), ftyp.end());
    // The major brand comes first, then the minor version, which is skipped, then compatible
    // brands while 4 bytes remain.
    std::vector<uint32_t> brands{r.u32()};
    r.u32();  // minor version
    while (r.left() >= 4) brands.push_back(r.u32());
    Family f = Family::None;
    for (uint32_t b : brands) {
        // 'crx ' decides Cr3 wherever it appears, even after a HEIF brand; with no known brand the
        // file is not handled.
        if (b == FourCC("crx ")) return Family::Cr3;
        if (b == FourCC("heic") || b == FourCC("heix") || b == FourCC("mif1") ||
            b == FourCC("avif"))
            f = Family::Heif;
    }
    return f;
}

bool StartsWithTiffHeader(ByteSource& src, const std::vector<FileExtent>& extents) {
    // At least 8 bytes are required, although only the first 4 are checked: the byte-order mark
    // "II" or "MM" followed by 42 stored in that byte order.
    if (TotalLength(extents) < 8) return false;
    uint8_t h[4];
    ReadThroughExtents(src, extents, 0, h, 4);
    return (h[0] == 'I' && h[1] == 'I' && h[2] == 42 && h[3] == 0) ||
           (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 42);
}

// [from, to) less the holes, as protected regions.
void AddRegionAround(std::vector<ProtectedRegion>& out, uint64_t from, uint64_t to,
                     std::vector<FileExtent> holes) {
    // Holes are sorted by position and `at` is moved to the furthest hole end seen, so overlapping
    // holes leave no gap. Example: range [0, 100) with holes at 20 (10 bytes) and 50 (5 bytes)
    // gives [0, 20), [30, 50) and [55, 100).
    std::sort(holes.begin(), holes.end(),
              [](const FileExtent& a, const FileExtent& b) { return a.pos < b.pos; });
    uint64_t at = from;
    for (const FileExtent& h : holes) {
        if (h.pos > at) out.push_back({at, std::min(h.pos, to)});
        at = std::max(at, h.pos + h.length);
    }
    if (at < to) out.push_back({at, to});
}

// Null when no box has the type; a second box of it makes the structure malformed.
const BoxHeader* OnlyBox(const std::vector<BoxHeader>& boxes, uint32_t type) {
    const BoxHeader* found = nullptr;
    for (const BoxHeader& b : boxes) {
        if (b.type != type) continue;
        if (found) ThrowBadBoxes();
        found = &b;
    }
    return found;
}

// Writes the low `n` bytes of `v`, most significant first; higher bits are dropped.
std::vector<uint8_t> BigEndianBytes(uint64_t v, unsigned n) {
    std::vector<uint8_t> out(n);
    for (unsigned i = 0; i < n; ++i) out[n - 1 - i] = static_cast<uint8_t>(v >> (8 * i));
    return out;
}

// Eight or more bytes hold any value, and testing that first keeps the shift below 64. Example:
// Fits(256, 1) is false and Fits(255, 1) is true.
bool Fits(uint64_t v, unsigned bytes) { return bytes >= 8 || v >> (8 * bytes) == 0; }

// Where an XMP item's one extent is stated in iloc: a longer packet goes
// into a new 'mdat' at the end of the file, and these fields, rewritten in
// their own sizes, point at it.
struct XmpItemSite {
    IlocField base, offset, length;
    // The item's base offset as read, which an offset field is stated relative to.
    uint64_t baseValue = 0;
};

// Example: a 100-byte packet and a 5000-byte file give a box size of 108, which fits in 32 bits,
// so the header is 8 bytes and the packet starts at 5008. A size that does not fit in 32 bits gets
// stored size 1 and a 64-bit size 8 larger, making a 16-byte header.
XmpGrowthPlan GrowXmpItem(const XmpItemSite& site, ByteSource& src, const std::string& packet) {
    XmpGrowthPlan plan;
    const uint64_t at = src.size();
    const uint64_t small = 8 + uint64_t{packet.size()};
    std::vector<uint8_t>& box = plan.append;
    if (Fits(small, 4)) {
        box = BigEndianBytes(small, 4);
    } else {
        box = BigEndianBytes(1, 4);
    }
    for (char c : std::string("mdat")) box.push_back(static_cast<uint8_t>(c));
    if (!Fits(small, 4)) {
        const std::vector<uint8_t> large = BigEndianBytes(small + 8, 8);
        box.insert(box.end(), large.begin(), large.end());
    }
    const uint64_t dataPos = at + box.size();
    box.insert(box.end(), packet.begin(), packet.end());

    // The offset field is rewritten when it exists, as the position less the base; otherwise the
    // base field takes the absolute position. With base 0 in the example above, 5008 goes into the
    // offset field. A missing length field is checked against 8 bytes, which always fits.
    const IlocField& where = site.offset.size ? site.offset : site.base;
    const uint64_t value = site.offset.size ? dataPos - site.baseValue : dataPos;
    if (!Fits(value, where.size) || !Fits(packet.size(), site.length.size ? site.length.size : 8))
        ThrowPhotoError(PhotoErrorKind::SegmentTooLarge);
    plan.thenPatch.push_back({where.pos, BigEndianBytes(value, where.size)});
    // An absent length field reads as "to the end of the file", which the
    // new box is.
    if (site.length.size)
        plan.thenPatch.push_back({site.length.pos, BigEndianBytes(packet.size(), site.length.size)});
    return plan;
}

bool CanGrow(const HeifItem& it, const std::vector<BoxHeader>& top, uint64_t fileSize) {
    // Only a single-extent item with file offsets can be pointed at one new box.
    if (it.constructionMethod != 0 || it.extentCount != 1) return false;
    // A last box without a stored size would swallow the new one.
    if (top.back().toEnd) return false;
    // The furthest the packet can start: after a 64-bit box header.
    const uint64_t furthest = fileSize + 16;
    // The check uses the furthest start the new box can give, so the later patch fits its field
    // whatever the header size.
    if (it.offsetField.size) return Fits(furthest - it.baseOffset, it.offsetField.size);
    return it.baseField.size && Fits(furthest, it.baseField.size);
}

void LocateHeif(ByteSource& src, const std::vector<BoxHeader>& top, PhotoLayout& layout) {
    const BoxHeader* meta = OnlyBox(top, FourCC("meta"));
    if (!meta) ThrowBadBoxes();
    const HeifMeta m = ReadHeifMeta(src, *meta);
    // Only an image handler with a primary item is handled.
    if (m.handler != FourCC("pict") || !m.hasPrimary) ThrowBadBoxes();

    // Items that describe the primary image through a 'cdsc' reference; only these are considered
    // as metadata.
    std::set<uint32_t> describing;
    for (const auto& [from, to] : m.describes)
        if (to == m.primary) describing.insert(from);

    // Ids handed out as blocks; they are left out of the protected item extents below.
    std::set<uint32_t> listed;
    for (uint32_t id : describing) {
        const auto found = m.items.find(id);
        if (found == m.items.end() || !found->second.described) continue;
        const HeifItem& it = found->second;
        const bool exif = it.type == FourCC("Exif");
        const bool xmp = it.type == FourCC("mime") && it.contentType == "application/rdf+xml";
        if (!exif && !xmp) continue;
        // A compressed XMP item is flagged and skipped, while the rest of the file still goes
        // ahead.
        if (xmp && !it.contentEncoding.empty()) {
            layout.untouchedDates |= untouched::kCompressedXmp;
            continue;
        }
        // Any other Exif or XMP item that cannot be written in place refuses the whole file;
        // blocks already added are dropped by LocateBmffLayout.
        if (!it.inFile() || it.protectionIndex != 0) {
            layout.refused = PhotoFailure::ItemNotWritable;
            return;
        }
        MetadataBlock block;
        if (exif) {
            // The item starts with the offset of its TIFF header from the
            // end of that field ("Exif\0\0" or nothing in between).
            uint8_t field[4];
            ReadThroughExtents(src, it.extents, 0, field, 4);
            // Example: a field of 6 gives 10, which passes the 4-byte field and the six bytes that
            // follow it.
            const uint64_t tiffAt = 4 + ((uint64_t{field[0]} << 24) | (field[1] << 16) |
                                         (field[2] << 8) | field[3]);
            block.kind = MetadataBlock::Kind::Tiff;
            block.extents = ExtentsFrom(it.extents, tiffAt);
            if (!StartsWithTiffHeader(src, block.extents)) ThrowBadBoxes();
            block.where = "Exif item " + std::to_string(id);
        } else {
            block.kind = MetadataBlock::Kind::Xmp;
            block.extents = it.extents;
            block.where = "XMP item " + std::to_string(id);
            // Without a grow function the XMP packet presumably has to fit its current extents;
            // growth is offered only when CanGrow allows it.
            if (CanGrow(it, top, src.size())) {
                const XmpItemSite site{it.baseField, it.offsetField, it.lengthField, it.baseOffset};
                block.grow = [site](ByteSource& s, const std::string& packet) {
                    return GrowXmpItem(site, s, packet);
                };
            }
        }
        layout.blocks.push_back(std::move(block));
        listed.insert(id);
    }

    // Only the mdat header is protected, its body is left to the item extents below; meta is
    // protected except the idat body, and every other top-level box is protected whole.
    for (const BoxHeader& b : top) {
        if (b.type == FourCC("mdat")) {
            layout.regions.push_back({b.pos, b.body()});
        } else if (&b == meta && m.hasIdat) {
            AddRegionAround(layout.regions, b.pos, b.end(), {m.idat});
        } else {
            layout.regions.push_back({b.pos, b.end()});
        }
    }
    // Every other in-file item's non-empty extent is protected, so inside mdat and idat only the
    // listed items' bytes and bytes that belong to no item stay unprotected.
    for (const auto& [id, it] : m.items) {
        if (listed.count(id) || !it.inFile()) continue;
        for (const FileExtent& e : it.extents)
            if (e.length) layout.regions.push_back({e.pos, e.pos + e.length});
    }
}

// Exactly one moov box is required.
void LocateCr3(ByteSource& src, const std::vector<BoxHeader>& top, PhotoLayout& layout) {
    const BoxHeader* moov = OnlyBox(top, FourCC("moov"));
    if (!moov) ThrowBadBoxes();
    std::vector<FileExtent> tiffBlocks;
    for (const BoxHeader& child : ReadChildBoxes(src, moov->body(), moov->end())) {
        // Movie and track headers carry their own times, which are flagged as left unchanged.
        if (child.type == FourCC("mvhd") || child.type == FourCC("trak"))
            layout.untouchedDates |= untouched::kMovieTimes;
        // Only the children of the Canon uuid box are scanned for metadata.
        if (!IsUuid(child, kCanonUuid)) continue;
        for (const BoxHeader& c : ReadChildBoxes(src, child.body(), child.end())) {
            // The maker note: its dates stay as they are, like a CR2's.
            if (c.type == FourCC("CMT3")) layout.untouchedDates |= untouched::kMakerNoteDates;
            const bool ifd0 = c.type == FourCC("CMT1"), exif = c.type == FourCC("CMT2");
            if (!ifd0 && !exif) continue;
            MetadataBlock block;
            block.kind = MetadataBlock::Kind::Tiff;
            block.extents = {{c.body(), c.end() - c.body()}};
            if (!StartsWithTiffHeader(src, block.extents)) ThrowBadBoxes();
            block.where = ifd0 ? "CMT1" : "CMT2";
            // CMT2's first directory is an Exif one, while CMT1's is IFD0.
            block.firstIfdIsExif = exif;
            tiffBlocks.push_back(block.extents[0]);
            layout.blocks.push_back(std::move(block));
        }
    }
    // CMT2 first: the photo's date is its DateTimeOriginal (with its
    // sub-seconds), read before CMT1's DateTime.
    std::stable_sort(layout.blocks.begin(), layout.blocks.end(),
                     [](const MetadataBlock& a, const MetadataBlock& b) {
                         // At this point only CMT blocks are in the list; the stable sort keeps
                         // their relative order within each group.
                         return a.firstIfdIsExif && !b.firstIfdIsExif;
                     });
    // The whole moov is protected except the bodies of CMT1 and CMT2.
    AddRegionAround(layout.regions, moov->pos, moov->end(), tiffBlocks);

    // Every other top-level box, ftyp included, is protected whole, except each XMP uuid box,
    // whose header only is protected while its body becomes a block.
    for (const BoxHeader& b : top) {
        if (&b == moov) continue;
        if (!IsUuid(b, kXmpUuid)) {
            layout.regions.push_back({b.pos, b.end()});
            continue;
        }
        MetadataBlock block;
        block.kind = MetadataBlock::Kind::Xmp;
        block.extents = {{b.body(), b.end() - b.body()}};
        block.where = "XMP uuid";  // no growth: the raw data must not move
        layout.blocks.push_back(std::move(block));
        layout.regions.push_back({b.pos, b.body()});
    }
}

// Example: a 1000-byte file whose boxes end at 990 keeps [990, 1000) as one protected region and
// stops the scan there.
void Locate(ByteSource& src, PhotoLayout& layout) {
    const uint64_t size = src.size();
    BoxHeader ftyp;
    if (!ReadBoxHeader(src, 0, size, ftyp) || ftyp.type != FourCC("ftyp")) {
        layout.refused = PhotoFailure::NotAPhoto;
        return;
    }
    const Family family = FamilyOf(src, ftyp);
    if (family == Family::None) {
        layout.refused = PhotoFailure::NotAPhoto;
        return;
    }
    // Top-level boxes one after the other; bytes after the last one that do
    // not form a box are kept as they are.
    std::vector<BoxHeader> top;
    uint64_t pos = 0;
    while (pos < size) {
        BoxHeader b;
        if (!ReadBoxHeader(src, pos, size, b)) {
            layout.regions.push_back({pos, size});
            break;
        }
        top.push_back(b);
        pos = b.end();
    }
    for (const BoxHeader& b : top) {
        // The signature check runs before any family-specific reading, so a signed file is refused
        // without reading its meta or moov.
        if (IsUuid(b, kC2paUuid)) {
            layout.refused = PhotoFailure::Signed;
            return;
        }
    }
    if (family == Family::Heif) {
        LocateHeif(src, top, layout);
    } else {
        LocateCr3(src, top, layout);
    }
}

}  // namespace

PhotoLayout LocateBmffLayout(ByteSource& src) {
    PhotoLayout layout;
    layout.format = PhotoFormat::Bmff;
    try {
        Locate(src, layout);
    } catch (const EPhotoError& e) {
        // Only structural read errors become a refusal; other kinds propagate to the caller.
        if (e.kind() != PhotoErrorKind::StreamRead) throw;
        // Starting over discards the blocks and regions gathered before the error.
        layout = PhotoLayout{};
        layout.format = PhotoFormat::Bmff;
        layout.refused = PhotoFailure::Malformed;
    }
    // Refusals decided inside Locate keep their regions but lose their blocks, so a refused layout
    // offers nothing to write.
    if (layout.refused != PhotoFailure::None) layout.blocks.clear();
    return layout;
}

}  // namespace korv
