/*
 * Parses a HEIF meta box into a HeifMeta in one pass over its children, then resolves item
 * locations. During the pass, iinf entries give each item its type and content type, iloc entries
 * give raw (offset, length) pairs kept aside by item id together with the positions of the fields
 * that state them, iref cdsc entries give describing pairs, and idat gives its body's range. Only
 * after the pass, when idat is known, are the raw pairs turned into file extents. Items are
 * created on their first mention by either iinf or iloc, so an item can be described without a
 * location or located without a description.
 */
#include "engine/photo/bmff_items.h"

namespace korv {

namespace {

// An iloc extent as stored, before the base offset and the construction space are applied.
struct RawExtent {
    uint64_t offset = 0, length = 0;
};

struct RawLocation {
    std::vector<RawExtent> extents;
};

// A full box starts with a one-byte version and three bytes of flags; the flags are not used.
uint32_t ReadFullBoxVersion(BoxReader& r) {
    const uint32_t v = r.u8();
    r.skip(3);  // flags
    return v;
}

// The field sizes iloc allows, in bytes; any other size makes the box malformed.
bool ValidFieldSize(unsigned n) { return n == 0 || n == 4 || n == 8; }

// Looking an id up creates an empty entry for a new one, so both iinf and iloc fill in the same
// item.
HeifItem& Item(HeifMeta& m, uint32_t id) {
    HeifItem& it = m.items[id];
    it.id = id;
    return it;
}

void ReadInfe(ByteSource& src, const BoxHeader& box, HeifMeta& m) {
    BoxReader r(src, box.body(), box.end());
    const uint32_t version = ReadFullBoxVersion(r);
    uint32_t id = 0;
    uint32_t type = FourCC("mime");
    // Versions 0 and 1 have a 16-bit id and no item type field, so `type` keeps its 'mime'
    // default; version 2 has a 16-bit id and later versions a 32-bit one.
    if (version <= 1) {
        id = r.u16();
    } else {
        id = version == 2 ? r.u16() : r.u32();
    }
    const uint16_t protection = r.u16();
    if (version >= 2) type = r.u32();
    HeifItem& it = Item(m, id);
    // A second infe entry for the same id makes the structure malformed.
    if (it.described) ThrowBadBoxes();
    it.described = true;
    it.type = type;
    it.protectionIndex = protection;
    (void)r.text();  // item name
    // Only 'mime' items carry a content type; the content encoding may be absent when the box ends
    // after it.
    if (type == FourCC("mime")) {
        it.contentType = r.text();
        if (r.left()) it.contentEncoding = r.text();
    }
}

void ReadIinf(ByteSource& src, const BoxHeader& box, HeifMeta& m) {
    BoxReader r(src, box.body(), box.end());
    const uint32_t version = ReadFullBoxVersion(r);
    (void)(version == 0 ? r.u16() : r.u32());  // entry count; the boxes tell
    for (const BoxHeader& child : ReadChildBoxes(src, r.pos(), box.end()))
        if (child.type == FourCC("infe")) ReadInfe(src, child, m);
}

void ReadIref(ByteSource& src, const BoxHeader& box, HeifMeta& m) {
    BoxReader r(src, box.body(), box.end());
    // Version 0 stores item ids in 2 bytes, later versions in 4.
    const unsigned idSize = ReadFullBoxVersion(r) == 0 ? 2 : 4;
    for (const BoxHeader& child : ReadChildBoxes(src, r.pos(), box.end())) {
        BoxReader c(src, child.body(), child.end());
        const auto from = static_cast<uint32_t>(c.number(idSize));
        const uint16_t count = c.u16();
        // Targets of every reference type are read to keep the reader in step, but only 'cdsc'
        // pairs are kept, one pair per target.
        for (uint16_t i = 0; i < count; ++i) {
            const auto to = static_cast<uint32_t>(c.number(idSize));
            if (child.type == FourCC("cdsc")) m.describes.emplace_back(from, to);
        }
    }
}

void ReadIloc(ByteSource& src, const BoxHeader& box, HeifMeta& m,
              std::map<uint32_t, RawLocation>& raw) {
    BoxReader r(src, box.body(), box.end());
    const uint32_t version = ReadFullBoxVersion(r);
    if (version > 2) ThrowBadBoxes();
    // Two sizes share each byte, one per nibble: for example 0x44 means 4-byte offsets and 4-byte
    // lengths. The index size exists only from version 1 on; in version 0 that nibble is reserved.
    uint8_t b = r.u8();
    const unsigned offsetSize = b >> 4, lengthSize = b & 15;
    b = r.u8();
    const unsigned baseSize = b >> 4, indexSize = version >= 1 ? (b & 15) : 0;
    if (!ValidFieldSize(offsetSize) || !ValidFieldSize(lengthSize) || !ValidFieldSize(baseSize) ||
        !ValidFieldSize(indexSize))
        ThrowBadBoxes();
    // Versions 0 and 1 use 16-bit counts and ids, version 2 uses 32-bit ones.
    const uint32_t count = version < 2 ? r.u16() : r.u32();
    for (uint32_t i = 0; i < count; ++i) {
        const auto id = static_cast<uint32_t>(r.number(version < 2 ? 2 : 4));
        HeifItem& it = Item(m, id);
        if (it.located) ThrowBadBoxes();
        it.located = true;
        // Version 0 has no construction method, so such items keep method 0 (file offsets).
        if (version >= 1) it.constructionMethod = r.u16() & 15;
        it.dataReference = r.u16();
        // The base field's position is taken before it is read, so a later patch can rewrite it in
        // place; only the first extent's offset and length fields are kept for the same purpose.
        it.baseField = {r.pos(), baseSize};
        it.baseOffset = r.number(baseSize);
        it.extentCount = r.u16();
        RawLocation& loc = raw[id];
        for (size_t e = 0; e < it.extentCount; ++e) {
            // The extent index is read only to be passed over.
            r.number(indexSize);
            const IlocField offsetField{r.pos(), offsetSize};
            const uint64_t offset = r.number(offsetSize);
            const IlocField lengthField{r.pos(), lengthSize};
            const uint64_t length = r.number(lengthSize);
            if (e == 0) {
                it.offsetField = offsetField;
                it.lengthField = lengthField;
            }
            loc.extents.push_back({offset, length});
        }
    }
}

// Turns an item's (base + offset, length) pairs into file positions inside
// [from, to): the file for construction method 0, the idat body for 1. A
// length of 0 runs to the end of that space.
void Resolve(HeifItem& it, const RawLocation& loc, uint64_t from, uint64_t to) {
    for (const RawExtent& e : loc.extents) {
        const uint64_t space = to - from;
        // Checks the base and offset against the space's size before adding them, so `start`
        // cannot overflow or pass `to`. Example: from 1000, to 2000, base 100, offset 50, length
        // 0: start 1150, length 850.
        if (it.baseOffset > space || e.offset > space - it.baseOffset) ThrowBadBoxes();
        const uint64_t start = from + it.baseOffset + e.offset;
        const uint64_t length = e.length ? e.length : to - start;
        if (length > to - start) ThrowBadBoxes();
        it.extents.push_back({start, length});
    }
}

}  // namespace

HeifMeta ReadHeifMeta(ByteSource& src, const BoxHeader& meta) {
    HeifMeta m;
    BoxReader r(src, meta.body(), meta.end());
    ReadFullBoxVersion(r);
    std::map<uint32_t, RawLocation> raw;
    bool seenIloc = false, seenIinf = false;
    for (const BoxHeader& box : ReadChildBoxes(src, r.pos(), meta.end())) {
        switch (box.type) {
            case FourCC("hdlr"): {
                BoxReader h(src, box.body(), box.end());
                // Version and flags (4 bytes) and the pre-defined field (4 bytes) come before the
                // handler type.
                h.skip(8);  // version, flags, pre_defined
                m.handler = h.u32();
                break;
            }
            case FourCC("pitm"): {
                BoxReader p(src, box.body(), box.end());
                const uint32_t version = ReadFullBoxVersion(p);
                m.primary = version == 0 ? p.u16() : p.u32();
                m.hasPrimary = true;
                break;
            }
            case FourCC("iinf"):
                // A second iinf, iloc or idat box makes the structure malformed; iref boxes may
                // repeat and add their pairs.
                if (seenIinf) ThrowBadBoxes();
                seenIinf = true;
                ReadIinf(src, box, m);
                break;
            case FourCC("iloc"):
                if (seenIloc) ThrowBadBoxes();
                seenIloc = true;
                ReadIloc(src, box, m, raw);
                break;
            case FourCC("iref"): ReadIref(src, box, m); break;
            case FourCC("idat"):
                if (m.hasIdat) ThrowBadBoxes();
                m.hasIdat = true;
                m.idat = {box.body(), box.end() - box.body()};
                break;
            case FourCC("ipro"): m.hasIpro = true; break;
            default: break;
        }
    }
    const uint64_t fileSize = src.size();
    // Resolution waits until all children are read, because idat may come after iloc. Items in
    // another file or never located are skipped, and construction methods other than 0 and 1 are
    // left without extents.
    for (auto& [id, it] : m.items) {
        if (!it.located || it.dataReference != 0) continue;
        const RawLocation& loc = raw[id];
        if (it.constructionMethod == 0) {
            Resolve(it, loc, 0, fileSize);
        } else if (it.constructionMethod == 1) {
            // Method 1 places the item inside idat, so a missing idat box is an error.
            if (!m.hasIdat) ThrowBadBoxes();
            Resolve(it, loc, m.idat.pos, m.idat.pos + m.idat.length);
        }
    }
    return m;
}

}  // namespace korv
