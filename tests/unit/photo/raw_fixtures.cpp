/*
 * Builds synthetic TIFF-based raw files in memory. A RawEntry wraps a TagEntry with optional
 * links, either to other directories or to blobs, and RawTiff::build turns those links into file
 * offsets once the layout is fixed. build lays out the header, then each directory followed by its
 * out-of-line values, then the blobs, and records the chosen offsets in dirAt and blobAt. RawFile
 * assembles a common IFD0, Exif and raw directory set with per-kind changes, and RafFile writes a
 * fixed-offset container around a JPEG that carries Exif dates.
 */
#include "raw_fixtures.h"

#include <algorithm>
#include <cstring>

#include "engine/photo/photo_format.h"

namespace korv::test {

RawEntry Plain(TagEntry t) {
    RawEntry e;
    e.tag = std::move(t);
    return e;
}
// The type-4 count is the number of linked directories; build fills in their offsets.
RawEntry DirPointer(uint16_t id, std::vector<int> dirs) {
    RawEntry e = Plain(TagEntry{id, 4, static_cast<uint32_t>(dirs.size()), {}, {}});
    e.dirs = std::move(dirs);
    return e;
}
// Carries a 4-byte placeholder that build replaces with the blob's offset.
RawEntry BlobOffset(uint16_t id, int blob) {
    RawEntry e = Plain(TagEntry{id, 4, 1, {}, {}});
    e.blobOffset = blob;
    return e;
}
// Carries a 4-byte placeholder that build replaces with the blob's size.
RawEntry BlobLength(uint16_t id, int blob) {
    RawEntry e = Plain(TagEntry{id, 4, 1, {}, {}});
    e.blobLength = blob;
    return e;
}
// Both the count and the offset come from the blob, so the entry points at the blob's bytes
// instead of holding data of its own.
RawEntry BlobData(uint16_t id, uint16_t type, int blob) {
    RawEntry e = Plain(TagEntry{id, type, 0, {}, {}});
    e.blobData = blob;
    return e;
}

namespace {

// Gives the bytes an entry's value takes: 4 per linked directory, 4 for any blob link, or else the
// tag's own data.
size_t valueSize(const RawEntry& e) {
    if (!e.dirs.empty()) return 4 * e.dirs.size();
    if (e.blobOffset >= 0 || e.blobLength >= 0 || e.blobData >= 0) return 4;
    return e.tag.data.size();
}

// Counts 2 bytes of entry count, 12 per entry and a 4-byte next pointer, plus each value over 4
// bytes padded to even. Three entries with one 20-byte string give 2 + 36 + 4 + 20 = 62.
size_t dirSize(const RawDir& d) {
    size_t n = 2 + 12 * d.entries.size() + 4;
    for (const auto& e : d.entries) {
        const size_t v = valueSize(e);
        if (v > 4 && e.blobData < 0) n += v + (v & 1);
    }
    return n;
}

}  // namespace

// Positions are computed first so every pointer is known before bytes are written. With no
// afterHeader, one directory of 7 small entries sits at 8 and takes 90 bytes, which puts blob 0 at
// 98.
Bytes RawTiff::build() const {
    const ByteOrder o = order;
    size_t pos = 8 + afterHeader.size();
    // The offsets are kept after build so callers can find where each directory and blob landed.
    dirAt.assign(dirs.size(), 0);
    blobAt.assign(blobs.size(), 0);
    for (size_t i = 0; i < dirs.size(); ++i) {
        dirAt[i] = static_cast<uint32_t>(pos);
        pos += dirSize(dirs[i]);
    }
    for (size_t i = 0; i < blobs.size(); ++i) {
        // Each blob starts at an even offset: a position of 97 becomes 98.
        pos += pos & 1;
        blobAt[i] = static_cast<uint32_t>(pos);
        pos += blobs[i].size();
    }
    Bytes out(pos, 0);
    out[0] = out[1] = o == ByteOrder::Little ? 'I' : 'M';
    PutU16(&out[2], magic, o);
    // A file with no directories gets 0 as its first directory offset.
    PutU32(&out[4], dirs.empty() ? 0 : dirAt[0], o);
    std::copy(afterHeader.begin(), afterHeader.end(), out.begin() + 8);
    for (size_t i = 0; i < dirs.size(); ++i) {
        // The entries are copied, then sorted by tag id, so `dirs` stays as given; the stable sort
        // keeps equal ids in their given order.
        std::vector<RawEntry> es = dirs[i].entries;
        std::stable_sort(es.begin(), es.end(),
                         [](const RawEntry& a, const RawEntry& b) { return a.tag.id < b.tag.id; });
        // `data` starts right after the entry table and next pointer, matching dirSize, and
        // receives this directory's out-of-line values in entry order.
        size_t p = dirAt[i], data = p + 2 + 12 * es.size() + 4;
        PutU16(&out[p], static_cast<uint16_t>(es.size()), o);
        p += 2;
        for (const RawEntry& e : es) {
            Bytes value = e.tag.data;
            uint32_t count = e.tag.count;
            if (!e.dirs.empty()) {
                value.assign(4 * e.dirs.size(), 0);
                for (size_t k = 0; k < e.dirs.size(); ++k)
                    PutU32(&value[4 * k], dirAt[e.dirs[k]], o);
            } else if (e.blobOffset >= 0 || e.blobLength >= 0) {
                value.assign(4, 0);
                PutU32(value.data(),
                       e.blobOffset >= 0 ? blobAt[e.blobOffset]
                                         : static_cast<uint32_t>(blobs[e.blobLength].size()),
                       o);
            }
            PutU16(&out[p], e.tag.id, o);
            PutU16(&out[p + 2], e.tag.type, o);
            if (e.blobData >= 0) {
                PutU32(&out[p + 4], static_cast<uint32_t>(blobs[e.blobData].size()), o);
                PutU32(&out[p + 8], blobAt[e.blobData], o);
            } else if (e.tag.rawValue) {
                PutU32(&out[p + 4], count, o);
                PutU32(&out[p + 8], *e.tag.rawValue, o);
            } else {
                PutU32(&out[p + 4], count, o);
                // Values of 4 bytes or fewer sit left-aligned in the field, and the rest stays
                // zero from the buffer's initial fill.
                if (value.size() <= 4) {
                    std::copy(value.begin(), value.end(), out.begin() + static_cast<long>(p + 8));
                } else {
                    PutU32(&out[p + 8], static_cast<uint32_t>(data), o);
                    std::copy(value.begin(), value.end(), out.begin() + static_cast<long>(data));
                    // The cursor stays even, matching the padding dirSize counted.
                    data += value.size() + (value.size() & 1);
                }
            }
            p += 12;
        }
        const int next = dirs[i].next;
        // A next of -1 or below ends the chain with 0.
        PutU32(&out[p], next >= 0 ? dirAt[next] : 0, o);
    }
    for (size_t i = 0; i < blobs.size(); ++i)
        std::copy(blobs[i].begin(), blobs[i].end(), out.begin() + blobAt[i]);
    // The trailer follows everything and no offset points into it.
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
}

const RawPreset kRawPresets[7] = {
    {RawKind::Dng, "dng", ".dng"}, {RawKind::Cr2, "cr2", ".cr2"}, {RawKind::Nef, "nef", ".nef"},
    {RawKind::Arw, "arw", ".arw"}, {RawKind::Pef, "pef", ".pef"}, {RawKind::Orf, "orf", ".orf"},
    {RawKind::Rw2, "rw2", ".rw2"},
};

std::vector<TagEntry> DateExifEntries(ByteOrder o) {
    return {Ascii(0x9003, kRawDate), Ascii(0x9004, kRawDate),
            Ascii(0x9291, "250"),    Undefined(0x9000, {'0', '2', '3', '1'}),
            Short(0xA002, 16, o),    Short(0xA003, 8, o)};
}

namespace {

// Gives deterministic bytes that vary with the seed, so blobs differ from one another while every
// run builds the same file.
Bytes filler(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 7));
    return b;
}

