// Where a PNG file keeps its date metadata: the eXIf chunk (a TIFF block)
// and the XMP packet of an uncompressed iTXt chunk, found by walking the
// chunks by position without reading their data.
#pragma once

#include "engine/photo/photo_layout.h"

namespace korv {

// Refuses (refused set, nothing listed) a file whose chunk structure is
// damaged, whose metadata chunk fails its CRC (Malformed), or that carries a
// content signature, caBX (Signed). A deflated XMP packet (zTXt, compressed
// iTXt) is left as it is and flagged untouched::kCompressedXmp. Every byte
// outside the listed blocks is a protected region.
PhotoLayout LocatePngLayout(ByteSource& src);

}  // namespace korv
