#include "engine/photo/original_keeper.h"

namespace korv {

namespace {
KeepOutcome outcomeOf(KeepResult r) {
    switch (r) {
        case KeepResult::Kept: return KeepOutcome::Kept;
        case KeepResult::OverCap: return KeepOutcome::WithoutUndo;
        case KeepResult::Failed: break;
    }
    return KeepOutcome::LeaveUnchanged;
}
}  // namespace

KeepOutcome KeepOriginalRanges(PhotoUndoSink* sink, const std::wstring& path, ByteSource& src,
                               const std::vector<BytePatch>& patches) {
    if (!sink) return KeepOutcome::Kept;
    for (const BytePatch& p : patches) {
        const std::vector<uint8_t> original = src.bytesAt(p.pos, p.bytes.size());
        const KeepOutcome o = outcomeOf(
            sink->KeepOriginalRange(path, p.pos, original.data(), original.size()));
        // Some ranges without the rest would restore a mixture: once over the
        // cap, the whole write goes without undo.
        if (o != KeepOutcome::Kept) return o;
    }
    return KeepOutcome::Kept;
}

KeepOutcome KeepOriginalFile(PhotoUndoSink* sink, const std::wstring& path) {
    if (!sink) return KeepOutcome::Kept;
    return outcomeOf(sink->KeepOriginalFile(path));
}

}  // namespace korv
