// A metadata block of a container seen as one run of bytes: logical offset 0
// is the block's first byte, and reads and writes are split across the file
// extents that hold it.
#pragma once

#include <vector>

#include "engine/photo/byte_source.h"
#include "engine/photo/file_replace.h"
#include "engine/photo/photo_layout.h"

namespace korv {

class ExtentSource final : public ByteSource {
public:
    // Extents that run past the end of `file` are cut to it.
    ExtentSource(ByteSource& file, std::vector<FileExtent> extents);
    uint64_t size() const override { return size_; }
    void readAt(uint64_t pos, void* out, size_t n) override;

    // The file patches that put `bytes` at logical offset `pos`, one per
    // extent the range crosses. EPhotoError(StreamRead) outside the block.
    std::vector<BytePatch> patchesFor(uint64_t pos, const std::vector<uint8_t>& bytes) const;
    // The file ranges that logical [pos, pos + n) occupies.
    std::vector<FileExtent> fileRanges(uint64_t pos, uint64_t n) const;

private:
    ByteSource& file_;
    std::vector<FileExtent> extents_;
    uint64_t size_ = 0;
};

}  // namespace korv
