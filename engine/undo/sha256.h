// SHA-256 of a file's bytes: what the journal keeps of a photo as a run
// left it, so that undo can tell an edit made since from the run's own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sys/file_system.h"

namespace korv {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, size_t size);
    // The 32-byte digest; the object is spent afterwards.
    std::array<uint8_t, 32> Finish();

private:
    void Block(const uint8_t* p);
    std::array<uint32_t, 8> h_;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t length_ = 0;
};

// The digest of the whole file at `path`, as 32 raw bytes in `out`.
ErrorCode Sha256OfFile(FileSystem& fs, const std::wstring& path, std::string& out);

}  // namespace korv
