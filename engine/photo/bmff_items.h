// The items of a HEIF/AVIF file as its `meta` box describes them: type and
// content type (iinf), where their bytes lie (iloc, with idat), which item is
// the primary image (pitm) and which items describe which (iref cdsc).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/photo/bmff_boxes.h"

namespace korv {

// A number field of the iloc box, for pointing an item elsewhere with a
// patch of the same size.
struct IlocField {
    uint64_t pos = 0;
    unsigned size = 0;  // 0, 4 or 8 bytes; 0: the field is absent and reads as 0
};

struct HeifItem {
    uint32_t id = 0;
    bool described = false;  // has an infe entry
    uint32_t type = 0;       // item type; 'mime' for the old infe versions
    std::string contentType, contentEncoding;
    uint16_t protectionIndex = 0;

    bool located = false;  // has an iloc entry
    uint8_t constructionMethod = 0;
    uint16_t dataReference = 0;  // not 0: the bytes lie in another file
    // The item's bytes in the file, in order (construction methods 0 and 1).
    std::vector<FileExtent> extents;
    // The iloc fields of the item's first extent and its base offset.
    IlocField baseField, offsetField, lengthField;
    uint64_t baseOffset = 0;
    size_t extentCount = 0;

    bool inFile() const { return located && dataReference == 0 && constructionMethod <= 1; }
};

struct HeifMeta {
    uint32_t handler = 0;  // hdlr type: 'pict' for images
    bool hasPrimary = false;
    uint32_t primary = 0;
    std::map<uint32_t, HeifItem> items;
    std::vector<std::pair<uint32_t, uint32_t>> describes;  // cdsc: (from item, to item)
    bool hasIdat = false;
    FileExtent idat;  // the idat box's body
    bool hasIpro = false;
};

// Reads the meta box's children. Errors of structure are ThrowBadBoxes.
HeifMeta ReadHeifMeta(ByteSource& src, const BoxHeader& meta);

}  // namespace korv
