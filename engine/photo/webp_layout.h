// Where a WebP file keeps its date metadata: the EXIF chunk (a TIFF block)
// and the "XMP " chunk, found by walking the RIFF chunks by position without
// reading their data.
#pragma once

#include "engine/photo/photo_layout.h"

namespace korv {

// Refuses (refused set, nothing listed) a file whose RIFF structure is
// damaged (Malformed) or that carries a content signature, C2PA (Signed).
// Every byte outside the listed blocks is a protected region.
PhotoLayout LocateWebPLayout(ByteSource& src);

}  // namespace korv
