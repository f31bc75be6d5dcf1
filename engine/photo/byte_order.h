// Reading and writing 16- and 32-bit numbers in a TIFF byte order, and the
// UTF-8 conversions used at the byte edges of the photo store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korv {

enum class ByteOrder { Little, Big };

inline uint16_t GetU16(const uint8_t* p, ByteOrder o) {
    return o == ByteOrder::Little ? static_cast<uint16_t>(p[0] | (p[1] << 8))
                                  : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t GetU32(const uint8_t* p, ByteOrder o) {
    return o == ByteOrder::Little
               ? static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24)
               : (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                     (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

inline void PutU16(uint8_t* p, uint16_t v, ByteOrder o) {
    if (o == ByteOrder::Little) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    } else {
        p[0] = static_cast<uint8_t>(v >> 8);
        p[1] = static_cast<uint8_t>(v);
    }
}

inline void PutU32(uint8_t* p, uint32_t v, ByteOrder o) {
    if (o == ByteOrder::Little) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    } else {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
    }
}

inline void AppendU16(std::vector<uint8_t>& out, uint16_t v, ByteOrder o) {
    uint8_t b[2];
    PutU16(b, v, o);
    out.insert(out.end(), b, b + 2);
}

inline void AppendU32(std::vector<uint8_t>& out, uint32_t v, ByteOrder o) {
    uint8_t b[4];
    PutU32(b, v, o);
    out.insert(out.end(), b, b + 4);
}

// UTF-16 (Windows) or UTF-32 (elsewhere) to UTF-8; unpaired surrogates
// become U+FFFD.
std::string WideToUtf8(const std::wstring& text);

}  // namespace korv
