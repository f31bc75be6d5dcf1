// The photos of the undo tests, in the two shapes that take the photo
// store's two write paths.
#pragma once

#include <cstdint>
#include <string>

#include "tests/unit/photo/tiny_image.h"

namespace korv::test {

// A JPEG photo with one date tag (DateTime in IFD0). With its terminating
// null the new date is patched in place; without one the new value no
// longer fits and the photo is rebuilt and replaces the old file.
inline std::string UndoPhoto(bool withNull) {
    const std::string date = "2010:01:02 03:04:05";
    const uint32_t count = withNull ? 20 : 19;
    std::string tiff = std::string("II\x2a\0\x08\0\0\0", 8);
    tiff += std::string("\x01\0\x32\x01\x02\0", 6);
    tiff += std::string(1, static_cast<char>(count)) + std::string("\0\0\0", 3);
    tiff += std::string("\x1a\0\0\0", 4) + std::string(4, '\0');
    tiff += date;
    if (withNull) tiff += '\0';
    const std::string app1 = std::string("Exif\0\0", 6) + tiff;
    const size_t length = app1.size() + 2;
    std::string out = "\xff\xd8\xff\xe1";
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xff);
    out += app1;
    out.append(reinterpret_cast<const char*>(test::kTinyJpeg) + 2, sizeof test::kTinyJpeg - 2);
    return out;
}

}  // namespace korv::test
