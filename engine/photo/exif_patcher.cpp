/*
 * Edits the metadata of an open JPEG in place. OpenFile loads the model and keeps the file open
 * for reading and writing. checkEdit limits changes to tags read from the file whose out-of-line
 * data does not grow, so each change can go over bytes the tag already owns. save turns modified
 * tags into byte patches and writes them in place, or rewrites the file when a changed XMP packet
 * needs a new segment; CloseFile saves on request and always releases the file.
 */
#include "engine/photo/exif_patcher.h"

#include "engine/photo/jpeg_segments.h"
#include "engine/photo/photo_error.h"

namespace korv {

void TExifDataPatcher::OpenFile(FileSystem& fs, const std::wstring& path) {
    // Any file opened before is released without saving.
    CloseFile(false);
    ErrorCode e = err::kSuccess;
    auto file = fs.openFile(path, FileAccess::ReadWrite, share::kRead, Disposition::OpenExisting,
                            e);
    if (!file) ThrowFileSystemError(e);
    FileSource src(*file);
    if (src.size() < 2 || src.byteAt(0) != 0xFF || src.byteAt(1) != jpeg::kSOI)
        ThrowNotAJpegFile(path);
    loadFromJpeg(src);
    thumbnailOffset_ = 0;
    // The thumbnail offset, relative to the TIFF header, is kept so that data writes can be
    // checked against the thumbnail bytes.
    if (const TExifTag* at = sections[kThumbnail].find(tag::kThumbnailOffset)) {
        uint32_t v = 0;
        if (TagNumber(*at, order, v)) thumbnailOffset_ = v;
    }
    fs_ = &fs;
    path_ = path;
    file_ = std::move(file);
}

void TExifDataPatcher::checkEdit(const TExifTag* existing, uint32_t newSize) const {
    // New tags are refused. Values of up to four bytes always fit in the entry; longer values may
    // shrink but not grow, so with 20 source bytes a size of 20 passes and 21 throws.
    if (!existing || !existing->fromSource) ThrowPhotoError(PhotoErrorKind::IllegalEditOfExifData);
    if (newSize > 4 && newSize > existing->sourceSize)
        ThrowPhotoError(PhotoErrorKind::IllegalEditOfExifData);
}

namespace {

struct Region {
    uint64_t from, to;
    const TExifTag* owner;
};

bool overlaps(uint64_t from, uint64_t to, const Region& r) { return from < r.to && r.from < to; }

}  // namespace

// A data write must land only on the bytes its tag owned. In a malformed
// file data may overlap a directory or another tag's data; writing there
// would damage the photo further, so such a change goes to the rewrite.
void TExifDataPatcher::checkDataRegion(const TExifTag& t, uint64_t size) const {
    std::vector<Region> regions;
    for (const auto& sec : sections) {
        if (!sec.loaded) continue;
        // The directory region runs from the entry count two bytes before the first entry, through
        // the entries as counted in the file, to the 4-byte link: a first entry at 10 with 3
        // entries gives [8, 50).
        const uint64_t dirStart = sec.firstEntryOffset >= 2 ? sec.firstEntryOffset - 2 : 0;
        regions.push_back(
            {dirStart, sec.firstEntryOffset + 12ull * sec.sourceEntryCount + 4, nullptr});
        for (const auto& other : sec.tags)
            if (other.fromSource && other.sourceSize > 4)
                regions.push_back(
                    {other.sourceOffset, uint64_t{other.sourceOffset} + other.sourceSize, &other});
    }
    if (thumbnailOffset_ && !thumbnail.empty())
        regions.push_back({thumbnailOffset_, thumbnailOffset_ + thumbnail.size(), nullptr});
    // These offsets count from the TIFF header; the only overlap allowed is with the tag's own
    // data region.
    const uint64_t from = t.sourceOffset, to = from + size;
    for (const auto& r : regions)
        if (r.owner != &t && overlaps(from, to, r))
            ThrowPhotoError(PhotoErrorKind::IllegalEditOfExifData);
}

std::vector<BytePatch> TExifDataPatcher::PlanPatches(std::vector<uint8_t>& newXmpData,
                                                     bool& xmpChanged) const {
    std::vector<BytePatch> patches;
    for (const auto& sec : sections) {
        if (!sec.modified) continue;
        for (const auto& t : sec.tags) {
            if (!t.modified) continue;
            BytePatch entry;
            // Adding offsetBase turns the entry position into a file position. The whole 12-byte
            // entry is rebuilt, and an out-of-line value keeps its old data offset.
            entry.pos = offsetBase + t.entryOffset;
            entry.bytes.resize(12, 0);
            PutU16(&entry.bytes[0], t.id, order);
            PutU16(&entry.bytes[2], t.type, order);
            PutU32(&entry.bytes[4], t.count, order);
            if (t.data.size() <= 4) {
                std::copy(t.data.begin(), t.data.end(), entry.bytes.begin() + 8);
            } else {
                PutU32(&entry.bytes[8], t.sourceOffset, order);
                checkDataRegion(t, t.data.size());
                patches.push_back(BytePatch{offsetBase + t.sourceOffset, t.data});
            }
            patches.push_back(std::move(entry));
        }
    }
    // An unchanged packet stays as it is in the file: rewriting it would only
    // turn nulls into spaces.
    xmpChanged = xmp.changed() && (hasXmpSegment || xmpFromIfd0);
    newXmpData.clear();
    if (xmpChanged) {
        const std::string text = xmp.text();
        newXmpData.assign(kXmpSegmentId, kXmpSegmentId + kXmpSegmentIdSize);
        // The segment data is the identifier followed by the packet text.
        newXmpData.insert(newXmpData.end(), text.begin(), text.end());
        if (newXmpData.size() > jpeg::kMaxSegmentData)
            ThrowPhotoError(PhotoErrorKind::SegmentTooLarge);
    }
    return patches;
}

void TExifDataPatcher::save() {
    std::vector<uint8_t> xmpData;
    bool xmpChanged = false;
    std::vector<BytePatch> patches = PlanPatches(xmpData, xmpChanged);

    std::vector<uint8_t> segment;
    uint64_t removeFrom = 0, removeTo = 0;
    bool rebuild = false;
    // A packet that fits is padded with spaces to the old data length and written over it, so the
    // segment length stays the same. This position is already a file position, unlike the tag
    // offsets.
    if (xmpChanged && hasXmpSegment && xmpData.size() <= segments.xmpEnd - segments.xmpDataOffset) {
        xmpData.resize(static_cast<size_t>(segments.xmpEnd - segments.xmpDataOffset), ' ');
        patches.push_back(BytePatch{segments.xmpDataOffset, std::move(xmpData)});
    } else if (xmpChanged) {
        segment = {0xFF, jpeg::kAPP1, static_cast<uint8_t>((xmpData.size() + 2) >> 8),
                   static_cast<uint8_t>(xmpData.size() + 2)};
        segment.insert(segment.end(), xmpData.begin(), xmpData.end());
        rebuild = true;
        if (hasXmpSegment) {
            removeFrom = segments.xmpOffset;
            removeTo = segments.xmpEnd;
        } else {
            // The packet came from IFD0: the new segment goes after the first
            // segment that is not APP1.
            FileSource src(*file_);
            bool found = false;
            ScanJpegSegments(src, 0, [&](const JpegSegment& seg) {
                if (seg.marker == jpeg::kAPP1) return true;
                // With removeFrom equal to removeTo, the rebuild only inserts; nothing of the
                // source is dropped.
                removeFrom = removeTo = seg.end();
                found = true;
                return false;
            });
            if (!found) ThrowPhotoError(PhotoErrorKind::IllegalEditOfExifData);
        }
    }

    if (rebuild) {
        uint64_t size = 0;
        if (const ErrorCode e = file_->size(size)) ThrowFileSystemError(e);
        std::vector<OutputPiece> pieces;
        // The source is copied up to the removed range, then the new segment, then the rest, and
        // the tag patches are passed along as well.
        pieces.push_back(OutputPiece::Source(0, removeFrom));
        pieces.push_back(OutputPiece::Bytes(std::move(segment)));
        pieces.push_back(OutputPiece::Source(removeTo, size - removeTo));
        WriteBesideAndReplace(*fs_, path_, file_, pieces, patches);
    } else {
        for (const auto& p : patches) {
            if (const ErrorCode e = file_->seek(p.pos)) ThrowFileSystemError(e);
            if (const ErrorCode e = file_->write(p.bytes.data(), p.bytes.size()))
                ThrowFileSystemError(e);
        }
        if (const ErrorCode e = file_->flush()) ThrowFileSystemError(e);
    }
    // The flags are cleared only after a successful write, so after a failed save they stay set
    // and a later save plans the same patches.
    for (auto& sec : sections) {
        sec.modified = false;
        for (auto& t : sec.tags) t.modified = false;
    }
    modified = false;
}

void TExifDataPatcher::CloseFile(bool save) {
    // Saves only when asked, with a file open and something modified. A failing save still
    // releases the file before the error propagates.
    if (save && file_ && modified) {
        try {
            this->save();
        } catch (...) {
            file_.reset();
            throw;
        }
    }
    file_.reset();
}

}  // namespace korv
