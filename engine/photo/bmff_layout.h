// Where an ISO base media photo keeps its dates. HEIF and AVIF: the Exif
// items and the XMP items that describe the primary image, as the file
// extents of their bytes; an XMP item that must grow is appended in a new
// top-level 'mdat' and its iloc extent pointed at it. CR3: the CMT1 (IFD0)
// and CMT2 (Exif) TIFF blocks inside the Canon 'uuid' box of 'moov', and the
// XMP 'uuid' box. Every other box and item is a protected region.
#pragma once

#include "engine/photo/byte_source.h"
#include "engine/photo/photo_layout.h"

namespace korv {

// Reads the boxes by position, never the whole file. A file whose boxes or
// items cannot be read safely is refused as Malformed; a content signature as
// Signed; an Exif or XMP item built from other items, stored elsewhere or
// protected as ItemNotWritable. A read that fails counts as Malformed too.
PhotoLayout LocateBmffLayout(ByteSource& src);

}  // namespace korv
