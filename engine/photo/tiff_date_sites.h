// The date tags of one TIFF block (a TIFF file, or the Exif data inside a
// JPEG, RAW, HEIF or PNG container): where each date text and its
// sub-second text lie, and what they hold now. Only the directories that
// hold dates are read, by position, so a block the size of a RAW file costs
// a few small reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "engine/photo/byte_order.h"
#include "engine/photo/byte_source.h"
#include "engine/photo/custom_exif_data.h"

namespace korv {

// The bytes one tag owns: its `count` bytes at `offset` in the block.
struct TiffDateSite {
    uint64_t offset = 0;
    uint32_t length = 0;
    std::vector<uint8_t> bytes;  // what it holds now
};

struct TiffDateField {
    DateTag which = DateTag::Original;
    const char* where = "";  // "Exif DateTimeOriginal", "IFD0 DateTimeOriginal", ...
    TiffDateSite date;
    std::optional<TiffDateSite> subSec;
    bool valid = false;  // holds a date as the store reads it
    TDateTime current = 0;
};

struct TiffBlockDates {
    ByteOrder order = ByteOrder::Little;
    // Exif 0x9003 and 0x9004, IFD0 0x0132 and its TIFF/EP 0x9003, in this
    // order; only those whose text lies inside the block.
    std::vector<TiffDateField> fields;
    // A date's bytes lie in a directory or in another tag's value.
    bool overlap = false;
    bool hasMakerNote = false;
    std::string make;  // IFD0 0x010F, up to its first NUL
};

// Reads IFD0, IFD1 and the Exif, GPS and Interoperability directories of the
// block (logical offset 0 is its TIFF header). EPhotoError(InvalidTiffData)
// when the header, IFD0 or a named Exif directory cannot be read.
// `firstIsExif`: the first directory is itself an Exif directory (a CR3's
// CMT2 box), read as the Exif directory.
TiffBlockDates LocateTiffDateSites(ByteSource& block, bool firstIsExif = false);

// The first valid date of the block in the store's reading order:
// DateTimeOriginal, DateTimeDigitized, DateTime.
const TiffDateField* FirstValidDate(const TiffBlockDates& dates);

}  // namespace korv
