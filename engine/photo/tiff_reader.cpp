/*
 * Decodes a TIFF block held in memory into lists of tags. ReadTiffDirectory copies each entry's
 * value bytes and marks damaged entries instead of failing. ReadTiffBlock follows IFD0, IFD1 and
 * the Exif, GPS and Interoperability directories through their pointer tags. Each directory
 * becomes a section through fillSection, which keeps one tag per ID.
 */
#include "engine/photo/tiff_reader.h"

#include <algorithm>

#include "engine/photo/photo_error.h"

namespace korv {

namespace {

// A placeholder for an entry whose value cannot be taken: it keeps the ID and the entry's position
// with no data, so the section still shows the tag was listed.
TExifTag notWellFormed(uint16_t id, uint32_t entryPos) {
    TExifTag t;
    t.id = id;
    t.type = tiff::kUndefined;
    t.count = 0;
    t.sourceOffset = entryPos + 8;
    t.entryOffset = entryPos;
    t.fromSource = true;
    t.wellFormed = false;
    return t;
}

}  // namespace

bool IsTiffHeader(const uint8_t* data, size_t size) {
    if (size < 4) return false;
    if (data[0] == 'I' && data[1] == 'I') return GetU16(data + 2, ByteOrder::Little) == 42;
    if (data[0] == 'M' && data[1] == 'M') return GetU16(data + 2, ByteOrder::Big) == 42;
    return false;
}

TiffDirectory ReadTiffDirectory(const uint8_t* data, size_t size, uint32_t offset,
                                ByteOrder order) {
    TiffDirectory dir;
    // Written this way so that offset + 2 cannot overflow; an unreadable directory comes back with
    // no tags.
    if (size < 2 || offset > size - 2) {
        dir.unreadable = true;
        return dir;
    }
    uint32_t count = GetU16(data + offset, order);
    const size_t first = static_cast<size_t>(offset) + 2;
    // A claimed count is cut to the entries that fit: with size 100 and offset 10, entries start
    // at 12 and 88 / 12 = 7 fit, so a count of 9 becomes 7.
    const size_t fits = (size - first) / 12;
    if (count > fits) {
        count = static_cast<uint32_t>(fits);
        dir.truncated = true;
    }
    dir.firstEntryOffset = static_cast<uint32_t>(first);
    int badInARow = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entryPos = static_cast<uint32_t>(first + 12 * static_cast<size_t>(i));
        const uint8_t* e = data + entryPos;
        const uint16_t id = GetU16(e, order);
        const uint16_t type = GetU16(e + 2, order);
        const uint32_t n = GetU32(e + 4, order);
        const uint32_t elem = tiff::ElementSize(type);
        const uint64_t bytes = static_cast<uint64_t>(n) * elem;
        // An unknown type (element size 0), or a value too large for the 32-bit sourceSize.
        if (elem == 0 || bytes > 0xFFFFFFFFu) {
            dir.badEntries = true;
            if (++badInARow == 2) break;  // the rest of the directory is noise
            // Only the first of two consecutive bad entries is listed; a good entry in between
            // resets the run.
            dir.tags.push_back(notWellFormed(id, entryPos));
            continue;
        }
        badInARow = 0;
        TExifTag t;
        t.id = id;
        t.type = type;
        t.count = n;
        t.entryOffset = entryPos;
        t.fromSource = true;
        t.sourceSize = static_cast<uint32_t>(bytes);
        // Values of 4 bytes or less sit in the entry's own value field.
        if (bytes <= 4) {
            t.sourceOffset = entryPos + 8;
            t.data.assign(e + 8, e + 8 + bytes);
        } else {
            const uint32_t at = GetU32(e + 8, order);
            // An offset below 8 would fall in the header; the rest checks that [at, at + bytes)
            // lies wholly in the block without computing at + bytes.
            if (at < 8 || at > size || size - at < bytes) {
                dir.badEntries = true;
                dir.tags.push_back(notWellFormed(id, entryPos));
                continue;
            }
            t.sourceOffset = at;
            t.data.assign(data + at, data + at + bytes);
        }
        dir.tags.push_back(std::move(t));
    }
    const size_t nextPos = first + 12 * static_cast<size_t>(count);
    // After a truncated count the bytes at nextPos are not the next-directory field, so nextOffset
    // stays 0.
    if (!dir.truncated && nextPos + 4 <= size) dir.nextOffset = GetU32(data + nextPos, order);
    return dir;
}

