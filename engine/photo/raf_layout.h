// Where the dates of a RAF file lie: in the Exif block of the JPEG preview
// that its header points at. The header, the preview's image data and the
// raw sections are protected.
#pragma once

#include "engine/photo/byte_source.h"
#include "engine/photo/photo_layout.h"

namespace korv {

PhotoLayout LocateRafLayout(ByteSource& src);

}  // namespace korv
