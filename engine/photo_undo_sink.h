// Where the photo writer leaves the original bytes of a photo before it
// changes them, so that undo can put them back. The undo journal implements
// it for the item it has just recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korv {

enum class KeepResult : uint8_t {
    Kept,     // the original is safe in the journal: go on
    OverCap,  // the copies' shared cap is reached: the photo may be changed
              // without undo (the log says so)
    Failed,   // the journal could not keep it: leave the photo as it is
};

class PhotoUndoSink {
public:
    virtual ~PhotoUndoSink() = default;
    // Before an in-place write patches `size` bytes at `offset` of `path`:
    // `original` holds the bytes there now.
    virtual KeepResult KeepOriginalRange(const std::wstring& path, uint64_t offset,
                                         const void* original, size_t size) = 0;
    // Before a rewrite replaces `path`: copies the whole file into the
    // journal folder and flushes the copy.
    virtual KeepResult KeepOriginalFile(const std::wstring& path) = 0;
};

}  // namespace korv