// A maker note that names no date of ours but looks like vendor data.
Bytes makerNote(const char* vendor) {
    // The text is cut or zero-padded to 64 bytes.
    std::string s = std::string(vendor) + " maker note 2015:08:13 12:34:56 (vendor copy)";
    Bytes b(s.begin(), s.end());
    b.resize(64, 0);
    return b;
}

// The empty string covers values outside the listed kinds.
const char* makeOf(RawKind k) {
    switch (k) {
        case RawKind::Dng: return "Korvane Test";
        case RawKind::Cr2: return "Canon";
        case RawKind::Nef: return "NIKON CORPORATION";
        case RawKind::Arw: return "SONY";
        case RawKind::Pef: return "PENTAX";
        case RawKind::Orf: return "OLYMPUS CORPORATION";
        case RawKind::Rw2: return "Panasonic";
    }
    return "";
}

}  // namespace

// IFD0 links to the Exif directory (index 1) and the base raw directory is index 2. Blobs hold raw
// data at 0, the preview at 1 and the maker note at 2, with Rw2 adding its JPEG as 3.
RawTiff RawFile(RawKind kind, ByteOrder o, size_t rawSize) {
    RawTiff t;
    t.order = o;
    // Blobs: 0 raw data, 1 preview JPEG, 2 maker note.
    t.blobs = {filler(rawSize, 7), TinyImage(), makerNote(makeOf(kind))};
    RawDir ifd0, exif, raw;
    ifd0.entries = {Plain(Long(0x00FE, kind == RawKind::Dng ? 1 : 0, o)),
                    Plain(Short(0x0100, 16, o)),
                    Plain(Short(0x0101, 8, o)),
                    Plain(Ascii(0x010F, makeOf(kind))),
                    Plain(Ascii(0x0110, "Model X")),
                    Plain(Ascii(0x0132, kRawDate)),
                    DirPointer(0x8769, {1})};
    for (const TagEntry& e : DateExifEntries(o)) exif.entries.push_back(Plain(e));
    exif.entries.push_back(BlobData(0x927C, 7, 2));
    raw.entries = {Plain(Long(0x00FE, 0, o)),   Plain(Short(0x0100, 64, o)),
                   Plain(Short(0x0101, 32, o)), Plain(Short(0x0103, 1, o)),
                   BlobOffset(0x0111, 0),       BlobLength(0x0117, 0)};
    // The directories are copied into t, so later per-kind changes go through d0 and t.dirs rather
    // than the locals.
    t.dirs = {ifd0, exif, raw};
    RawDir& d0 = t.dirs[0];
    switch (kind) {
        case RawKind::Dng: {
            d0.entries.push_back(Plain(Undefined(0xC612, {1, 4, 0, 0})));
            d0.entries.push_back(Plain(Ascii(0xC71B, "2015-08-13T12:34:56")));
            const std::string x = XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56.25"},
                                             {"tiff:DateTime", "2015-08-13T12:34:56+02:00"}},
                                            64);
            TagEntry xmp = Undefined(0x02BC, Bytes(x.begin(), x.end()));
            xmp.type = 1;  // BYTE, as DNG writers store it
            d0.entries.push_back(Plain(xmp));
            // DNG reaches the raw directory through a 0x014A pointer, and it replaces that
            // directory's strip entries with tile entries.
            d0.entries.push_back(DirPointer(0x014A, {2}));
            d0.entries.push_back(BlobOffset(0x0111, 1));
            d0.entries.push_back(BlobLength(0x0117, 1));
            // The raw image in tiles.
            t.dirs[2].entries = {Plain(Long(0x00FE, 0, o)),   Plain(Short(0x0100, 64, o)),
                                 Plain(Short(0x0101, 32, o)), Plain(Short(0x0103, 1, o)),
                                 Plain(Short(0x0142, 64, o)), Plain(Short(0x0143, 32, o)),
                                 BlobOffset(0x0144, 0),       BlobLength(0x0145, 0)};
            break;
        }
        case RawKind::Cr2: {
            t.afterHeader = {'C', 'R', 2, 0, 0, 0, 0, 0};
            d0.entries.push_back(BlobOffset(0x0111, 1));
            d0.entries.push_back(BlobLength(0x0117, 1));
            d0.next = 2;  // the raw image is a later directory of the chain
            break;
        }
        case RawKind::Nef:
        case RawKind::Arw:
            // Nef and Arw link the raw directory through 0x014A and put the preview under 0x0201
            // and 0x0202.
            d0.entries.push_back(DirPointer(0x014A, {2}));
            d0.entries.push_back(BlobOffset(0x0201, 1));
            d0.entries.push_back(BlobLength(0x0202, 1));
            break;
        case RawKind::Pef:
        case RawKind::Orf:
            d0.entries.push_back(BlobOffset(0x0111, 0));
            d0.entries.push_back(BlobLength(0x0117, 0));
            // The raw directory is dropped, and IFD0 links the raw data blob directly; no pointer
            // to index 2 remains for these kinds.
            t.dirs.pop_back();
            if (kind == RawKind::Orf) t.magic = 0x4F52;  // "IIRO" or "MMOR"
            break;
        case RawKind::Rw2: {
            t.magic = 0x55;
            t.afterHeader.assign(kRw2Signature, kRw2Signature + sizeof kRw2Signature);
            // The JpgFromRaw preview with its own Exif dates.
            TiffBlock jt;
            jt.order = o;
            jt.ifd0 = {Ascii(0x010F, "Panasonic"), Ascii(0x0132, kRawDate)};
            jt.exif = DateExifEntries(o);
            t.blobs.push_back(Jpeg({ExifSegment(jt.build())}));
            // Blob 3 is linked through BlobData so the entry's count and offset cover the whole
            // JPEG.
            d0.entries.push_back(BlobData(0x002E, 7, 3));
            d0.entries.push_back(BlobOffset(0x0111, 0));
            d0.entries.push_back(BlobLength(0x0117, 0));
            t.dirs.pop_back();
            break;
        }
    }
    return t;
}

