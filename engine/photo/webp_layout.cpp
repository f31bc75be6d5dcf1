/*
 * Walks the RIFF chunks of a WebP file to build a PhotoLayout. The payloads of the EXIF and "XMP "
 * chunks become metadata blocks. Every other byte is protected: chunk headers, pad bytes, all
 * other chunks and anything past the RIFF form. A damaged structure or a C2PA chunk turns the
 * whole result into a refusal. An XMP block carries a growth plan that rebuilds the file when a
 * new packet has to replace the old chunk.
 */
#include "engine/photo/webp_layout.h"

#include <cstring>

#include "engine/photo/byte_order.h"
#include "engine/photo/photo_error.h"

namespace korv {

namespace {

constexpr uint64_t kHeader = 12;  // "RIFF", size, "WEBP"

struct Chunk {
    uint64_t start = 0;
    uint32_t size = 0;
    char fourcc[4] = {};
    // Data follows the 4-byte FourCC and 4-byte size: a chunk at 100 with size 21 has data at
    // 108..129, and with its pad byte it ends at 130.
    uint64_t data() const { return start + 8; }
    uint64_t dataEnd() const { return data() + size; }
    uint64_t end() const { return dataEnd() + (size & 1); }  // odd sizes carry a pad byte
    bool is(const char* f) const { return std::memcmp(fourcc, f, 4) == 0; }
};

// Appends the low 32 bits of v as 4 little-endian bytes.
void PutLe32(std::vector<uint8_t>& out, uint64_t v) {
    uint8_t b[4];
    PutU32(b, static_cast<uint32_t>(v), ByteOrder::Little);
    out.insert(out.end(), b, b + 4);
}

class Walk {
public:
    explicit Walk(ByteSource& src) : src_(src) { layout_.format = PhotoFormat::WebP; }
    PhotoLayout run();

private:
    // A refusal starts from an empty layout, so nothing gathered before the failure is returned.
    PhotoLayout refuse(PhotoFailure why) {
        PhotoLayout l;
        l.format = PhotoFormat::WebP;
        l.refused = why;
        return l;
    }
    void addBlock(MetadataBlock::Kind kind, const Chunk& c, uint64_t from, std::string where) {
        MetadataBlock b;
        b.kind = kind;
        // The block runs from `from` to the end of the chunk data; the bytes in front of it (the
        // chunk header and any "Exif\0\0") and the pad byte, if any, are protected instead.
        b.extents.push_back({from, c.dataEnd() - from});
        b.where = std::move(where);
        if (kind == MetadataBlock::Kind::Xmp) b.grow = growthOf(c);
        layout_.blocks.push_back(std::move(b));
        layout_.protect(c.start, from);
        layout_.protect(c.dataEnd(), c.end());
    }
    std::function<XmpGrowthPlan(ByteSource&, const std::string&)> growthOf(const Chunk& c);

