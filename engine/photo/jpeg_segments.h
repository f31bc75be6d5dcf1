// The JPEG segment scanner: walks the marker segments from the start of image
// up to the entropy-coded data (or the end of image).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/photo/byte_source.h"

namespace korv {

namespace jpeg {
inline constexpr uint8_t kSOI = 0xD8;
inline constexpr uint8_t kEOI = 0xD9;
inline constexpr uint8_t kSOS = 0xDA;
inline constexpr uint8_t kAPP0 = 0xE0;
inline constexpr uint8_t kAPP1 = 0xE1;
inline constexpr uint32_t kMaxSegmentData = 65533;  // a 16-bit length counts itself
inline bool IsStartOfFrame(uint8_t m) {
    return (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7);
}
}  // namespace jpeg

struct JpegSegment {
    uint8_t marker = 0;
    uint64_t offset = 0;      // position of the marker's (first) FF byte
    uint64_t dataOffset = 0;  // first byte after the length field
    uint32_t dataSize = 0;    // length - 2; 0 for markers without a length
    uint64_t end() const { return dataOffset + dataSize; }
};

// Checks FF D8 at `start` ("JPEG header is not valid" otherwise), then calls
// `visit` for every segment until the end-of-image marker, the first byte
// that is not FF, the end of the data, or `visit` returning false. A length
// field that cannot be read, or segment data running past the end, is
// "Stream read error".
void ScanJpegSegments(ByteSource& src, uint64_t start,
                      const std::function<bool(const JpegSegment&)>& visit);

}  // namespace korv
