/*
 * Builds a photo's replacement next to it and swaps it in. createBeside finds an unused temporary
 * name. writeAll copies the source's ranges in 1 MiB chunks, overlaying the byte patches by source
 * position, and writes the other pieces' own bytes as they are. WriteBesideAndReplace closes both
 * handles before the replace and deletes the temporary file on any failure.
 */
#include "engine/photo/file_replace.h"

#include <algorithm>
#include <cstring>

#include "engine/photo/photo_error.h"

namespace korv {

namespace {

constexpr size_t kChunk = 1 << 20;

std::unique_ptr<File> createBeside(FileSystem& fs, const std::wstring& path,
                                   std::wstring& tempPath) {
    ErrorCode e = err::kSuccess;
    // CreateNew refuses an existing name, so up to sixteen suffixed names are tried; any error
    // other than "exists" stops at once, and the last error is raised.
    for (int i = 0; i < 16; ++i) {
        tempPath = path + L".kvtmp" + (i ? std::to_wstring(i) : L"");
        auto f = fs.openFile(tempPath, FileAccess::ReadWrite, share::kNone, Disposition::CreateNew,
                             e);
        if (f) return f;
        if (e != err::kFileExists && e != err::kAlreadyExists) break;
    }
    ThrowFileSystemError(e);
}

void check(ErrorCode e) {
    if (e != err::kSuccess) ThrowFileSystemError(e);
}

void applyPatches(uint8_t* buf, uint64_t at, size_t n, const std::vector<BytePatch>& patches) {
    for (const auto& p : patches) {
        const uint64_t pEnd = p.pos + p.bytes.size();
        // Only the overlap of the patch and the chunk [at, at + n) is copied. Example: chunk at
        // 4096 of 4096 bytes, patch at 8190 of 4 bytes: lo 8190, hi 8192, two bytes to buffer
        // offset 4094.
        const uint64_t lo = std::max(at, p.pos), hi = std::min(at + n, pEnd);
        if (lo < hi)
            std::memcpy(buf + (lo - at), p.bytes.data() + (lo - p.pos),
                        static_cast<size_t>(hi - lo));
    }
}

void writeAll(File& source, File& out, const std::vector<OutputPiece>& pieces,
              const std::vector<BytePatch>& patches) {
    std::vector<uint8_t> buf;
    for (const auto& piece : pieces) {
        if (!piece.fromSource) {
            if (!piece.bytes.empty()) check(out.write(piece.bytes.data(), piece.bytes.size()));
            continue;
        }
        check(source.seek(piece.pos));
        uint64_t left = piece.len, at = piece.pos;
        while (left > 0) {
            const size_t n = left < kChunk ? static_cast<size_t>(left) : kChunk;
            buf.resize(n);
            size_t got = 0;
            check(source.read(buf.data(), n, got));
            // A short read means the source ended before the piece did.
            if (got != n) ThrowPhotoError(PhotoErrorKind::StreamRead);
            applyPatches(buf.data(), at, n, patches);
            check(out.write(buf.data(), n));
            left -= n;
            at += n;
        }
    }
    check(out.flush());
}

}  // namespace

void WriteBesideAndReplace(FileSystem& fs, const std::wstring& path, std::unique_ptr<File>& source,
                           const std::vector<OutputPiece>& pieces,
                           const std::vector<BytePatch>& patches) {
    std::wstring tempPath;
    std::unique_ptr<File> out = createBeside(fs, path, tempPath);
    try {
        writeAll(*source, *out, pieces, patches);
        // Both handles are closed first: the temporary file was opened without sharing, and source
        // is the photo being replaced by path.
        out.reset();
        source.reset();
        check(fs.replaceFile(path, tempPath));
    } catch (...) {
        // If the replace itself failed, source is already closed and the caller is left with a
        // null handle.
        out.reset();
        fs.deleteFile(tempPath);
        throw;
    }
}

}  // namespace korv
