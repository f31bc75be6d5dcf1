/*
 * Builds byte-exact test inputs: TIFF blocks from lists of directory entries, JPEG streams made of
 * APPn segments placed ahead of an embedded tiny image, and XMP packet text. The entry helpers
 * encode each value in the block's byte order up front. TiffBlock::build then sorts each directory
 * and computes where every directory and its out-of-line data will sit. It patches the pointer
 * entries with those offsets and only then writes the bytes. While writing, it records the Exif
 * directory's data offsets in the block's mutable exifDataOffsets. Find and Text inspect the
 * produced bytes.
 */
#include "photo_fixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tiny_image.h"

namespace korv::test {

// TIFF type 2 (ASCII). The count is the byte length, including the NUL when one is appended, so
// "abc" with the NUL gives a count of 4 and fits inline.
TagEntry Ascii(uint16_t id, const std::string& text, bool withNull) {
    TagEntry e{id, 2, 0, Bytes(text.begin(), text.end()), {}};
    if (withNull) e.data.push_back(0);
    e.count = static_cast<uint32_t>(e.data.size());
    return e;
}

// TIFF type 3 (SHORT) with a count of 1. Its two bytes always fit in the entry's four-byte value
// field.
TagEntry Short(uint16_t id, uint16_t v, ByteOrder o) {
    TagEntry e{id, 3, 1, Bytes(2), {}};
    PutU16(e.data.data(), v, o);
    return e;
}

TagEntry Long(uint16_t id, uint32_t v, ByteOrder o) {
    TagEntry e{id, 4, 1, Bytes(4), {}};
    PutU32(e.data.data(), v, o);
    return e;
}

// Reuses Long's four-byte encoding of the two's-complement bit pattern, so -1 is stored as
// 0xFFFFFFFF, and only the type changes, to 9 (SLONG).
TagEntry SLong(uint16_t id, int32_t v, ByteOrder o) {
    TagEntry e = Long(id, static_cast<uint32_t>(v), o);
    e.type = 9;
    return e;
}

// Type 7 with a count equal to the byte length. More than four bytes sends the data out of line
// after the directory.
TagEntry Undefined(uint16_t id, const Bytes& data) {
    return TagEntry{id, 7, static_cast<uint32_t>(data.size()), data, {}};
}

// Leaves data empty, so writeIfd copies `value` into the value field verbatim and dataSize
// reserves nothing for it.
TagEntry Raw(uint16_t id, uint16_t type, uint32_t count, uint32_t value) {
    return TagEntry{id, type, count, {}, value};
}

namespace {

// Only entries whose bytes cannot sit in the four-byte value field take space after the directory;
// raw-valued entries never do.
size_t dataSize(const std::vector<TagEntry>& es) {
    size_t n = 0;
    for (const auto& e : es)
        if (!e.rawValue && e.data.size() > 4) n += e.data.size();
    return n;
}

// The directory's count (2) plus 12 bytes per entry plus the next-directory pointer (4) plus
// out-of-line data. For example, three entries with one 20-byte value give 2+36+4+20 = 62.
size_t ifdSize(const std::vector<TagEntry>& es) { return 2 + 12 * es.size() + 4 + dataSize(es); }

// Stable, so entries with the same id keep the order they were given in.
void sortEntries(std::vector<TagEntry>& es) {
    std::stable_sort(es.begin(), es.end(),
                     [](const TagEntry& a, const TagEntry& b) { return a.id < b.id; });
}

void writeIfd(Bytes& out, size_t at, const std::vector<TagEntry>& es, uint32_t next, ByteOrder o,
              std::vector<std::pair<uint16_t, uint32_t>>* offsets) {
    // Out-of-line data starts right after the next-directory pointer and is packed in entry order.
    // This matches the space that ifdSize reserves.
    size_t data = at + 2 + 12 * es.size() + 4;
    // `out` must already be sized and zero-filled. Inline values shorter than four bytes rely on
    // the zeros for their unused bytes.
    PutU16(&out[at], static_cast<uint16_t>(es.size()), o);
    size_t p = at + 2;
    for (const auto& e : es) {
        PutU16(&out[p], e.id, o);
        PutU16(&out[p + 2], e.type, o);
        PutU32(&out[p + 4], e.count, o);
        if (e.rawValue) {
            PutU32(&out[p + 8], *e.rawValue, o);
        } else if (e.data.size() <= 4) {
            std::copy(e.data.begin(), e.data.end(), out.begin() + static_cast<long>(p + 8));
        } else {
            // Offsets are counted from the start of `out`, which is the TIFF header, as TIFF
            // requires.
            PutU32(&out[p + 8], static_cast<uint32_t>(data), o);
            if (offsets) offsets->push_back({e.id, static_cast<uint32_t>(data)});
            std::copy(e.data.begin(), e.data.end(), out.begin() + static_cast<long>(data));
            data += e.data.size();
        }
        p += 12;
    }
    PutU32(&out[p], next, o);
}

}  // namespace

Bytes TiffBlock::build() const {
    const ByteOrder o = order;
    // Works on copies, so build() can stay const and be called repeatedly without piling up
    // pointer entries.
    std::vector<TagEntry> d0 = ifd0, dx = exif, di = interop, dg = gps, d1 = ifd1;
    // Pointer entries are added with a value of 0 and patched by setPtr once the layout is known.
    // An interop directory only gets a pointer from the Exif directory, so non-empty interop makes
    // the Exif directory non-empty too.
    if (!di.empty()) dx.push_back(Long(0xA005, 0, o));
    if (!dx.empty()) d0.push_back(Long(0x8769, 0, o));
    if (!dg.empty()) d0.push_back(Long(0x8825, 0, o));
    // The thumbnail needs its own entries in IFD1: a 0x0103 entry of 6, an offset entry (0x0201)
    // patched below, and a length entry (0x0202).
    if (!thumbnail.empty()) {
        d1.push_back(Short(0x0103, 6, o));
        d1.push_back(Long(0x0201, 0, o));
        d1.push_back(Long(0x0202, static_cast<uint32_t>(thumbnail.size()), o));
    }
    // Sorting happens before sizes are taken; entry order does not change any ifdSize, only where
    // the out-of-line data lands.
    for (auto* es : {&d0, &dx, &di, &dg, &d1}) sortEntries(*es);
    // Layout after the 8-byte header: IFD0, Exif plus gapAfterExif, Interop, GPS, then IFD1
    // followed by the thumbnail. An empty directory takes no space, so its offset equals the next
    // one's. For example, an IFD0 of three inline entries gives ifdSize 42 and atX = 50.
    const size_t at0 = 8;
    const size_t atX = at0 + ifdSize(d0);
    const size_t atI = atX + (dx.empty() ? 0 : ifdSize(dx) + gapAfterExif);
    const size_t atG = atI + (di.empty() ? 0 : ifdSize(di));
    const size_t at1 = atG + (dg.empty() ? 0 : ifdSize(dg));
    const size_t end = at1 + (d1.empty() ? 0 : ifdSize(d1) + thumbnail.size());
    // Entries that carry a rawValue keep it, so a caller-supplied raw pointer is never
    // overwritten. A missing id is simply not patched.
    auto setPtr = [o](std::vector<TagEntry>& es, uint16_t id, size_t v) {
        for (auto& e : es)
            if (e.id == id && !e.rawValue) PutU32(e.data.data(), static_cast<uint32_t>(v), o);
    };
    setPtr(d0, 0x8769, atX);
    setPtr(d0, 0x8825, atG);
    setPtr(dx, 0xA005, atI);
    // The thumbnail sits right after IFD1's directory and data.
    setPtr(d1, 0x0201, at1 + ifdSize(d1));
    Bytes out(end, 0);
    // Byte-order mark "II" or "MM", then 42 and the offset of IFD0, all in the block's order.
    out[0] = out[1] = o == ByteOrder::Little ? 'I' : 'M';
    PutU16(&out[2], 42, o);
    PutU32(&out[4], 8, o);
    // Refilled on every build, so it only describes the last one.
    exifDataOffsets.clear();
    // IFD0 links to IFD1 when IFD1 exists; every other directory ends the chain with 0.
    writeIfd(out, at0, d0, d1.empty() ? 0 : static_cast<uint32_t>(at1), o, nullptr);
    if (!dx.empty()) writeIfd(out, atX, dx, 0, o, &exifDataOffsets);
    if (!di.empty()) writeIfd(out, atI, di, 0, o, nullptr);
    if (!dg.empty()) writeIfd(out, atG, dg, 0, o, nullptr);
    if (!d1.empty()) {
        writeIfd(out, at1, d1, 0, o, nullptr);
        std::copy(thumbnail.begin(), thumbnail.end(),
                  out.begin() + static_cast<long>(at1 + ifdSize(d1)));
    }
    return out;
}

// The big-endian length field counts its own two bytes, so a 14-byte payload gives 16 (0x00 0x10).
// The payload must stay within 65,533 bytes to fit in the field.
Bytes Segment(uint8_t marker, const Bytes& data) {
    Bytes s(4 + data.size());
    s[0] = 0xFF;
    s[1] = marker;
    s[2] = static_cast<uint8_t>((data.size() + 2) >> 8);
    s[3] = static_cast<uint8_t>(data.size() + 2);
    std::copy(data.begin(), data.end(), s.begin() + 4);
    return s;
}

Bytes ExifSegment(const Bytes& tiff) {
    // The six-byte "Exif\0\0" identifier precedes the TIFF header in an APP1 segment.
    Bytes d = {'E', 'x', 'i', 'f', 0, 0};
    d.insert(d.end(), tiff.begin(), tiff.end());
    return Segment(0xE1, d);
}

Bytes XmpSegment(const std::string& packet) {
    const char id[] = "http://ns.adobe.com/xap/1.0/";
    // sizeof includes the terminating NUL, so the namespace identifier is followed by a zero byte
    // before the packet.
    Bytes d(id, id + sizeof id);
    d.insert(d.end(), packet.begin(), packet.end());
    return Segment(0xE1, d);
}

Bytes JfifSegment() { return Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}); }