namespace {

void fillSection(TExifSection& s, TiffDirectory&& dir) {
    // Counted before duplicates are removed, so it matches the entries the directory listed.
    s.sourceEntryCount = static_cast<uint32_t>(dir.tags.size());
    s.tags = std::move(dir.tags);
    // Keep the first of duplicated IDs: a lookup by ID must be unambiguous.
    std::stable_sort(s.tags.begin(), s.tags.end(),
                     [](const TExifTag& a, const TExifTag& b) { return a.id < b.id; });
    s.tags.erase(std::unique(s.tags.begin(), s.tags.end(),
                             [](const TExifTag& a, const TExifTag& b) { return a.id == b.id; }),
                 s.tags.end());
    s.firstEntryOffset = dir.firstEntryOffset;
    s.loaded = true;
}

bool pointer(const TExifSection& s, uint16_t id, ByteOrder order, uint32_t& offset) {
    const TExifTag* t = s.find(id);
    // Only a single LONG or IFD value counts as an offset; a well-formed tag of that shape read
    // here carries exactly the 4 data bytes read next.
    if (!t || !t->wellFormed || t->count != 1 || (t->type != tiff::kLong && t->type != tiff::kIfd))
        return false;
    offset = GetU32(t->data.data(), order);
    return true;
}

// A sub-directory that ran into errors is used only while it still says
// something: more than two entries.
void readSubDirectory(const uint8_t* data, size_t size, uint32_t offset, ByteOrder order,
                      TExifSection& into) {
    TiffDirectory dir = ReadTiffDirectory(data, size, offset, order);
    // fillSection is not called, so the section is left as it was.
    if (dir.hadErrors() && dir.tags.size() <= 2) return;
    fillSection(into, std::move(dir));
}

}  // namespace

TiffContent ReadTiffBlock(const uint8_t* data, size_t size) {
    // IsTiffHeader needs only 4 bytes; the IFD0 offset read below needs 8.
    if (!IsTiffHeader(data, size) || size < 8) ThrowPhotoError(PhotoErrorKind::InvalidTiffData);
    TiffContent c;
    c.order = data[0] == 'I' ? ByteOrder::Little : ByteOrder::Big;
    const uint32_t ifd0 = GetU32(data + 4, c.order);
    TiffDirectory d0 = ReadTiffDirectory(data, size, ifd0, c.order);
    const uint32_t next = d0.nextOffset;
    fillSection(c.sections[kGeneral], std::move(d0));
    // Zero ends the chain, and a next pointer back to IFD0 would read IFD0 again as the thumbnail
    // directory.
    if (next != 0 && next < size && next != ifd0) {
        fillSection(c.sections[kThumbnail], ReadTiffDirectory(data, size, next, c.order));
        uint32_t at = 0, len = 0;
        const auto& s5 = c.sections[kThumbnail];
        const TExifTag* ot = s5.find(tag::kThumbnailOffset);
        const TExifTag* lt = s5.find(tag::kThumbnailLength);
        // The thumbnail is copied only when both tags give numbers, the length is non-zero and
        // [at, at + len) lies after the header and inside the block.
        if (ot && lt && TagNumber(*ot, c.order, at) && TagNumber(*lt, c.order, len) && len > 0 &&
            at >= 8 && at <= size && size - at >= len)
            c.thumbnail.assign(data + at, data + at + len);
    }
    uint32_t off;
    // `off` is set only when pointer succeeds, and is used only then.
    if (pointer(c.sections[kGeneral], tag::kExifPointer, c.order, off))
        readSubDirectory(data, size, off, c.order, c.sections[kDetails]);
    if (pointer(c.sections[kGeneral], tag::kGpsPointer, c.order, off))
        readSubDirectory(data, size, off, c.order, c.sections[kGps]);
    // This must come after the Exif directory is read: the Interoperability pointer lives in
    // kDetails, not in IFD0.
    if (pointer(c.sections[kDetails], tag::kInteropPointer, c.order, off))
        readSubDirectory(data, size, off, c.order, c.sections[kInterop]);
    return c;
}

}  // namespace korv
