/*
 * Keeps a section's tags in ascending ID order for put and reads a one-element numeric tag as a
 * 32-bit value.
 */
#include "engine/photo/exif_tag.h"

#include <algorithm>

namespace korv {

bool TExifSection::remove(uint16_t id) {
    const auto it = std::find_if(tags.begin(), tags.end(),
                                 [id](const TExifTag& t) { return t.id == id; });
    if (it == tags.end()) return false;
    tags.erase(it);
    return true;
}

// lower_bound needs the ascending order; inserting at the bound keeps it, and an equal ID is
// overwritten, never duplicated. Example: IDs 0x0132, 0x8769; putting 0x0201 lands between them.
TExifTag& TExifSection::put(TExifTag tag) {
    auto it = std::lower_bound(tags.begin(), tags.end(), tag.id,
                               [](const TExifTag& t, uint16_t id) { return t.id < id; });
    if (it != tags.end() && it->id == tag.id) {
        *it = std::move(tag);
        return *it;
    }
    return *tags.insert(it, std::move(tag));
}

// Returns false, leaving out unchanged, for a malformed tag, a count other than 1, short data or
// another type; an SLONG comes back as its raw unsigned bits.
bool TagNumber(const TExifTag& t, ByteOrder order, uint32_t& out) {
    if (!t.wellFormed || t.count != 1) return false;
    switch (t.type) {
        case tiff::kShort:
            if (t.data.size() < 2) return false;
            out = GetU16(t.data.data(), order);
            return true;
        case tiff::kLong:
        case tiff::kSLong:
        case tiff::kIfd:
            if (t.data.size() < 4) return false;
            out = GetU32(t.data.data(), order);
            return true;
        default: return false;
    }
}

}  // namespace korv
