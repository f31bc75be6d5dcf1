/*
 * Lists where a PNG's date metadata lies by stepping from chunk to chunk through their 8-byte
 * heads, from after the signature to IEND. An eXIf chunk becomes a TIFF block, and an uncompressed
 * XMP iTXt chunk becomes an XMP block whose growth rebuilds the file around a resized chunk. Each
 * listed chunk gets a CRC fixup, and every other byte, including those chunks' heads and CRCs, is
 * protected. A refusal drops everything gathered except the untouched flags.
 */
#include "engine/photo/png_layout.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/photo/byte_order.h"
#include "engine/photo/crc32.h"
#include "engine/photo/photo_error.h"

namespace korv {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::string_view kXmpKeyword = "XML:com.adobe.xmp";
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;
// The keyword of a text chunk is 1 to 79 bytes and its NUL.
constexpr size_t kMaxKeyword = 80;

// Positions of one chunk: a 4-byte length and a 4-byte type, then the data, then a 4-byte CRC.
// Example: start 33 with length 13 gives data 41, dataEnd 54 and end 58.
struct Chunk {
    uint64_t start = 0;  // the length field
    uint32_t length = 0;
    char type[4] = {};
    uint64_t data() const { return start + 8; }
    uint64_t dataEnd() const { return data() + length; }
    uint64_t end() const { return dataEnd() + 4; }  // after the CRC
    bool is(const char* t) const { return std::memcmp(type, t, 4) == 0; }
};

bool IsChunkType(const char t[4]) {
    return std::all_of(t, t + 4,
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// The position of the first NUL in [from, to), or `to`.
uint64_t FindNul(ByteSource& src, uint64_t from, uint64_t to) {
    uint8_t buf[256];
    for (uint64_t pos = from; pos < to;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof buf, to - pos));
        src.readAt(pos, buf, n);
        if (const void* nul = std::memchr(buf, 0, n))
            return pos + static_cast<uint64_t>(static_cast<const uint8_t*>(nul) - buf);
        pos += n;
    }
    return to;
}

// The keyword of a text chunk, empty when it has no terminating NUL in
// reach.
std::string TextKeyword(ByteSource& src, const Chunk& c) {
    // The search stops after 80 bytes or at the chunk's end, whichever comes first. A missing NUL
    // gives an empty keyword, which never equals the XMP keyword, so such a chunk is protected
    // whole.
    const uint64_t limit = c.data() + std::min<uint64_t>(c.length, kMaxKeyword);
    const uint64_t nul = FindNul(src, c.data(), limit);
    if (nul == limit) return {};
    const auto bytes = src.bytesAt(c.data(), static_cast<size_t>(nul - c.data()));
    return std::string(bytes.begin(), bytes.end());
}

bool CrcHolds(ByteSource& src, const Chunk& c) {
    uint8_t stored[4];
    src.readAt(c.dataEnd(), stored, 4);
    // The CRC covers the type and the data, from start + 4 to dataEnd, but not the length field.
    return GetU32(stored, ByteOrder::Big) == Crc32Of(src, c.start + 4, c.dataEnd());
}

class Walk {
public:
    explicit Walk(ByteSource& src) : src_(src) { layout_.format = PhotoFormat::Png; }

    PhotoLayout run();

private:
    // Starts from a fresh layout, so blocks, regions and fixups found before the refusal are
    // dropped; only the untouched flags carry over.
    PhotoLayout refuse(PhotoFailure why) {
        PhotoLayout l;
        l.format = PhotoFormat::Png;
        l.refused = why;
        l.untouchedDates = layout_.untouchedDates;
        return l;
    }
    void addBlock(MetadataBlock::Kind kind, const Chunk& c, uint64_t from, std::string where) {
        MetadataBlock b;
        b.kind = kind;
        b.extents.push_back({from, c.dataEnd() - from});
        b.where = std::move(where);
        if (kind == MetadataBlock::Kind::Xmp) b.grow = growthOf(c, from);
        layout_.blocks.push_back(std::move(b));
        // The head up to the block and the CRC after it are protected in file order, so protect
        // can join them to neighbouring regions. The fixup rewrites the CRC over type and data at
        // dataEnd.
        layout_.protect(c.start, from);
        layout_.protect(c.dataEnd(), c.end());
        layout_.crcs.push_back({c.start + 4, c.dataEnd(), c.dataEnd()});
    }
    // Returns false when the chunk is to be refused as Malformed.
    bool exifChunk(const Chunk& c);
    bool textChunk(const Chunk& c);
    std::function<XmpGrowthPlan(ByteSource&, const std::string&)> growthOf(const Chunk& c,
                                                                           uint64_t textPos);

