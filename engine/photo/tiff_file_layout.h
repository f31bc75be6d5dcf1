// Where the dates of a TIFF-based file (TIFF, DNG, CR2, NEF, NRW, ARW, PEF,
// ORF, RW2) lie: the file is one TIFF block, its IFD0 may hold an XMP
// packet, and an RW2's JpgFromRaw preview carries an Exif block of its own.
// Image data, maker notes and previews become protected regions.
#pragma once

#include <cstdint>
#include <string>

#include "core/datetime.h"
#include "engine/photo/byte_source.h"
#include "engine/photo/photo_layout.h"

namespace korv {

// Follows the IFD0 chain, SubIFDs and the Exif directory, each directory
// once (a loop ends at an offset already seen). Refuses BigTIFF and a C2PA
// manifest (tag 0xCD41); an unreadable IFD0 is Malformed.
PhotoLayout LocateTiffFileLayout(ByteSource& src);

// The first valid date of a BigTIFF file (Exif DateTimeOriginal, then
// DateTimeDigitized, then IFD0 DateTime), read only so that the run knows
// the file holds one and logs why it is not written.
bool ReadBigTiffDate(ByteSource& src, TDateTime& out);

// A JPEG stream embedded at [pos, pos + length) of the file (a RAW preview):
// its Exif block is listed as `where`, the rest of the stream is protected.
void AddEmbeddedJpeg(ByteSource& src, uint64_t pos, uint64_t length, const std::string& where,
                     PhotoLayout& layout);

}  // namespace korv
