/*
 * Reads ISO base media boxes by absolute position through a ByteSource: ReadBoxHeader checks one
 * header against the end of its parent, ReadChildBoxes repeats it until a range is filled, and
 * BoxReader reads one body field by field with bounds checks. The extent helpers treat an item
 * stored in pieces as one logical run of bytes. Every structural failure goes through
 * ThrowBadBoxes, so callers can catch one error kind.
 */
#include "engine/photo/bmff_boxes.h"

#include <algorithm>

#include "engine/photo/photo_error.h"

namespace korv {

// The StreamRead kind is the one LocateBmffLayout turns into a Malformed refusal instead of
// passing it on.
void ThrowBadBoxes() { throw EPhotoError(PhotoErrorKind::StreamRead, "Box structure is not valid"); }

namespace {
// Folds `n` bytes, most significant first, into one value; callers keep `n` at 8 or less, and `n`
// of 0 yields 0.
uint64_t BigEndian(const uint8_t* p, unsigned n) {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}
}  // namespace

bool ReadBoxHeader(ByteSource& src, uint64_t pos, uint64_t limit, BoxHeader& out) {
    // Written as `limit - pos` after the `pos > limit` test so that the subtraction cannot wrap.
    if (pos > limit || limit - pos < 8) return false;
    uint8_t h[16];
    src.readAt(pos, h, 8);
    BoxHeader b;
    b.pos = pos;
    b.headerSize = 8;
    b.type = static_cast<uint32_t>(BigEndian(h + 4, 4));
    const uint64_t size32 = BigEndian(h, 4);
    // A stored size of 1 means a 64-bit size follows the type, which needs 16 bytes in all; a size
    // of 0 means the box runs to `limit`.
    if (size32 == 1) {
        if (limit - pos < 16) return false;
        src.readAt(pos + 8, h + 8, 8);
        b.size = BigEndian(h + 8, 8);
        b.headerSize = 16;
    } else if (size32 == 0) {
        b.size = limit - pos;
        b.toEnd = true;
    } else {
        b.size = size32;
    }
    if (b.type == FourCC("uuid")) {
        // A 'uuid' box carries 16 more header bytes after its size fields, so an 8-byte header
        // becomes 24, or a 16-byte one 32.
        if (limit - pos < b.headerSize + 16) return false;
        src.readAt(pos + b.headerSize, b.uuid, 16);
        b.headerSize += 16;
    }
    // Example: a box at 100 whose stored size is 12, with `limit` 108, fails because 12 is more
    // than the 8 bytes left.
    if (b.size < b.headerSize || b.size > limit - pos) return false;
    out = b;
    return true;
}

// Each accepted box is at least as large as its header, which is at least 8 bytes, so `pos` always
// advances and the loop ends. An empty range yields no boxes.
std::vector<BoxHeader> ReadChildBoxes(ByteSource& src, uint64_t from, uint64_t to) {
    std::vector<BoxHeader> boxes;
    for (uint64_t pos = from; pos < to;) {
        BoxHeader b;
        if (!ReadBoxHeader(src, pos, to, b)) ThrowBadBoxes();
        boxes.push_back(b);
        pos = b.end();
    }
    return boxes;
}

// Reading 0 bytes leaves the position unchanged and returns 0 without touching the source, which
// is how absent iloc fields read.
uint64_t BoxReader::number(unsigned bytes) {
    if (bytes > 8 || bytes > left()) ThrowBadBoxes();
    uint8_t b[8];
    if (bytes) src_.readAt(pos_, b, bytes);
    pos_ += bytes;
    return BigEndian(b, bytes);
}

// Running into the box's end is not an error here; the string simply stops there.
std::string BoxReader::text() {
    std::string s;
    while (pos_ < end_) {
        const uint8_t c = src_.byteAt(pos_++);
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

void BoxReader::skip(uint64_t n) {
    if (n > left()) ThrowBadBoxes();
    pos_ += n;
}

// Whole extents are skipped until `at` falls inside one. Example: lengths 10 and 20, `at` 15, `n`
// 10: the first is skipped with `at` becoming 5, and 10 bytes are read from the second's position
// plus 5.
void ReadThroughExtents(ByteSource& src, const std::vector<FileExtent>& extents, uint64_t at,
                        uint8_t* out, size_t n) {
    for (const FileExtent& e : extents) {
        if (n == 0) return;
        if (at >= e.length) {
            at -= e.length;
            continue;
        }
        const uint64_t take = std::min<uint64_t>(n, e.length - at);
        src.readAt(e.pos + at, out, static_cast<size_t>(take));
        out += take;
        n -= static_cast<size_t>(take);
        at = 0;
    }
    // The extents ran out before `n` bytes were read.
    if (n) ThrowBadBoxes();
}

// The extent holding `from` is trimmed at its front and the later ones are kept whole; a `from` at
// or past the total length yields no extents.
std::vector<FileExtent> ExtentsFrom(const std::vector<FileExtent>& extents, uint64_t from) {
    std::vector<FileExtent> out;
    for (const FileExtent& e : extents) {
        if (from >= e.length) {
            from -= e.length;
            continue;
        }
        out.push_back({e.pos + from, e.length - from});
        from = 0;
    }
    return out;
}

uint64_t TotalLength(const std::vector<FileExtent>& extents) {
    uint64_t n = 0;
    for (const FileExtent& e : extents) n += e.length;
    return n;
}

}  // namespace korv