    ByteSource& src_;
    PhotoLayout layout_;
};

bool Walk::exifChunk(const Chunk& c) {
    if (!CrcHolds(src_, c)) return false;
    // Some writers keep the JPEG segment's "Exif\0\0" in front of the TIFF header.
    uint64_t tiff = c.data();
    if (c.length >= 6) {
        const auto head = src_.bytesAt(tiff, 6);
        // The prefix stays out of the block and inside the protected head, so the block begins at
        // the TIFF header.
        if (std::memcmp(head.data(), "Exif\0\0", 6) == 0) tiff += 6;
    }
    addBlock(MetadataBlock::Kind::Tiff, c, tiff, "eXIf");
    return true;
}

// iTXt: keyword NUL, compression flag, method, language NUL, translated
// keyword NUL, text. zTXt: keyword NUL, method, deflated text.
bool Walk::textChunk(const Chunk& c) {
    if (TextKeyword(src_, c) != kXmpKeyword) {
        layout_.protect(c.start, c.end());
        return true;
    }
    // The compression flag follows the 17-byte keyword and its NUL, and the method byte comes
    // next, so the language tag starts at flags + 2.
    const uint64_t flags = c.data() + kXmpKeyword.size() + 1;
    // XMP in a zTXt or in a compressed iTXt is not listed; it is only flagged and protected.
    if (c.is("zTXt") || (flags < c.dataEnd() && src_.byteAt(flags) != 0)) {
        layout_.untouchedDates |= untouched::kCompressedXmp;
        layout_.protect(c.start, c.end());
        return true;
    }
    // Truncated flag bytes, or a missing NUL after the language or the translated keyword, makes
    // the chunk malformed.
    if (flags + 2 > c.dataEnd()) return false;
    const uint64_t language = FindNul(src_, flags + 2, c.dataEnd());
    if (language == c.dataEnd()) return false;
    const uint64_t translated = FindNul(src_, language + 1, c.dataEnd());
    if (translated == c.dataEnd()) return false;
    // Of the text chunks, only an XMP iTXt about to be listed has its CRC checked.
    if (!CrcHolds(src_, c)) return false;
    addBlock(MetadataBlock::Kind::Xmp, c, translated + 1, "iTXt");
    return true;
}

// A longer packet: the file is rebuilt with the chunk's new length, text
// and CRC; every other byte is copied as it is.
std::function<XmpGrowthPlan(ByteSource&, const std::string&)> Walk::growthOf(const Chunk& c,
                                                                             uint64_t textPos) {
    // `head` is the chunk's type plus every text field before the packet. It is copied into the
    // closure by value, so the plan needs no Walk later.
    const std::vector<uint8_t> head = src_.bytesAt(c.start + 4,
                                                   static_cast<size_t>(textPos - c.start - 4));
    const uint64_t start = c.start, end = c.end();
    return [head, start, end](ByteSource& src, const std::string& packet) {
        // The length leaves out the 4 type bytes in `head`. Example: keyword and NUL 18 bytes, two
        // flag bytes, and an empty language and translated keyword give a 26-byte head, so a
        // 1000-byte packet gives length 1022.
        const uint64_t length = head.size() - 4 + packet.size();
        if (length > kMaxChunkLength) ThrowPhotoError(PhotoErrorKind::SegmentTooLarge);
        std::vector<uint8_t> chunk(4);
        PutU32(chunk.data(), static_cast<uint32_t>(length), ByteOrder::Big);
        chunk.insert(chunk.end(), head.begin(), head.end());
        chunk.insert(chunk.end(), packet.begin(), packet.end());
        uint8_t crc[4];
        PutU32(crc, Crc32(chunk.data() + 4, chunk.size() - 4), ByteOrder::Big);
        chunk.insert(chunk.end(), crc, crc + 4);

        XmpGrowthPlan plan;
        // Every byte before and after the old chunk is copied from the source; the tail piece is
        // left out when the chunk ended the file.
        plan.rebuild.push_back(OutputPiece::Source(0, start));
        plan.rebuild.push_back(OutputPiece::Bytes(std::move(chunk)));
        if (src.size() > end) plan.rebuild.push_back(OutputPiece::Source(end, src.size() - end));
        return plan;
    };
}

PhotoLayout Walk::run() {
    const uint64_t size = src_.size();
    uint8_t sig[8];
    if (size < 8) return refuse(PhotoFailure::NotAPhoto);
    src_.readAt(0, sig, 8);
    if (std::memcmp(sig, kSignature, 8) != 0) return refuse(PhotoFailure::NotAPhoto);
    layout_.protect(0, 8);

    for (uint64_t pos = 8;;) {
        // At least 12 bytes, the size of an empty chunk, must remain. Running out before IEND is
        // malformed, and pos never passes size because each chunk's end was checked against it.
        if (size - pos < 12) return refuse(PhotoFailure::Malformed);  // no IEND
        uint8_t head[8];
        src_.readAt(pos, head, 8);
        Chunk c;
        c.start = pos;
        c.length = GetU32(head, ByteOrder::Big);
        std::memcpy(c.type, head + 4, 4);
        // A length over 2^31 - 1, a type that is not four ASCII letters, or a chunk reaching past
        // the file's end refuses the file.
        if (c.length > kMaxChunkLength || !IsChunkType(c.type) || c.end() > size)
            return refuse(PhotoFailure::Malformed);

        bool sound = true;
        if (c.is("caBX")) return refuse(PhotoFailure::Signed);
        if (c.is("eXIf"))
            sound = exifChunk(c);
        else if (c.is("iTXt") || c.is("zTXt"))
            sound = textChunk(c);
        else
            layout_.protect(c.start, c.end());
        if (!sound) return refuse(PhotoFailure::Malformed);

        pos = c.end();
        if (c.is("IEND")) {
            layout_.protect(pos, size);  // bytes after the image belong to someone else
            return std::move(layout_);
        }
    }
}

}  // namespace

PhotoLayout LocatePngLayout(ByteSource& src) { return Walk(src).run(); }

}  // namespace korv
