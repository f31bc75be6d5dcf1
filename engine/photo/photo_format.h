// Which photo format a file's content is: the first bytes decide, never the
// name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/photo/byte_source.h"
#include "engine/photo/photo_layout.h"

namespace korv {

// The 16 bytes that follow the header of an RW2 file.
inline constexpr uint8_t kRw2Signature[16] = {0x88, 0xE7, 0x74, 0xD8, 0xF8, 0x25, 0x1D, 0x4D,
                                              0x94, 0x7A, 0x6E, 0x77, 0x82, 0x2B, 0x5D, 0x6A};

// The format of the bytes at the start of a file (as many as `size` holds;
// 64 are enough for every format).
PhotoFormat SniffPhotoFormat(const uint8_t* head, size_t size);
// Reads the first bytes of the source.
PhotoFormat SniffPhotoFormat(ByteSource& src);

// The format family a photo extension stands for (".nef" a TIFF, ".hif" ISO
// base media, ...), in any letter case; Unknown for other names.
PhotoFormat PhotoFormatOfName(const std::wstring& path);

// The format a photo is written and read as: its content's, when the name
// is of that family. JPEG content keeps the JPEG path under any name, as it
// always had; anything else under a name of another family is not a photo
// (Unknown).
PhotoFormat PhotoFormatOf(ByteSource& src, const std::wstring& path);

// A TIFF header of the TIFF family: "II*\0", "MM\0*", BigTIFF "II+\0" and
// "MM\0+", ORF "IIRO", "IIRS", "MMOR", RW2 "IIU\0" with its signature.
bool IsTiffFamilyHeader(const uint8_t* head, size_t size);

}  // namespace korv