// The buffer is zero-filled, and header strings are copied in at fixed offsets. The JPEG goes at
// 108, followed by the CFA header and the CFA data.
Bytes RafFile(size_t rawSize) {
    TiffBlock jt;
    jt.order = ByteOrder::Big;
    jt.ifd0 = {Ascii(0x010F, "FUJIFILM"), Ascii(0x0132, kRawDate)};
    jt.exif = DateExifEntries(ByteOrder::Big);
    const Bytes jpeg = Jpeg({ExifSegment(jt.build())});
    const Bytes cfaHeader = filler(64, 3), cfa = filler(rawSize, 9);
    // One allocation, filled in place (GCC 12 warns falsely about growing
    // a vector here).
    Bytes out(108 + jpeg.size() + cfaHeader.size() + cfa.size(), 0);
    std::memcpy(out.data(), "FUJIFILMCCD-RAW 0201FF129502", 28);
    std::memcpy(out.data() + 28, "X-T0", 4);
    std::memcpy(out.data() + 60, "0100", 4);  // the directory's version
    // Offsets are chained: a 500-byte JPEG puts the CFA header at 608 and, with its 64 bytes, the
    // CFA data at 672.
    const uint32_t jpegAt = 108, cfaHeaderAt = jpegAt + static_cast<uint32_t>(jpeg.size()),
                   cfaAt = cfaHeaderAt + static_cast<uint32_t>(cfaHeader.size());
    const uint32_t fields[6] = {jpegAt,      static_cast<uint32_t>(jpeg.size()),
                                cfaHeaderAt, static_cast<uint32_t>(cfaHeader.size()),
                                cfaAt,       static_cast<uint32_t>(cfa.size())};
    // Six big-endian words fill bytes 84 to 107, ending where the JPEG begins.
    for (int i = 0; i < 6; ++i) PutU32(&out[84 + 4 * i], fields[i], ByteOrder::Big);
    std::copy(jpeg.begin(), jpeg.end(), out.begin() + jpegAt);
    std::copy(cfaHeader.begin(), cfaHeader.end(), out.begin() + cfaHeaderAt);
    std::copy(cfa.begin(), cfa.end(), out.begin() + cfaAt);
    return out;
}

}  // namespace korv::test
