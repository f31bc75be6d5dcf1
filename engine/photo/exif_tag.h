// Tags and sections (image file directories) of the EXIF metadata model.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/photo/byte_order.h"

namespace korv {

namespace tiff {
enum FieldType : uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kSByte = 6,
    kUndefined = 7,
    kSShort = 8,
    kSLong = 9,
    kSRational = 10,
    kFloat = 11,
    kDouble = 12,
    kIfd = 13,
};
// Element size of a field type, 0 for a type outside 1..13.
inline uint32_t ElementSize(uint16_t type) {
    static const uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type >= 1 && type <= 13 ? kSizes[type] : 0;
}
}  // namespace tiff

namespace tag {
inline constexpr uint16_t kCompression = 0x0103;
inline constexpr uint16_t kDateTime = 0x0132;
inline constexpr uint16_t kThumbnailOffset = 0x0201;
inline constexpr uint16_t kThumbnailLength = 0x0202;
inline constexpr uint16_t kXmp = 0x02BC;
inline constexpr uint16_t kExifPointer = 0x8769;
inline constexpr uint16_t kGpsPointer = 0x8825;
inline constexpr uint16_t kDateTimeOriginal = 0x9003;
inline constexpr uint16_t kDateTimeDigitized = 0x9004;
inline constexpr uint16_t kSubSecTime = 0x9290;
inline constexpr uint16_t kSubSecTimeOriginal = 0x9291;
inline constexpr uint16_t kSubSecTimeDigitized = 0x9292;
inline constexpr uint16_t kMakerNote = 0x927C;
inline constexpr uint16_t kPixelXDimension = 0xA002;
inline constexpr uint16_t kPixelYDimension = 0xA003;
inline constexpr uint16_t kInteropPointer = 0xA005;
inline constexpr uint16_t kPadding = 0xEA1C;
inline constexpr uint16_t kOffsetSchema = 0xEA1D;
}  // namespace tag

// Sections of the model, in file order of the rewrite.
enum Section {
    kGeneral = 0,
    kDetails = 1,
    kInterop = 2,
    kGps = 3,
    kThumbnail = 4,
    kSectionCount = 5
};

struct TExifTag {
    uint16_t id = 0;
    uint16_t type = tiff::kUndefined;
    uint32_t count = 0;
    std::vector<uint8_t> data;  // count x element size bytes, in the model's byte order
    uint32_t sourceOffset = 0;  // data position (or value field) relative to the TIFF header
    uint32_t sourceSize = 0;    // data size when loaded
    uint32_t entryOffset = 0;   // position of the 12-byte entry, relative to the TIFF header
    bool fromSource = false;    // loaded from the file (the offsets above are meaningful)
    bool wellFormed = true;
    bool modified = false;
};

struct TExifSection {
    std::vector<TExifTag> tags;     // ascending ID
    uint32_t firstEntryOffset = 0;  // relative to the TIFF header
    uint32_t sourceEntryCount = 0;  // entries read from the file
    bool loaded = false;
    bool modified = false;

    TExifTag* find(uint16_t id) {
        for (auto& t : tags)
            if (t.id == id) return &t;
        return nullptr;
    }
    const TExifTag* find(uint16_t id) const {
        for (const auto& t : tags)
            if (t.id == id) return &t;
        return nullptr;
    }
    bool remove(uint16_t id);
    // Inserts in ID order, or replaces the tag with the same ID.
    TExifTag& put(TExifTag tag);
    bool empty() const { return tags.empty(); }
};

// Numeric value of a one-element SHORT, LONG, SLONG or IFD tag.
bool TagNumber(const TExifTag& t, ByteOrder order, uint32_t& out);

}  // namespace korv
