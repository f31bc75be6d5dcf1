/*
 * Loads a JPEG's metadata and saves it by rebuilding the whole file. SaveToStream lays out a new
 * TIFF block from a copy of the sections. It drops padding, adds or removes pointer tags, places
 * each directory with its out-of-line data, and keeps a maker note from the file at its old offset
 * where it fits. BuildRewrite scans the source, cuts out APP0 and the first EXIF and XMP segments,
 * aligns the pixel-dimension tags with the frame size, and returns a new head followed by source
 * ranges; SaveToGraphic hands these pieces to WriteBesideAndReplace.
 */
#include "engine/photo/exif_data.h"

#include <algorithm>

#include "engine/photo/file_replace.h"
#include "engine/photo/jpeg_segments.h"
#include "engine/photo/photo_error.h"

namespace korv {

namespace {

// Pointer tags start at 0 and are patched once the layout gives their targets' offsets.
TExifTag longTag(uint16_t id, uint32_t value, ByteOrder o) {
    TExifTag t;
    t.id = id;
    t.type = tiff::kLong;
    t.count = 1;
    t.data.resize(4);
    PutU32(t.data.data(), value, o);
    return t;
}

TExifTag shortTag(uint16_t id, uint16_t value, ByteOrder o) {
    TExifTag t;
    t.id = id;
    t.type = tiff::kShort;
    t.count = 1;
    t.data.resize(2);
    PutU16(t.data.data(), value, o);
    return t;
}

// A padding tag repeats its own id in the first two bytes of its undefined data.
bool isPadding(const TExifTag& t, ByteOrder o) {
    return t.id == tag::kPadding && t.type == tiff::kUndefined && t.count > 1 &&
           t.data.size() >= 2 && GetU16(t.data.data(), o) == tag::kPadding;
}

// The thumbnail cut after its end-of-image marker; as stored when that
// marker cannot be found.
std::vector<uint8_t> cutAfterEndOfImage(const std::vector<uint8_t>& thumb) {
    // If the segment scan fails, the thumbnail comes back unchanged, as it also does when the data
    // runs out before an end-of-image marker.
    MemorySource src(thumb.data(), thumb.size());
    uint64_t scanEnd = 0;
    bool sawEoi = false;
    try {
        ScanJpegSegments(src, 0, [&](const JpegSegment& s) {
            scanEnd = s.end();
            if (s.marker == jpeg::kEOI) sawEoi = true;
            return true;
        });
    } catch (const EPhotoError&) {
        return thumb;
    }
    if (sawEoi) return {thumb.begin(), thumb.begin() + static_cast<long>(scanEnd)};
    // Walk the entropy-coded data (and the segments between progressive scans).
    size_t i = static_cast<size_t>(scanEnd);
    // FF 00 stuffing and FF D0..D7 restart markers skip two bytes, and an FF FF fill byte skips
    // one. FF D9 cuts right after itself. Any other marker skips its two marker bytes plus the
    // value of its length field.
    while (i + 1 < thumb.size()) {
        if (thumb[i] != 0xFF) {
            ++i;
            continue;
        }
        const uint8_t m = thumb[i + 1];
        if (m == jpeg::kEOI) return {thumb.begin(), thumb.begin() + static_cast<long>(i + 2)};
        if (m == 0x00 || m == 0xFF || (m >= 0xD0 && m <= 0xD7)) {
            i += m == 0xFF ? 1 : 2;
        } else if (i + 3 < thumb.size()) {
            i += 2 + ((static_cast<size_t>(thumb[i + 2]) << 8) | thumb[i + 3]);
        } else {
            break;
        }
    }
    return thumb;
}

// Only values over four bytes take space outside their 12-byte entries; `skip` leaves out the
// maker note that keeps its own place.
size_t dataAreaSize(const TExifSection& s, const TExifTag* skip) {
    size_t n = 0;
    for (const auto& t : s.tags)
        if (&t != skip && t.data.size() > 4) n += t.data.size();
    return n;
}

}  // namespace

bool TExifData::LoadFromGraphic(FileSystem& fs, const std::wstring& path) {
    clear();
    ErrorCode e = err::kSuccess;
    auto file = fs.openFile(path, FileAccess::Read, share::kRead, Disposition::OpenExisting, e);
    if (!file) ThrowFileSystemError(e);
    FileSource src(*file);
    return loadFromJpeg(src);
}

bool TExifData::LoadFromBytes(const uint8_t* data, size_t size) {
    MemorySource src(data, size);
    return loadFromJpeg(src);
}

void TExifData::alignPixelDimensions(uint32_t width, uint32_t height) {
    const struct {
        uint16_t id;
        uint32_t value;
        const wchar_t* xmpName;
    } dims[] = {{tag::kPixelXDimension, width, L"PixelXDimension"},
                {tag::kPixelYDimension, height, L"PixelYDimension"}};
    for (const auto& d : dims) {
        const TExifTag* t = sections[kDetails].find(d.id);
        // A single SHORT stays SHORT while the new value fits in 16 bits; otherwise the tag is
        // written as one LONG, so a width of 70000 turns a SHORT tag into a LONG. A tag already
        // holding the value as such a SHORT or as a LONG is left alone, and the XMP twin changes
        // only when the tag is written.
        const bool asShort = t && t->type == tiff::kShort && t->count == 1 && d.value <= 0xFFFF;
        uint32_t current;
        if (t && TagNumber(*t, order, current) && current == d.value &&
            (asShort || t->type == tiff::kLong))
            continue;
        if (asShort) {
            std::vector<uint8_t> v(2);
            PutU16(v.data(), static_cast<uint16_t>(d.value), order);
            setTag(kDetails, d.id, tiff::kShort, 1, std::move(v));
        } else {
            std::vector<uint8_t> v(4);
            PutU32(v.data(), d.value, order);
            setTag(kDetails, d.id, tiff::kLong, 1, std::move(v));
        }
        updateXmp(xmpns::kExif, d.xmpName, std::to_wstring(d.value));
    }
}

std::vector<uint8_t> TExifData::SaveToStream(ThumbnailScaler* scaler) const {
    const ByteOrder o = order;
    // Works on a copy, so saving leaves the loaded sections as they are.
    std::array<TExifSection, kSectionCount> s = sections;

    for (auto& sec : s) {
        // Only the first padding tag of each section is dropped.
        auto it = std::find_if(sec.tags.begin(), sec.tags.end(),
                               [o](const TExifTag& t) { return isPadding(t, o); });
        if (it != sec.tags.end()) sec.tags.erase(it);
    }

    // The maker note keeps its offset: its own internal offsets may count
    // from the TIFF header.
    TExifTag* makerNote = s[kDetails].find(tag::kMakerNote);
    bool keepMakerNote = false;
    uint32_t mnOffset = 0, mnSize = 0;
    TExifTag* offsetSchema = nullptr;
    if (makerNote && makerNote->wellFormed && makerNote->fromSource && makerNote->data.size() > 4) {
        keepMakerNote = true;
        mnOffset = makerNote->sourceOffset;
        mnSize = static_cast<uint32_t>(makerNote->data.size());
        TExifTag* os = s[kDetails].find(tag::kOffsetSchema);
        if (os && os->type == tiff::kSLong && os->count == 1 && os->data.size() == 4) {
            const auto shift = static_cast<int32_t>(GetU32(os->data.data(), o));
            // Example: sourceOffset 5000 with an offset schema of 1000 puts the note at 4000, and
            // the schema is later zeroed to match. A negative shift, or one not below the offset,
            // is ignored.
            if (shift >= 0 && static_cast<uint32_t>(shift) < mnOffset) {
                mnOffset -= static_cast<uint32_t>(shift);
                offsetSchema = os;
            }
        }
    }

    // Leaves first, so that each pointer tag knows whether its target is written.
    const bool writeInterop = !s[kInterop].empty();
    const bool writeGps = !s[kGps].empty();
    // The interop pointer is added to the details section before writeDetails is computed, so a
    // details section holding only that pointer is still written.
    if (writeInterop)
        s[kDetails].put(longTag(tag::kInteropPointer, 0, o));
    else
        s[kDetails].remove(tag::kInteropPointer);
    makerNote = s[kDetails].find(tag::kMakerNote);  // put/remove may move it
    offsetSchema = offsetSchema ? s[kDetails].find(tag::kOffsetSchema) : nullptr;
    const bool writeDetails = !s[kDetails].empty();

    std::vector<uint8_t> thumb;
    if (!thumbnail.empty()) {
        thumb = cutAfterEndOfImage(thumbnail);
        // An oversized thumbnail goes through the scaler. A missing scaler, a failed shrink or a
        // result still over the limit raises ThumbnailTooLarge.
        if (thumb.size() > kMaxThumbnailBytes) {
            std::vector<uint8_t> smaller;
            if (!scaler || !scaler->shrinkJpeg(thumb.data(), thumb.size(), 160, 120, 90, smaller) ||
                smaller.size() > kMaxThumbnailBytes)
                ThrowPhotoError(PhotoErrorKind::ThumbnailTooLarge);
            thumb = std::move(smaller);
        }
    }
    const bool writeThumb = !thumb.empty();
    if (writeThumb) {
        s[kThumbnail].put(shortTag(tag::kCompression, 6, o));
        s[kThumbnail].put(longTag(tag::kThumbnailLength, static_cast<uint32_t>(thumb.size()), o));
        s[kThumbnail].put(longTag(tag::kThumbnailOffset, 0, o));
    }
    if (writeDetails)
        s[kGeneral].put(longTag(tag::kExifPointer, 0, o));
    else
        s[kGeneral].remove(tag::kExifPointer);
    if (writeGps)
        s[kGeneral].put(longTag(tag::kGpsPointer, 0, o));
    else
        s[kGeneral].remove(tag::kGpsPointer);

    const bool written[kSectionCount] = {true, writeDetails, writeInterop, writeGps, writeThumb};
    // The count field, 12 bytes per entry and the next-directory link: ten tags take 126 bytes.
    auto dirSize = [&](int i) { return 2 + 12 * s[i].tags.size() + 4; };

    // A maker note that would overlap the header or IFD0 cannot keep its place.
    if (keepMakerNote && (mnOffset < 8 + dirSize(kGeneral) + dataAreaSize(s[kGeneral], nullptr) ||
                          static_cast<uint64_t>(mnOffset) + mnSize > jpeg::kMaxSegmentData)) {
        keepMakerNote = false;
        offsetSchema = nullptr;
    }
    if (offsetSchema) std::fill(offsetSchema->data.begin(), offsetSchema->data.end(), 0);
    const TExifTag* kept = keepMakerNote ? makerNote : nullptr;

    size_t start[kSectionCount] = {}, size[kSectionCount] = {};
    size_t pos = 8;
    // Sections are laid out back to back after the 8-byte header. A section that would overlap the
    // kept note starts right after the note: a 300-byte section due at 8, with the note at
    // 200..260, moves to 260.
    for (int i = 0; i < kSectionCount; ++i) {
        if (!written[i]) continue;
        size[i] = dirSize(i) + dataAreaSize(s[i], i == kDetails ? kept : nullptr) +
                  (i == kThumbnail ? thumb.size() : 0);
        size_t at = pos;
        if (kept && at < static_cast<size_t>(mnOffset) + mnSize && mnOffset < at + size[i])
            at = static_cast<size_t>(mnOffset) + mnSize;
        start[i] = at;
        pos = at + size[i];
        if (pos > jpeg::kMaxSegmentData) ThrowPhotoError(PhotoErrorKind::SegmentTooLarge);
    }
    // The pointer values can be filled in only now, when the starts are final; their tags were
    // already counted in the directory sizes.
    if (writeDetails)
        PutU32(s[kGeneral].find(tag::kExifPointer)->data.data(),
               static_cast<uint32_t>(start[kDetails]), o);
    if (writeGps)
        PutU32(s[kGeneral].find(tag::kGpsPointer)->data.data(), static_cast<uint32_t>(start[kGps]),
               o);
    if (writeInterop)
        PutU32(s[kDetails].find(tag::kInteropPointer)->data.data(),
               static_cast<uint32_t>(start[kInterop]), o);
    // The thumbnail bytes sit at the end of their section, after its directory and data area.
    if (writeThumb)
        PutU32(s[kThumbnail].find(tag::kThumbnailOffset)->data.data(),
               static_cast<uint32_t>(start[kThumbnail] + size[kThumbnail] - thumb.size()), o);

    size_t total = pos;
    if (kept) total = std::max(total, static_cast<size_t>(mnOffset) + mnSize);
    // The buffer is zero-filled, so the gaps around the kept note and the unused bytes of short
    // inline values read as zero.
    std::vector<uint8_t> out(total, 0);
    out[0] = out[1] = o == ByteOrder::Little ? 'I' : 'M';
    PutU16(&out[2], 42, o);
    PutU32(&out[4], 8, o);
    for (int i = 0; i < kSectionCount; ++i) {
        if (!written[i]) continue;
        size_t at = start[i];
        size_t data = at + dirSize(i);
        PutU16(&out[at], static_cast<uint16_t>(s[i].tags.size()), o);
        at += 2;
        for (const auto& t : s[i].tags) {
            PutU16(&out[at], t.id, o);
            PutU16(&out[at + 2], t.type, o);
            PutU32(&out[at + 4], t.count, o);
            // Values of at most four bytes go left-justified into the entry. Larger ones are
            // appended to the section's data area in tag order, and the entry holds their offset
            // from the TIFF header.
            if (&t == kept) {
                PutU32(&out[at + 8], mnOffset, o);
            } else if (t.data.size() <= 4) {
                std::copy(t.data.begin(), t.data.end(), out.begin() + static_cast<long>(at + 8));
            } else {
                PutU32(&out[at + 8], static_cast<uint32_t>(data), o);
                std::copy(t.data.begin(), t.data.end(), out.begin() + static_cast<long>(data));
                data += t.data.size();
            }
            at += 12;
        }
        // Only IFD0 links on, to the thumbnail directory; every other link is 0.
        PutU32(&out[at], i == kGeneral && writeThumb ? static_cast<uint32_t>(start[kThumbnail]) : 0,
               o);
        if (i == kThumbnail)
            std::copy(thumb.begin(), thumb.end(), out.begin() + static_cast<long>(data));
    }
    if (kept) std::copy(kept->data.begin(), kept->data.end(), out.begin() + mnOffset);
    return out;
}

std::vector<OutputPiece> TExifData::BuildRewrite(ByteSource& src, ThumbnailScaler* scaler) {
    if (src.size() < 2 || src.byteAt(0) != 0xFF || src.byteAt(1) != jpeg::kSOI)
        ThrowPhotoError(PhotoErrorKind::InvalidJPEGHeader);
    struct Range {
        uint64_t from, to;
    };
    std::vector<Range> cut;
    std::vector<uint8_t> head = {0xFF, jpeg::kSOI};
    bool exifSeen = false, xmpSeen = false, frameSeen = false;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> data;
    // APP0 segments move into the new head right after SOI and are cut from their old places. Only
    // the first EXIF and the first XMP APP1 are cut; other APP1 segments stay. In the first
    // start-of-frame, the height is in data bytes 1-2 and the width in bytes 3-4.
    ScanJpegSegments(src, 0, [&](const JpegSegment& seg) {
        if (seg.marker == jpeg::kAPP0) {
            const std::vector<uint8_t> bytes = src.bytesAt(
                seg.offset, static_cast<size_t>(seg.end() - seg.offset));
            head.insert(head.end(), bytes.begin(), bytes.end());
            cut.push_back({seg.offset, seg.end()});
        } else if (seg.marker == jpeg::kAPP1 && !(exifSeen && xmpSeen)) {
            data = src.bytesAt(seg.dataOffset, seg.dataSize);
            size_t start;
            if (!exifSeen && IsExifSegment(data.data(), data.size(), start)) {
                exifSeen = true;
                cut.push_back({seg.offset, seg.end()});
            } else if (!xmpSeen && IsXmpSegment(data.data(), data.size(), start)) {
                xmpSeen = true;
                cut.push_back({seg.offset, seg.end()});
            }
        } else if (!frameSeen && jpeg::IsStartOfFrame(seg.marker) && seg.dataSize > 5) {
            uint8_t f[5];
            src.readAt(seg.dataOffset, f, 5);
            height = (static_cast<uint32_t>(f[1]) << 8) | f[2];
            width = (static_cast<uint32_t>(f[3]) << 8) | f[4];
            frameSeen = true;
        }
        return true;
    });
    // The dimensions are aligned only when a frame was seen and at least one of the two tags
    // exists; setTag then also adds the missing one of the pair.
    if (frameSeen &&
        (findTag(kDetails, tag::kPixelXDimension) || findTag(kDetails, tag::kPixelYDimension)))
        alignPixelDimensions(width, height);

    auto appendSegment = [&head](const std::vector<uint8_t>& prefix, const uint8_t* body,
                                 size_t n) {
        // The length field counts itself, hence len + 2.
        const size_t len = prefix.size() + n;
        if (len > jpeg::kMaxSegmentData) ThrowPhotoError(PhotoErrorKind::SegmentTooLarge);
        head.push_back(0xFF);
        head.push_back(jpeg::kAPP1);
        head.push_back(static_cast<uint8_t>((len + 2) >> 8));
        head.push_back(static_cast<uint8_t>(len + 2));
        head.insert(head.end(), prefix.begin(), prefix.end());
        head.insert(head.end(), body, body + n);
    };
    if (!isEmpty()) {
        const std::vector<uint8_t> block = SaveToStream(scaler);
        appendSegment({'E', 'x', 'i', 'f', 0, 0}, block.data(), block.size());
    }
    if (!xmp.empty()) {
        const std::string text = xmp.text();
        appendSegment(std::vector<uint8_t>(kXmpSegmentId, kXmpSegmentId + kXmpSegmentIdSize),
                      reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    std::vector<OutputPiece> pieces;
    pieces.push_back(OutputPiece::Bytes(std::move(head)));
    std::sort(cut.begin(), cut.end(),
              [](const Range& a, const Range& b) { return a.from < b.from; });
    // Copying starts at 2, past the source SOI already in the head. Taking the maximum keeps
    // overlapping cuts from copying bytes twice.
    uint64_t at = 2;
    for (const auto& r : cut) {
        if (r.from > at) pieces.push_back(OutputPiece::Source(at, r.from - at));
        at = std::max(at, r.to);
    }
    if (src.size() > at) pieces.push_back(OutputPiece::Source(at, src.size() - at));
    return pieces;
}

void TExifData::SaveToGraphic(FileSystem& fs, const std::wstring& path, ThumbnailScaler* scaler) {
    ErrorCode e = err::kSuccess;
    auto file = fs.openFile(path, FileAccess::Read, share::kRead, Disposition::OpenExisting, e);
    if (!file) ThrowFileSystemError(e);
    FileSource src(*file);
    // This check raises UnsupportedGraphicFormat before BuildRewrite's own check could raise
    // InvalidJPEGHeader.
    if (src.size() < 2 || src.byteAt(0) != 0xFF || src.byteAt(1) != jpeg::kSOI)
        ThrowPhotoError(PhotoErrorKind::UnsupportedGraphicFormat);
    const std::vector<OutputPiece> pieces = BuildRewrite(src, scaler);
    WriteBesideAndReplace(fs, path, file, pieces);
    modified = false;
}

}  // namespace korv