    ByteSource& src_;
    PhotoLayout layout_;
    uint32_t riffSize_ = 0;
};

// A longer packet: the file is rebuilt with the chunk's new size and pad
// byte and the RIFF size to match; every other byte is copied as it is.
std::function<XmpGrowthPlan(ByteSource&, const std::string&)> Walk::growthOf(const Chunk& c) {
    // Values are captured by copy so the plan can be built after the walk; riffSize_ is already
    // set here, since run reads it before looking at any chunk.
    const uint64_t start = c.start, end = c.end(), riffSize = riffSize_;
    return [start, end, riffSize](ByteSource& src, const std::string& packet) {
        std::vector<uint8_t> chunk = {'X', 'M', 'P', ' '};
        PutLe32(chunk, packet.size());
        chunk.insert(chunk.end(), packet.begin(), packet.end());
        if (packet.size() & 1) chunk.push_back(0);
        // The old chunk, header and pad included, is swapped for the new one: with a RIFF size of
        // 1000, an old chunk spanning 100..130 and a 40-byte packet (a 48-byte chunk), the new
        // size is 1000 - 30 + 48 = 1018.
        const uint64_t newRiffSize = riffSize - (end - start) + chunk.size();
        if (packet.size() > 0xFFFFFFF0u || newRiffSize > 0xFFFFFFFEu)
            ThrowPhotoError(PhotoErrorKind::SegmentTooLarge);
        std::vector<uint8_t> riffSizeField;
        PutLe32(riffSizeField, newRiffSize);

        XmpGrowthPlan plan;
        // The rebuilt file is "RIFF", the new size, the original bytes from offset 8 up to the
        // chunk, the new chunk, then everything after the old chunk, including bytes past the RIFF
        // form.
        plan.rebuild.push_back(OutputPiece::Source(0, 4));
        plan.rebuild.push_back(OutputPiece::Bytes(std::move(riffSizeField)));
        plan.rebuild.push_back(OutputPiece::Source(8, start - 8));
        plan.rebuild.push_back(OutputPiece::Bytes(std::move(chunk)));
        if (src.size() > end) plan.rebuild.push_back(OutputPiece::Source(end, src.size() - end));
        return plan;
    };
}

PhotoLayout Walk::run() {
    const uint64_t size = src_.size();
    if (size < kHeader) return refuse(PhotoFailure::NotAPhoto);
    uint8_t head[kHeader];
    src_.readAt(0, head, kHeader);
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WEBP", 4) != 0)
        return refuse(PhotoFailure::NotAPhoto);
    riffSize_ = GetU32(head + 4, ByteOrder::Little);
    // The RIFF size counts from after its own field, so the form ends at 8 + size; a size under 4
    // cannot even hold "WEBP".
    const uint64_t riffEnd = 8 + uint64_t{riffSize_};
    if (riffEnd > size || riffEnd < kHeader) return refuse(PhotoFailure::Malformed);
    layout_.protect(0, kHeader);

    // Each step reads only the 8-byte chunk header and jumps to the padded end, so chunk data is
    // never read in the walk except for an EXIF chunk's first 6 bytes.
    for (uint64_t pos = kHeader; pos < riffEnd;) {
        if (riffEnd - pos < 8) return refuse(PhotoFailure::Malformed);
        uint8_t ch[8];
        src_.readAt(pos, ch, 8);
        Chunk c;
        c.start = pos;
        std::memcpy(c.fourcc, ch, 4);
        c.size = GetU32(ch + 4, ByteOrder::Little);
        // A chunk, pad byte included, must end inside the RIFF form.
        if (c.end() > riffEnd) return refuse(PhotoFailure::Malformed);

        if (c.is("C2PA")) return refuse(PhotoFailure::Signed);
        if (c.is("EXIF")) {
            // The JPEG segment's "Exif\0\0" is sometimes kept in front of the TIFF header.
            uint64_t tiff = c.data();
            if (c.size >= 6) {
                const auto id = src_.bytesAt(tiff, 6);
                if (std::memcmp(id.data(), "Exif\0\0", 6) == 0) tiff += 6;
            }
            addBlock(MetadataBlock::Kind::Tiff, c, tiff, "EXIF");
        } else if (c.is("XMP ")) {
            addBlock(MetadataBlock::Kind::Xmp, c, c.data(), "XMP");
        } else {
            // A VP8X chunk shorter than 10 bytes counts as damage; otherwise it, like any other
            // chunk not listed, is protected whole.
            if (c.is("VP8X") && c.size < 10) return refuse(PhotoFailure::Malformed);
            layout_.protect(c.start, c.end());
        }
        pos = c.end();
    }
    layout_.protect(riffEnd, size);  // bytes after the RIFF form belong to someone else
    return std::move(layout_);
}

}  // namespace

PhotoLayout LocateWebPLayout(ByteSource& src) { return Walk(src).run(); }

}  // namespace korv
