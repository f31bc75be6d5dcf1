// Hands the undo sink the bytes a photo write is about to change, before it
// changes them.
#pragma once

#include <string>
#include <vector>

#include "engine/photo/byte_source.h"
#include "engine/photo/file_replace.h"
#include "engine/photo_undo_sink.h"

namespace korv {

enum class KeepOutcome : uint8_t {
    Kept,           // undo can put the photo back (or there is no journal)
    WithoutUndo,    // over the copies' cap: the write goes on without undo
    LeaveUnchanged  // the journal failed: the photo must not be touched
};

// Before an in-place write: the bytes under every patch, read from `src`.
KeepOutcome KeepOriginalRanges(PhotoUndoSink* sink, const std::wstring& path, ByteSource& src,
                               const std::vector<BytePatch>& patches);
// Before the photo is replaced by a rebuilt file, or grown at its end.
KeepOutcome KeepOriginalFile(PhotoUndoSink* sink, const std::wstring& path);

}  // namespace korv
