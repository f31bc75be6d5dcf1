// Builds a new file beside a photo from pieces of the old one and new bytes,
// then puts it in the photo's place in one step (ReplaceFileW), so that a
// failure part-way leaves the photo as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sys/file_system.h"

namespace korv {

struct OutputPiece {
    // Either a range of the source file or bytes of its own.
    bool fromSource = false;
    uint64_t pos = 0, len = 0;
    std::vector<uint8_t> bytes;

    static OutputPiece Source(uint64_t pos, uint64_t len) { return {true, pos, len, {}}; }
    static OutputPiece Bytes(std::vector<uint8_t> b) { return {false, 0, 0, std::move(b)}; }
};

// Bytes to put over the source (positions in the source file) while copying.
struct BytePatch {
    uint64_t pos = 0;
    std::vector<uint8_t> bytes;
};

// Writes the pieces to a new file in the photo's folder, closes `source`
// (which must be the open photo) and replaces `path` with the new file. Raises
// EPhotoError; the new file is removed on failure.
void WriteBesideAndReplace(FileSystem& fs, const std::wstring& path, std::unique_ptr<File>& source,
                           const std::vector<OutputPiece>& pieces,
                           const std::vector<BytePatch>& patches = {});

}  // namespace korv
