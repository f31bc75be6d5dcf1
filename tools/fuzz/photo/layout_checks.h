// What every container walker must hold to on any input, checked by the
// walkers' fuzz targets: blocks and regions lie in the file and do not
// overlap, CRC fix-ups stay in the file, and an XMP block's growth plan
// builds a file whose walk finds exactly the new packet.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/photo/photo_error.h"
#include "engine/photo/photo_layout.h"

namespace korv::fuzz {

inline void Require(bool ok) {
    if (!ok) std::abort();
}

inline std::string BlockText(const std::vector<uint8_t>& file, const MetadataBlock& b) {
    std::string s;
    for (const auto& e : b.extents) s.append(file.begin() + e.pos, file.begin() + e.pos + e.length);
    return s;
}

inline void CheckSpans(const PhotoLayout& l, uint64_t size) {
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    for (const auto& b : l.blocks)
        for (const auto& e : b.extents) {
            Require(e.pos <= size && e.length <= size - e.pos);
            spans.push_back({e.pos, e.pos + e.length});
        }
    for (const auto& r : l.regions) {
        Require(r.from <= r.to && r.to <= size);
        spans.push_back({r.from, r.to});
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) Require(spans[i - 1].second <= spans[i].first);
    for (const auto& c : l.crcs) Require(c.from <= c.to && c.to <= size && c.at <= size - 4);
}

template <typename Locate>
void CheckLayout(const uint8_t* data, size_t size, Locate locate) {
    const std::vector<uint8_t> file(data, data + size);
    MemorySource src(file.data(), file.size());
    const PhotoLayout l = locate(src);
    if (l.refused != PhotoFailure::None) {
        Require(l.blocks.empty());
        return;
    }
    CheckSpans(l, size);
    for (const auto& b : l.blocks) {
        if (!b.grow) continue;
        const std::string packet = BlockText(file, b) + "<grown/>";
        std::vector<uint8_t> out;
        try {
            for (const auto& p : b.grow(src, packet).rebuild) {
                if (p.fromSource) {
                    Require(p.pos <= size && p.len <= size - p.pos);
                    out.insert(out.end(), file.begin() + p.pos, file.begin() + p.pos + p.len);
                } else {
                    out.insert(out.end(), p.bytes.begin(), p.bytes.end());
                }
            }
        } catch (const EPhotoError&) {
            continue;  // a packet too large for its chunk
        }
        MemorySource grown(out.data(), out.size());
        const PhotoLayout after = locate(grown);
        Require(after.refused == PhotoFailure::None);
        CheckSpans(after, out.size());
        bool found = false;
        for (const auto& nb : after.blocks)
            found |= nb.where == b.where && BlockText(out, nb) == packet;
        Require(found);
    }
}

}  // namespace korv::fuzz
