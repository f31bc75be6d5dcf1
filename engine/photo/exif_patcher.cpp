#include "engine/photo/exif_patcher.h"

#include <algorithm>

#include "engine/photo/jpeg_segments.h"
#include "engine/photo/photo_error.h"

namespace korv {

void TExifDataPatcher::Load(ByteSource& src, const std::wstring& path) {
    if (src.size() < 2 || src.byteAt(0) != 0xFF || src.byteAt(1) != jpeg::kSOI)
        ThrowNotAJpegFile(path);
    loadFromJpeg(src);
    thumbnailOffset_ = 0;
    if (const TExifTag* at = sections[kThumbnail].find(tag::kThumbnailOffset)) {
        uint32_t v = 0;
        if (TagNumber(*at, order, v)) thumbnailOffset_ = v;
    }
}

void TExifDataPatcher::checkEdit(const TExifTag* existing, uint32_t) const {
    // Tags are only changed, never added: the directories keep their size.
    if (!existing || !existing->fromSource) ThrowPhotoError(PhotoErrorKind::IllegalEditOfExifData);
}

// The byte ranges of the TIFF block that directories, out-of-line values and
// the thumbnail occupy.
std::vector<TExifDataPatcher::Region> TExifDataPatcher::occupiedRegions() const {
    std::vector<Region> regions;
    for (const auto& sec : sections) {
        if (!sec.loaded) continue;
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
    return regions;
}

// New data may take the bytes its tag owned, and only those: in a malformed
// file data can overlap a directory or another tag's data.
bool TExifDataPatcher::dataFitsInPlace(const TExifTag& t,
                                       const std::vector<Region>& regions) const {
    if (!t.fromSource || !t.wellFormed || t.sourceSize <= 4 || t.data.size() > t.sourceSize)
        return false;
    const uint64_t from = t.sourceOffset, to = from + t.data.size();
    for (const auto& r : regions)
        if (r.owner != &t && from < r.to && r.from < to) return false;
    return true;
}

// Where appended values may begin: at a word boundary after the block, and
// after a thumbnail that runs past the block's end (its declared bytes then
// reach padding, not a value). `pointsPastEnd` tells of entries and
// directory pointers that lead beyond the block's end.
uint64_t TExifDataPatcher::appendStart(uint64_t blockSize, bool& pointsPastEnd) const {
    uint64_t reach = blockSize;
    const TExifSection& ifd1 = sections[kThumbnail];
    uint32_t at = 0, len = 0;
    const TExifTag* ot = ifd1.find(tag::kThumbnailOffset);
    const TExifTag* lt = ifd1.find(tag::kThumbnailLength);
    if (ot && lt && TagNumber(*ot, order, at) && TagNumber(*lt, order, len) && at < blockSize &&
        uint64_t{at} + len > blockSize && uint64_t{at} + len <= blockSize + jpeg::kMaxSegmentData)
        reach = uint64_t{at} + len;

    pointsPastEnd = false;
    for (const auto& sec : sections)
        for (const auto& t : sec.tags) {
            if (t.wellFormed) continue;
            const uint16_t type = GetU16(&t.sourceEntry[2], order);
            const uint64_t bytes = uint64_t{GetU32(&t.sourceEntry[4], order)} *
                                   tiff::ElementSize(type);
            if (bytes > 4 && GetU32(&t.sourceEntry[8], order) >= blockSize) pointsPastEnd = true;
        }
    static const struct {
        Section section;
        uint16_t id;
    } kPointers[] = {{kGeneral, tag::kExifPointer},
                     {kGeneral, tag::kGpsPointer},
                     {kDetails, tag::kInteropPointer}};
    for (const auto& p : kPointers) {
        uint32_t v = 0;
        if (const TExifTag* t = sections[p.section].find(p.id);
            t && TagNumber(*t, order, v) && v >= blockSize)
            pointsPastEnd = true;
    }
    if (sections[kGeneral].nextOffset >= blockSize || (ifd1.loaded && ifd1.nextOffset >= blockSize))
        pointsPastEnd = true;
    return reach + (reach & 1);
}

PhotoWritePlan TExifDataPatcher::MakePlan() {
    PhotoWritePlan plan;

    // An XMP packet held in IFD0 is edited inside its tag; its padding, or
    // the end of the TIFF block, takes a change of length.
    storeXmpInIfd0();

    const std::vector<Region> regions = occupiedRegions();
    std::vector<uint8_t> appended;  // after the block's last byte
    const uint64_t blockSize = segments.exifEnd - offsetBase;
    bool pointsPastEnd = false;
    const uint64_t appendAt = appendStart(blockSize, pointsPastEnd);
    auto startAppending = [&] {
        if (!appended.empty()) return;
        // Growing the block would give meaning to an offset that points past
        // its end today: such metadata is not changed.
        if (pointsPastEnd) ThrowPhotoError(PhotoErrorKind::InvalidTiffData);
        appended.assign(static_cast<size_t>(appendAt - blockSize), 0);
    };
    for (const auto& sec : sections) {
        if (!sec.modified) continue;
        for (const auto& t : sec.tags) {
            if (!t.modified) continue;
            std::array<uint8_t, 12> entry{};
            PutU16(&entry[0], t.id, order);
            PutU16(&entry[2], t.type, order);
            PutU32(&entry[4], t.count, order);
            if (t.data.size() <= 4) {
                std::copy(t.data.begin(), t.data.end(), entry.begin() + 8);
            } else if (dataFitsInPlace(t, regions)) {
                PutU32(&entry[8], t.sourceOffset, order);
                plan.patches.push_back(BytePatch{offsetBase + t.sourceOffset, t.data});
            } else {
                startAppending();
                if ((blockSize + appended.size()) & 1) appended.push_back(0);
                PutU32(&entry[8], static_cast<uint32_t>(blockSize + appended.size()), order);
                appended.insert(appended.end(), t.data.begin(), t.data.end());
            }
            if (entry != t.sourceEntry)
                plan.patches.push_back(
                    BytePatch{offsetBase + t.entryOffset, {entry.begin(), entry.end()}});
        }
    }
    if (!appended.empty()) {
        const uint64_t dataSize = segments.exifEnd - segments.exifDataOffset + appended.size();
        if (dataSize > jpeg::kMaxSegmentData || blockSize + appended.size() > 0xFFFFFFFFu) {
            plan.exifTooLarge = true;
            return plan;
        }
        const uint64_t lengthAt = segments.exifDataOffset - 2;
        plan.patches.push_back(BytePatch{
            lengthAt,
            {static_cast<uint8_t>((dataSize + 2) >> 8), static_cast<uint8_t>(dataSize + 2)}});
        plan.splices.push_back(Splice{segments.exifEnd, segments.exifEnd, std::move(appended)});
    }

    if (hasXmpSegment && xmp.changed()) {
        const std::string text = xmp.text();
        const uint64_t textStart = segments.xmpEnd - xmp.sourceSize();
        const uint64_t oldSize = xmp.sourceSize();
        if (text.size() <= oldSize) {
            // Only the characters that differ are written.
            const std::string& old = xmp.sourceText();
            std::string now = text;
            now.resize(static_cast<size_t>(oldSize), ' ');
            const size_t first = static_cast<size_t>(
                std::mismatch(now.begin(), now.end(), old.begin()).first - now.begin());
            size_t last = now.size() -
                          static_cast<size_t>(std::mismatch(now.rbegin(),
                                                            now.rend() - static_cast<long>(first),
                                                            old.rbegin())
                                                  .first -
                                              now.rbegin());
            if (first < last)
                plan.patches.push_back(BytePatch{textStart + first,
                                                 {now.begin() + static_cast<long>(first),
                                                  now.begin() + static_cast<long>(last)}});
        } else {
            const uint64_t prefix = textStart - segments.xmpDataOffset;
            const uint64_t dataSize = prefix + text.size();
            if (dataSize > jpeg::kMaxSegmentData) ThrowPhotoError(PhotoErrorKind::SegmentTooLarge);
            Splice s{textStart, segments.xmpEnd, {text.begin(), text.end()}};
            plan.patches.push_back(BytePatch{
                segments.xmpDataOffset - 2,
                {static_cast<uint8_t>((dataSize + 2) >> 8), static_cast<uint8_t>(dataSize + 2)}});
            plan.splices.push_back(std::move(s));
        }
    }
    std::sort(plan.splices.begin(), plan.splices.end(),
              [](const Splice& a, const Splice& b) { return a.from < b.from; });
    return plan;
}

namespace {
constexpr uint64_t kPage = 4096;
}  // namespace

void TExifDataPatcher::JoinPatches(std::vector<BytePatch>& patches,
                                   const std::vector<uint8_t>& head, size_t maxGap) {
    std::sort(patches.begin(), patches.end(),
              [](const BytePatch& a, const BytePatch& b) { return a.pos < b.pos; });
    std::vector<BytePatch> joined;
    for (auto& p : patches) {
        if (!joined.empty()) {
            BytePatch& last = joined.back();
            const uint64_t end = last.pos + last.bytes.size();
            // Close together, or on the same page of the file: one write.
            const bool near = p.pos - end <= maxGap || p.pos / kPage == (end - 1) / kPage;
            if (p.pos >= end && near && p.pos + p.bytes.size() <= head.size()) {
                last.bytes.insert(last.bytes.end(), head.begin() + static_cast<long>(end),
                                  head.begin() + static_cast<long>(p.pos));
                last.bytes.insert(last.bytes.end(), p.bytes.begin(), p.bytes.end());
                continue;
            }
        }
        joined.push_back(std::move(p));
    }
    patches = std::move(joined);
}

void TExifDataPatcher::Apply(FileSystem& fs, const std::wstring& path, std::unique_ptr<File>& file,
                             const PhotoWritePlan& plan) {
    if (plan.inPlace()) {
        for (const auto& p : plan.patches) {
            if (const ErrorCode e = file->seek(p.pos)) ThrowFileSystemError(e);
            if (const ErrorCode e = file->write(p.bytes.data(), p.bytes.size()))
                ThrowFileSystemError(e);
        }
        return;
    }
    uint64_t size = 0;
    if (const ErrorCode e = file->size(size)) ThrowFileSystemError(e);
    std::vector<OutputPiece> pieces;
    uint64_t at = 0;
    for (const auto& s : plan.splices) {
        if (s.from > at) pieces.push_back(OutputPiece::Source(at, s.from - at));
        pieces.push_back(OutputPiece::Bytes(s.bytes));
        at = std::max(at, s.to);
    }
    if (size > at) pieces.push_back(OutputPiece::Source(at, size - at));
    WriteBesideAndReplace(fs, path, file, pieces, plan.patches);
}

}  // namespace korv
