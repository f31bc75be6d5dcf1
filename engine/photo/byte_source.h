// Random-access reading of a photo's bytes, from memory or from an open file,
// with every read bounds-checked: a read past the end is "Stream read error".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sys/file_system.h"

namespace korv {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Exactly `n` bytes at `pos`, or EPhotoError(StreamRead).
    virtual void readAt(uint64_t pos, void* out, size_t n) = 0;

    uint8_t byteAt(uint64_t pos) {
        uint8_t b;
        readAt(pos, &b, 1);
        return b;
    }
    std::vector<uint8_t> bytesAt(uint64_t pos, size_t n) {
        std::vector<uint8_t> v(n);
        if (n) readAt(pos, v.data(), n);
        return v;
    }
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t size() const override { return size_; }
    void readAt(uint64_t pos, void* out, size_t n) override;

private:
    const uint8_t* data_;
    size_t size_;
};

// Reads the head of the file into memory as far as the reads go, a little
// ahead of them, so that the metadata at the front costs a few system calls
// and nothing after it is read. Reads far beyond the head go through a small
// window of their own.
class FileSource final : public ByteSource {
public:
    explicit FileSource(File& file);  // EPhotoError(FileSystem) when the size is unknown
    uint64_t size() const override { return size_; }
    void readAt(uint64_t pos, void* out, size_t n) override;
    // The bytes read into the head so far (from position 0).
    const std::vector<uint8_t>& head() const { return head_; }

private:
    void readDirect(uint64_t pos, void* out, size_t n);

    File& file_;
    uint64_t size_ = 0;
    uint64_t filePos_ = ~uint64_t{0};  // where the handle stands, when known
    std::vector<uint8_t> head_;
    std::vector<uint8_t> window_;
    uint64_t windowStart_ = 0;
};

}  // namespace korv
