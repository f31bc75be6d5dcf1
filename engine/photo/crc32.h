// CRC-32 (ISO-HDLC, the checksum of PNG chunks and of the undo journal's
// records).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/photo/byte_source.h"

namespace korv {

// The CRC-32 of `data`, continued from the CRC of the bytes before it
// (`crc`, 0 for none): Crc32(b, nb, Crc32(a, na)) is the CRC of a then b.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

// The CRC-32 of source bytes [from, to), read a window at a time.
uint32_t Crc32Of(ByteSource& src, uint64_t from, uint64_t to);

}  // namespace korv
