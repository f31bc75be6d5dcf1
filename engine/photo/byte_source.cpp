/*
 * Serves bounds-checked reads from a memory buffer or an open file. FileSource keeps a head buffer
 * from position 0 that grows to cover reads near it, refills a separate window for reads
 * elsewhere, and sends large far reads straight to the file. readDirect tracks the handle's
 * position so that a read continuing the last one skips the seek.
 */
#include "engine/photo/byte_source.h"

#include <algorithm>
#include <cstring>

#include "engine/photo/photo_error.h"

namespace korv {

namespace {
constexpr size_t kFirstRead = 8 * 1024;
constexpr size_t kLookahead = 4 * 1024;
// The head grows over gaps up to this size; a read further on is a jump.
constexpr size_t kHeadGap = 16 * 1024;
constexpr uint64_t kMaxHead = 4 * 1024 * 1024;
constexpr size_t kWindow = 16 * 1024;

// Two comparisons, so pos + n is never computed and cannot wrap: n = 10 at pos = size - 5 fails
// the second test.
void checkRange(uint64_t pos, size_t n, uint64_t size) {
    if (n > size || pos > size - n) ThrowPhotoError(PhotoErrorKind::StreamRead);
}
}  // namespace

void MemorySource::readAt(uint64_t pos, void* out, size_t n) {
    checkRange(pos, n, size_);
    if (n) std::memcpy(out, data_ + pos, n);
}

FileSource::FileSource(File& file) : file_(file) {
    if (const ErrorCode e = file_.size(size_)) ThrowFileSystemError(e);
}

void FileSource::readDirect(uint64_t pos, void* out, size_t n) {
    size_t got = 0;
    if (pos != filePos_ && file_.seek(pos) != err::kSuccess) {
        filePos_ = ~uint64_t{0};
        ThrowPhotoError(PhotoErrorKind::StreamRead);
    }
    // The position becomes unknown before the read, so a failed or short read forces a seek next
    // time.
    filePos_ = ~uint64_t{0};
    if (file_.read(out, n, got) != err::kSuccess || got != n)
        ThrowPhotoError(PhotoErrorKind::StreamRead);
    filePos_ = pos + n;
}

void FileSource::readAt(uint64_t pos, void* out, size_t n) {
    checkRange(pos, n, size_);
    if (n == 0) return;
    const uint64_t end = pos + n;
    if (end <= head_.size()) {
        std::memcpy(out, head_.data() + pos, n);
        return;
    }
    // A read starting at most 16 KiB past the head and ending within 4 MiB grows the head to the
    // read's end plus 4 KiB, at least 8 KiB, capped at the file size: with an empty head, 12 bytes
    // at 100 load 8 KiB.
    if (pos <= head_.size() + kHeadGap && end <= kMaxHead) {
        uint64_t want = std::max<uint64_t>(end + kLookahead, kFirstRead);
        if (want > size_) want = size_;
        const size_t had = head_.size();
        head_.resize(static_cast<size_t>(want));
        try {
            readDirect(had, head_.data() + had, head_.size() - had);
        } catch (...) {
            head_.resize(had);
            throw;
        }
        std::memcpy(out, head_.data() + pos, n);
        return;
    }
    if (pos >= windowStart_ && pos - windowStart_ <= window_.size() &&
        n <= window_.size() - (pos - windowStart_)) {
        std::memcpy(out, window_.data() + (pos - windowStart_), n);
        return;
    }
    // Reads of 16 KiB or more bypass the window and leave it as it was.
    if (n >= kWindow) return readDirect(pos, out, n);
    const uint64_t left = size_ - pos;
    // Near the end the window is shorter, and n still fits because the range check proved pos + n
    // <= size.
    window_.resize(left < kWindow ? static_cast<size_t>(left) : kWindow);
    windowStart_ = pos;
    try {
        readDirect(pos, window_.data(), window_.size());
    } catch (...) {
        window_.clear();
        throw;
    }
    std::memcpy(out, window_.data(), n);
}

}  // namespace korv
