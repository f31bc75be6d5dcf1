/*
 * Walks a JPEG's marker segments from its start-of-image marker, giving each one's marker,
 * position and data span to the callback. It steps over each segment's data by its 16-bit
 * big-endian length. Markers without a length field carry no data. The walk ends at start-of-scan,
 * since what follows is image data.
 */
#include "engine/photo/jpeg_segments.h"

#include "engine/photo/photo_error.h"

namespace korv {

void ScanJpegSegments(ByteSource& src, uint64_t start,
                      const std::function<bool(const JpegSegment&)>& visit) {
    const uint64_t size = src.size();
    if (start > size || size - start < 2) ThrowPhotoError(PhotoErrorKind::InvalidJPEGHeader);
    uint8_t soi[2];
    src.readAt(start, soi, 2);
    if (soi[0] != 0xFF || soi[1] != jpeg::kSOI) ThrowPhotoError(PhotoErrorKind::InvalidJPEGHeader);
    uint64_t pos = start + 2;
    while (pos < size && src.byteAt(pos) == 0xFF) {
        JpegSegment seg;
        seg.offset = pos;
        while (pos < size && src.byteAt(pos) == 0xFF) ++pos;  // fill bytes
        if (pos >= size) return;
        seg.marker = src.byteAt(pos++);
        const uint8_t m = seg.marker;
        // These markers have no length field, so the next marker follows directly.
        if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD9)) {
            seg.dataOffset = pos;
            if (!visit(seg) || m == jpeg::kEOI) return;
            continue;
        }
        if (m == jpeg::kSOS) {
            // The metadata ends here; the scan header belongs to the image
            // data, which a scan never reads.
            seg.dataOffset = pos;
            visit(seg);
            return;
        }
        uint8_t len[2];
        src.readAt(pos, len, 2);
        // Example: length bytes 00 10 give 16, so 14 data bytes follow the length field.
        const uint32_t length = (static_cast<uint32_t>(len[0]) << 8) | len[1];
        if (length < 2) ThrowPhotoError(PhotoErrorKind::StreamRead);
        seg.dataOffset = pos + 2;
        seg.dataSize = length - 2;
        // Checked by subtraction so a data end past the source cannot overflow.
        if (seg.dataOffset > size || size - seg.dataOffset < seg.dataSize)
            ThrowPhotoError(PhotoErrorKind::StreamRead);
        if (!visit(seg)) return;
        pos = seg.end();
    }
}

}  // namespace korv
