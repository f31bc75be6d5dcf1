/*
 * Presents a block spread over several file extents as one logical run of bytes. The constructor
 * clips the extents to the file and totals their length. fileRanges walks them in order to split a
 * logical range into file ranges. readAt and patchesFor both build on that split, one to read and
 * one to write.
 */
#include "engine/photo/extent_source.h"

#include <algorithm>

#include "engine/photo/photo_error.h"

namespace korv {

ExtentSource::ExtentSource(ByteSource& file, std::vector<FileExtent> extents) : file_(file) {
    const uint64_t fileSize = file.size();
    for (FileExtent e : extents) {
        // Extents starting at or past the end are dropped and ones running past it are cut, so
        // size_ counts only readable bytes.
        if (e.pos >= fileSize) continue;
        e.length = std::min(e.length, fileSize - e.pos);
        if (e.length == 0) continue;
        extents_.push_back(e);
        size_ += e.length;
    }
}

std::vector<FileExtent> ExtentSource::fileRanges(uint64_t pos, uint64_t n) const {
    // Written as pos > size_ - n so pos + n cannot overflow; n == 0 at pos == size_ passes and
    // yields no ranges.
    if (n > size_ || pos > size_ - n) ThrowPhotoError(PhotoErrorKind::StreamRead);
    std::vector<FileExtent> out;
    uint64_t start = 0;  // logical start of the current extent
    for (const FileExtent& e : extents_) {
        if (n == 0) break;
        // Example: extents of 10 and 20 bytes, pos 8, n 5: the first gives skip 8, take 2; pos
        // becomes 10, and the second gives skip 0, take 3.
        if (pos < start + e.length) {
            const uint64_t skip = pos - start;
            const uint64_t take = std::min(n, e.length - skip);
            out.push_back(FileExtent{e.pos + skip, take});
            pos += take;
            n -= take;
        }
        start += e.length;
    }
    return out;
}

void ExtentSource::readAt(uint64_t pos, void* out, size_t n) {
    auto* to = static_cast<uint8_t*>(out);
    for (const FileExtent& r : fileRanges(pos, n)) {
        file_.readAt(r.pos, to, static_cast<size_t>(r.length));
        to += r.length;
    }
}

std::vector<BytePatch> ExtentSource::patchesFor(uint64_t pos,
                                                const std::vector<uint8_t>& bytes) const {
    std::vector<BytePatch> out;
    size_t done = 0;
    // done advances through bytes in step with the ranges, whose lengths add up to bytes.size().
    for (const FileExtent& r : fileRanges(pos, bytes.size())) {
        out.push_back(BytePatch{r.pos,
                                {bytes.begin() + static_cast<long>(done),
                                 bytes.begin() + static_cast<long>(done + r.length)}});
        done += static_cast<size_t>(r.length);
    }
    return out;
}

}  // namespace korv
