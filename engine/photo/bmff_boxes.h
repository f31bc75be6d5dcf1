// Reading the boxes of an ISO base media file (HEIF, AVIF, CR3) by position:
// box headers with 32- and 64-bit sizes, a box body read field by field, and
// a file's data as the concatenation of some of its byte runs (an item
// stored in pieces).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/photo/byte_source.h"
#include "engine/photo/photo_layout.h"

namespace korv {

constexpr uint32_t FourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

struct BoxHeader {
    uint64_t pos = 0;         // the box's first byte
    uint64_t headerSize = 0;  // size and type, the 64-bit size, the uuid
    uint64_t size = 0;        // the whole box
    uint32_t type = 0;
    uint8_t uuid[16] = {};    // type 'uuid' only
    bool toEnd = false;       // stored size 0: the box runs to the end of its parent
    uint64_t body() const { return pos + headerSize; }
    uint64_t end() const { return pos + size; }
};

// The structure is not what its sizes and counts claim.
[[noreturn]] void ThrowBadBoxes();

// Reads the header of the box at `pos`, which must end by `limit`. False when
// no box fits there: fewer than 8 bytes left, a size smaller than the header,
// or one that runs past `limit`.
bool ReadBoxHeader(ByteSource& src, uint64_t pos, uint64_t limit, BoxHeader& out);

// The boxes that fill [from, to) one after the other; any byte that is not
// part of a box is an error.
std::vector<BoxHeader> ReadChildBoxes(ByteSource& src, uint64_t from, uint64_t to);

// A box body read front to back; every read past its end is ThrowBadBoxes.
class BoxReader {
public:
    BoxReader(ByteSource& src, uint64_t from, uint64_t to) : src_(src), pos_(from), end_(to) {}
    // A big-endian unsigned number of 0 to 8 bytes (0 bytes read as 0).
    uint64_t number(unsigned bytes);
    uint8_t u8() { return static_cast<uint8_t>(number(1)); }
    uint16_t u16() { return static_cast<uint16_t>(number(2)); }
    uint32_t u32() { return static_cast<uint32_t>(number(4)); }
    // A string up to its null byte (which is passed); the box's end also ends it.
    std::string text();
    void skip(uint64_t n);
    uint64_t pos() const { return pos_; }
    uint64_t left() const { return end_ - pos_; }

private:
    ByteSource& src_;
    uint64_t pos_, end_;
};

// Reads `n` bytes at logical offset `at` of the data made of `extents`.
void ReadThroughExtents(ByteSource& src, const std::vector<FileExtent>& extents, uint64_t at,
                        uint8_t* out, size_t n);
// The extents of the data from logical offset `from` on.
std::vector<FileExtent> ExtentsFrom(const std::vector<FileExtent>& extents, uint64_t from);
uint64_t TotalLength(const std::vector<FileExtent>& extents);

}  // namespace korv
