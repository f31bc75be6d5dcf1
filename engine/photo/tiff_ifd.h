// Reading TIFF image file directories by position through a ByteSource: the
// entries and where their values lie, never the values themselves, so that a
// directory of a large RAW file costs one small read.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/photo/byte_order.h"
#include "engine/photo/byte_source.h"

namespace korv {

struct TiffHeader {
    ByteOrder order = ByteOrder::Little;
    uint16_t magic = 0;  // 42; 43 for BigTIFF; the RAW variants have their own
    uint32_t ifd0 = 0;
};

// "II" or "MM", the magic number and the first directory's offset, read at
// `base`. False when the bytes are not a TIFF header of any magic number.
bool ReadTiffHeader(ByteSource& src, uint64_t base, TiffHeader& out);

struct IfdEntry {
    uint16_t tag = 0, type = 0;
    uint32_t count = 0;
    uint64_t entryPos = 0;   // the 12-byte entry, in the source
    uint64_t valuePos = 0;   // the value: inside the entry when it takes 4 bytes or less
    uint64_t byteCount = 0;  // count x element size; 0 for an unknown type
    bool inside = true;      // the value lies within the source
    bool inlineValue() const { return byteCount <= 4; }
};

struct Ifd {
    uint64_t pos = 0;  // of the entry count, in the source
    uint32_t entryCount = 0;
    std::vector<IfdEntry> entries;  // in file order
    uint32_t next = 0;              // the next directory's offset, 0 for none
    uint64_t end() const { return pos + 2 + 12ull * entryCount + 4; }
    const IfdEntry* find(uint16_t tag) const {
        for (const auto& e : entries)
            if (e.tag == tag) return &e;
        return nullptr;
    }
};

// Reads the directory at `base` + `offset`. False when it does not fit in
// the source, has no entries, or claims more than a directory can hold.
bool ReadIfd(ByteSource& src, uint64_t base, uint32_t offset, ByteOrder order, Ifd& out);

// The SHORT or LONG values of an entry (at most `max` of them); false for
// other types, a value outside the source, or more values than `max`.
bool ReadEntryNumbers(ByteSource& src, const IfdEntry& e, ByteOrder order,
                      std::vector<uint32_t>& out, uint32_t max = 1u << 20);
// The one SHORT, LONG or IFD value of an entry.
bool ReadEntryNumber(ByteSource& src, const IfdEntry& e, ByteOrder order, uint32_t& out);

}  // namespace korv
