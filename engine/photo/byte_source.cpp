#include "engine/photo/byte_source.h"

#include <cstring>

#include "engine/photo/photo_error.h"

namespace korv {

namespace {
constexpr size_t kWindow = 64 * 1024;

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
    if (file_.seek(pos) != err::kSuccess || file_.read(out, n, got) != err::kSuccess || got != n)
        ThrowPhotoError(PhotoErrorKind::StreamRead);
}

void FileSource::readAt(uint64_t pos, void* out, size_t n) {
    checkRange(pos, n, size_);
    if (n == 0) return;
    if (pos >= windowStart_ && pos - windowStart_ <= window_.size() &&
        n <= window_.size() - (pos - windowStart_)) {
        std::memcpy(out, window_.data() + (pos - windowStart_), n);
        return;
    }
    if (n >= kWindow) return readDirect(pos, out, n);
    const uint64_t left = size_ - pos;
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