Bytes IccSegment() {
    // Fourteen header bytes (the 11 letters, a NUL and two single-byte fields), followed by 16
    // filler bytes of 0xAB.
    const char head[] = "ICC_PROFILE\0\1\1";
    Bytes d(14 + 16, 0xAB);
    std::copy(head, head + 14, d.begin());
    return Segment(0xE2, d);
}

Bytes TinyImage() { return Bytes(kTinyJpeg, kTinyJpeg + kTinyJpeg_len); }

Bytes Jpeg(const std::vector<Bytes>& segments) {
    Bytes out = {0xFF, 0xD8};
    for (const auto& s : segments) out.insert(out.end(), s.begin(), s.end());
    // Skips the tiny image's own two-byte SOI, since one was already written at the start.
    out.insert(out.end(), kTinyJpeg + 2, kTinyJpeg + kTinyJpeg_len);
    return out;
}

std::string XmpPacket(const std::vector<std::pair<std::string, std::string>>& props,
                      size_t padding) {
    std::string s =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"\n"
        "    xmlns:exif=\"http://ns.adobe.com/exif/1.0/\"\n"
        "    xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
        "    xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
    // Names and values are inserted verbatim, with no XML escaping.
    for (const auto& [name, value] : props) s += "   <" + name + ">" + value + "</" + name + ">\n";
    s += "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n";
    // Padding spaces go just before the closing processing instruction, giving the packet room to
    // grow in place.
    s += std::string(padding, ' ');
    s += "<?xpacket end=\"w\"?>";
    return s;
}

std::string CompactXmpPacket(const std::string& attributes) {
    // Has no padding, and `attributes` is pasted verbatim just before the closing "/>" of
    // rdf:Description.
    return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta "
           "xmlns:x=\"adobe:ns:meta/\">"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "rdf:about=\"\" "
           "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" " +
           attributes + "/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

size_t Find(const Bytes& hay, const std::string& needle, size_t from) {
    // `from` is clamped to the buffer size, so a start past the end returns npos instead of
    // reading out of range. Bytes are compared to the needle's chars as unsigned values.
    auto it = std::search(hay.begin() + static_cast<long>(std::min(from, hay.size())), hay.end(),
                          needle.begin(), needle.end(),
                          [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
    return it == hay.end() ? std::string::npos : static_cast<size_t>(it - hay.begin());
}

std::string Text(const Bytes& b, size_t at, size_t n) {
    // No bounds check is made: at + n must not exceed b.size().
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

Bytes LargeThumbnail() {
    // Read from the source tree at run time. The test throws if the file cannot be opened.
    const std::string path = std::string(KORV_SOURCE_DIR) +
                             "/tests/fixtures/photo/large_thumbnail.jpg";
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("missing fixture " + path);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace korv::test
