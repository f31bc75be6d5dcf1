#include "engine/photo/raf_layout.h"

#include <cstring>

#include "engine/photo/byte_order.h"
#include "engine/photo/tiff_file_layout.h"

namespace korv {

namespace {
// The header: magic, format version, camera, then big-endian offset and
// length pairs of the JPEG preview, the raw header and the raw data.
constexpr uint64_t kDirectory = 84;
constexpr uint64_t kHeaderSize = kDirectory + 24;
}  // namespace

PhotoLayout LocateRafLayout(ByteSource& src) {
    PhotoLayout l;
    l.format = PhotoFormat::Raf;
    if (src.size() < kHeaderSize) {
        l.refused = PhotoFailure::Malformed;
        return l;
    }
    uint8_t d[24];
    src.readAt(kDirectory, d, sizeof d);
    const uint64_t size = src.size();
    auto inFile = [size](uint64_t pos, uint64_t len) { return pos <= size && size - pos >= len; };
    const uint64_t jpegAt = GetU32(d, ByteOrder::Big), jpegLen = GetU32(d + 4, ByteOrder::Big);
    if (jpegLen == 0 || jpegAt < kHeaderSize || !inFile(jpegAt, jpegLen)) {
        l.refused = PhotoFailure::Malformed;
        return l;
    }
    l.regions.push_back(ProtectedRegion{0, kHeaderSize});
    for (int i = 1; i < 3; ++i) {
        const uint64_t at = GetU32(d + 8 * i, ByteOrder::Big),
                       len = GetU32(d + 8 * i + 4, ByteOrder::Big);
        if (len && inFile(at, len)) l.regions.push_back(ProtectedRegion{at, at + len});
    }
    AddEmbeddedJpeg(src, jpegAt, jpegLen, "RAF JPEG", l);
    return l;
}

}  // namespace korv
