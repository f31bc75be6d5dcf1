// The TIFF directory reader: the header and the directories of a TIFF block
// held in memory (the data of an Exif segment after its "Exif\0\0").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/photo/exif_tag.h"

namespace korv {

struct TiffDirectory {
    std::vector<TExifTag> tags;  // in file order
    uint32_t firstEntryOffset = 0;
    uint32_t nextOffset = 0;
    bool unreadable = false;
    bool truncated = false;   // the entry count claimed more than fits
    bool badEntries = false;  // some entry is not well-formed, or entries were dropped
    bool hadErrors() const { return unreadable || truncated || badEntries; }
};

// Reads the directory at `offset`; never reads outside [data, data + size).
TiffDirectory ReadTiffDirectory(const uint8_t* data, size_t size, uint32_t offset, ByteOrder order);

struct TiffContent {
    ByteOrder order = ByteOrder::Little;
    std::array<TExifSection, kSectionCount> sections;
    std::vector<uint8_t> thumbnail;
};

// True when the bytes start with "II" or "MM" and 42 in that byte order.
bool IsTiffHeader(const uint8_t* data, size_t size);

// Reads IFD0, IFD1 with its thumbnail, and the Exif, GPS and Interoperability
// sub-directories. "Invalid TIFF data" when the header does not match.
TiffContent ReadTiffBlock(const uint8_t* data, size_t size);

}  // namespace korv
