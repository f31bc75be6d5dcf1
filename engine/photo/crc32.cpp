/*
 * Computes the standard reflected CRC-32 from a lazily built 256-entry table, over a buffer or
 * over a byte range read from a ByteSource in 64 KiB pieces.
 */
#include "engine/photo/crc32.h"

#include <algorithm>
#include <array>
#include <vector>

namespace korv {

namespace {

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

}  // namespace

uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
    const auto& table = CrcTable();
    const auto* p = static_cast<const uint8_t*>(data);
    // The incoming value is un-inverted and the result re-inverted, so passing a previous result
    // as crc continues the same checksum across pieces.
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t Crc32Of(ByteSource& src, uint64_t from, uint64_t to) {
    constexpr uint64_t kWindow = 64 * 1024;
    // An empty or reversed range allocates nothing and returns 0, the CRC of no bytes.
    std::vector<uint8_t> buf(static_cast<size_t>(std::min(kWindow, to > from ? to - from : 0)));
    uint32_t crc = 0;
    for (uint64_t pos = from; pos < to;) {
        const size_t n = static_cast<size_t>(std::min(kWindow, to - pos));
        src.readAt(pos, buf.data(), n);
        crc = Crc32(buf.data(), n, crc);
        pos += n;
    }
    return crc;
}

}  // namespace korv
