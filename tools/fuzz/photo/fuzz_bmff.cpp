// The base media box walker on arbitrary bytes: never crashes, hangs or
// throws, and whatever it reports lies inside the file.
#include <cstdlib>
#include <string>

#include "engine/photo/bmff_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korv;
    MemorySource src(data, size);
    const PhotoLayout layout = LocateBmffLayout(src);
    if (layout.refused != PhotoFailure::None && !layout.blocks.empty()) std::abort();
    for (const ProtectedRegion& r : layout.regions)
        if (r.from > r.to || r.to > size) std::abort();
    for (const MetadataBlock& b : layout.blocks) {
        for (const FileExtent& e : b.extents)
            if (e.pos > size || e.length > size - e.pos) std::abort();
        if (!b.grow) continue;
        const XmpGrowthPlan plan = b.grow(src, std::string(300, 'x'));
        if (plan.append.size() < 300 + 8 || plan.thenPatch.empty()) std::abort();
        for (const BytePatch& p : plan.thenPatch)
            if (p.pos > size || p.bytes.size() > size - p.pos) std::abort();
    }
    return 0;
}
