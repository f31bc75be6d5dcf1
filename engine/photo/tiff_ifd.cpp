/*
 * Reads TIFF headers and directory tables through a ByteSource, recording where each entry's value
 * lies rather than copying it. ReadIfd makes a single read covering the whole entry table and the
 * next-directory offset. ReadEntryNumbers and ReadEntryNumber then fetch the numeric values of a
 * chosen entry on demand. Offsets stored inside a directory are relative to `base`, the start of
 * the TIFF block in the source.
 */
#include "engine/photo/tiff_ifd.h"

#include "engine/photo/exif_tag.h"

namespace korv {

namespace {
// More entries than any real directory holds: such a count is noise.
constexpr uint32_t kMaxEntries = 4096;
}  // namespace

bool ReadTiffHeader(ByteSource& src, uint64_t base, TiffHeader& out) {
    // Written as base > size - 8 so that base + 8 cannot overflow; the magic number is only
    // stored, and the caller judges it.
    if (src.size() < 8 || base > src.size() - 8) return false;
    uint8_t h[8];
    src.readAt(base, h, 8);
    if (h[0] == 'I' && h[1] == 'I')
        out.order = ByteOrder::Little;
    else if (h[0] == 'M' && h[1] == 'M')
        out.order = ByteOrder::Big;
    else
        return false;
    out.magic = GetU16(h + 2, out.order);
    out.ifd0 = GetU32(h + 4, out.order);
    return true;
}

bool ReadIfd(ByteSource& src, uint64_t base, uint32_t offset, ByteOrder order, Ifd& out) {
    out = Ifd{};
    const uint64_t size = src.size();
    const uint64_t pos = base + offset;
    // An offset under 8 would point into the 8-byte header itself.
    if (offset < 8 || pos > size || size - pos < 2) return false;
    uint8_t countBytes[2];
    src.readAt(pos, countBytes, 2);
    const uint32_t count = GetU16(countBytes, order);
    if (count == 0 || count > kMaxEntries) return false;
    // The table is 12 bytes per entry plus the 4-byte next-directory offset, so 10 entries make a
    // 124-byte read after the count.
    const uint64_t tableSize = 12ull * count + 4;
    if (size - pos - 2 < tableSize) return false;
    const std::vector<uint8_t> table = src.bytesAt(pos + 2, static_cast<size_t>(tableSize));
    out.pos = pos;
    out.entryCount = count;
    out.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = table.data() + 12 * i;
        IfdEntry e;
        e.tag = GetU16(p, order);
        e.type = GetU16(p + 2, order);
        e.count = GetU32(p + 4, order);
        e.entryPos = pos + 2 + 12ull * i;
        e.byteCount = uint64_t{e.count} * tiff::ElementSize(e.type);
        // Inline values, including unknown types whose byteCount is 0, keep `inside` at its
        // default true, since they lie in the table just read.
        if (e.inlineValue()) {
            e.valuePos = e.entryPos + 8;
        } else {
            e.valuePos = base + GetU32(p + 8, order);
            e.inside = e.valuePos <= size && size - e.valuePos >= e.byteCount;
        }
        out.entries.push_back(e);
    }
    out.next = GetU32(table.data() + 12ull * count, order);
    return true;
}

bool ReadEntryNumbers(ByteSource& src, const IfdEntry& e, ByteOrder order,
                      std::vector<uint32_t>& out, uint32_t max) {
    out.clear();
    const bool isShort = e.type == tiff::kShort;
    if (!isShort && e.type != tiff::kLong && e.type != tiff::kIfd) return false;
    if (!e.inside || e.count > max) return false;
    // For an inline value, valuePos points at the entry's own value field, so these bytes come
    // from the directory table.
    const std::vector<uint8_t> raw = src.bytesAt(e.valuePos, static_cast<size_t>(e.byteCount));
    out.reserve(e.count);
    for (uint32_t i = 0; i < e.count; ++i)
        out.push_back(isShort ? GetU16(raw.data() + 2 * i, order)
                              : GetU32(raw.data() + 4 * i, order));
    return true;
}

bool ReadEntryNumber(ByteSource& src, const IfdEntry& e, ByteOrder order, uint32_t& out) {
    if (e.count != 1) return false;
    std::vector<uint32_t> v;
    if (!ReadEntryNumbers(src, e, order, v, 1)) return false;
    out = v[0];
    return true;
}

}  // namespace korv
