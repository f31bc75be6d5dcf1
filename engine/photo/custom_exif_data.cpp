/*
 * Loads the first EXIF block and the first XMP packet of a JPEG into a section model, then edits
 * the three date tags together with their sub-second companions and XMP twins. loadFromJpeg fills
 * the sections, thumbnail, byte order and segment positions. getDate and setDate find their tags
 * through a small table indexed by DateTag. Every tag change goes through setTag, which asks the
 * virtual checkEdit first and then marks the tag, its section and the whole object modified, the
 * flags a saver reads to find what changed.
 */
#include "engine/photo/custom_exif_data.h"

#include <cstring>

#include "engine/photo/date_text.h"
#include "engine/photo/jpeg_segments.h"
#include "engine/photo/photo_error.h"
#include "engine/photo/tiff_reader.h"

namespace korv {

namespace {

struct DateTagInfo {
    Section section;
    uint16_t id, subSec;
    const std::wstring* xmpNs;
    const wchar_t* xmpName;
};

// The enum value is the index, so the rows must follow the enum order Original, Digitized,
// DateTime, and a new DateTag needs a row at the matching position.
const DateTagInfo& info(DateTag which) {
    static const DateTagInfo kInfo[] = {
        {kDetails, tag::kDateTimeOriginal, tag::kSubSecTimeOriginal, &xmpns::kExif,
         L"DateTimeOriginal"},
        {kDetails, tag::kDateTimeDigitized, tag::kSubSecTimeDigitized, &xmpns::kExif,
         L"DateTimeDigitized"},
        {kGeneral, tag::kDateTime, tag::kSubSecTime, &xmpns::kTiff, L"DateTime"},
    };
    return kInfo[static_cast<int>(which)];
}

constexpr char kXpacket[] = "<?xpacket ";
constexpr size_t kXpacketSize = sizeof(kXpacket) - 1;

}  // namespace

bool IsExifSegment(const uint8_t* data, size_t size, size_t& tiffStart) {
    if (size <= 7) return false;
    // The "Exif\0\0" form is tried first, so tiffStart is 6 for a standard segment and 0 for a
    // bare TIFF header.
    if (size > 6 && std::memcmp(data, "Exif\0\0", 6) == 0 && IsTiffHeader(data + 6, size - 6)) {
        tiffStart = 6;
        return true;
    }
    if (IsTiffHeader(data, size)) {
        tiffStart = 0;
        return true;
    }
    return false;
}

bool IsXmpSegment(const uint8_t* data, size_t size, size_t& textStart) {
    if (size <= 19) return false;
    if (size >= kXmpSegmentIdSize + kXpacketSize &&
        std::memcmp(data, kXmpSegmentId, kXmpSegmentIdSize) == 0 &&
        std::memcmp(data + kXmpSegmentIdSize, kXpacket, kXpacketSize) == 0) {
        textStart = kXmpSegmentIdSize;
        return true;
    }
    if (std::memcmp(data, kXpacket, kXpacketSize) == 0) {
        textStart = 0;
        return true;
    }
    return false;
}

void TCustomExifData::clear() {
    order = ByteOrder::Little;
    offsetBase = 0;
    hasExif = hasXmpSegment = xmpFromIfd0 = false;
    segments = MetadataSegments{};
    for (auto& s : sections) s = TExifSection{};
    thumbnail.clear();
    xmp.clear();
    modified = false;
}

bool TCustomExifData::loadFromJpeg(ByteSource& src) {
    clear();
    if (src.size() < 2) return false;
    uint8_t soi[2];
    src.readAt(0, soi, 2);
    if (soi[0] != 0xFF || soi[1] != jpeg::kSOI) return false;
    std::vector<uint8_t> data;
    // Only APP1 segments are looked at, each tested as EXIF before XMP. Only the first of each
    // kind is loaded and later duplicates are ignored. Returning false once both are found stops
    // the scan early.
    ScanJpegSegments(src, 0, [&](const JpegSegment& seg) {
        if (seg.marker != jpeg::kAPP1) return true;
        data.resize(seg.dataSize);
        if (seg.dataSize) src.readAt(seg.dataOffset, data.data(), seg.dataSize);
        size_t start = 0;
        if (!hasExif && IsExifSegment(data.data(), data.size(), start)) {
            TiffContent c = ReadTiffBlock(data.data() + start, data.size() - start);
            order = c.order;
            sections = std::move(c.sections);
            thumbnail = std::move(c.thumbnail);
            // All tag offsets count from this file position: an APP1 whose data starts at 20 with
            // the six-byte identifier gives 26.
            offsetBase = seg.dataOffset + start;
            hasExif = true;
            segments.hasExif = true;
            segments.exifOffset = seg.offset;
            segments.exifEnd = seg.end();
        } else if (!hasXmpSegment && IsXmpSegment(data.data(), data.size(), start)) {
            xmp.setSource(data.data() + start, data.size() - start);
            hasXmpSegment = true;
            segments.hasXmp = true;
            segments.xmpOffset = seg.offset;
            segments.xmpDataOffset = seg.dataOffset;
            segments.xmpEnd = seg.end();
        }
        return !(hasExif && hasXmpSegment);
    });
    // With no XMP segment, a well-formed, non-empty XMP tag in IFD0 supplies the packet, and
    // xmpFromIfd0 records where it came from for the patcher's save.
    if (!hasXmpSegment) {
        const TExifTag* x = sections[kGeneral].find(tag::kXmp);
        if (x && x->wellFormed && !x->data.empty()) {
            xmp.setSource(x->data.data(), x->data.size());
            xmpFromIfd0 = true;
        }
    }
    modified = false;
    return true;
}

bool TCustomExifData::getDate(DateTag which, TDateTime& out) const {
    const DateTagInfo& i = info(which);
    return ParseExifDate(sections[i.section].find(i.id), sections[kDetails].find(i.subSec), out);
}

// XMP is not considered, so an object holding only a packet still counts as empty; BuildRewrite
// then writes no EXIF segment but still writes the packet.
bool TCustomExifData::isEmpty() const {
    if (!thumbnail.empty()) return false;
    for (const auto& s : sections)
        if (!s.empty()) return false;
    return true;
}

// The base accepts every edit; TExifDataPatcher overrides it to refuse changes its in-place
// patching cannot make.
void TCustomExifData::checkEdit(const TExifTag*, uint32_t) const {}

void TCustomExifData::setTag(Section s, uint16_t id, uint16_t type, uint32_t count,
                             std::vector<uint8_t> data) {
    // checkEdit sees the existing tag, or null for a new one, before anything changes, so a
    // refusal leaves the model untouched.
    TExifTag* t = sections[s].find(id);
    checkEdit(t, static_cast<uint32_t>(data.size()));
    if (!t) {
        TExifTag fresh;
        fresh.id = id;
        t = &sections[s].put(std::move(fresh));
    }
    t->type = type;
    t->count = count;
    t->data = std::move(data);
    t->wellFormed = true;
    t->modified = true;
    sections[s].modified = true;
    modified = true;
}

void TCustomExifData::updateXmp(const std::wstring& ns, const std::wstring& name,
                                const std::wstring& value) {
    // Without a packet nothing happens. With one, it is parsed on first use, and only a property
    // already present is updated, so no XMP entry is ever added.
    if (!xmp.hasSource()) return;
    xmp.ensureParsed(xml_);
    if (xmp.updateIfExists(ns, name, value)) modified = true;
}

void TCustomExifData::setDate(DateTag which, TDateTime value) {
    const DateTagInfo& i = info(which);
    std::string text;
    if (!FormatExifDateText(value, text)) ThrowPhotoError(PhotoErrorKind::InvalidTiffData);
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    // Count 20 is the 19 date characters plus the appended NUL.
    setTag(i.section, i.id, tiff::kAscii, 20, std::move(data));

    // Only an existing sub-second tag is rewritten. For 123 ms, count 2 becomes "123\0" at count
    // 4, and count 8 becomes "123" followed by five NULs.
    if (const TExifTag* sub = sections[kDetails].find(i.subSec); sub && sub->wellFormed) {
        // Keep the count where it can hold the three digits and a null.
        const uint32_t count = sub->count < 4 ? 4 : sub->count;
        const std::string ms = FormatSubSecText(value);
        std::vector<uint8_t> subData(count, 0);
        std::memcpy(subData.data(), ms.data(), 3);
        setTag(kDetails, i.subSec, tiff::kAscii, count, std::move(subData));
    }

    const std::wstring xmpText = FormatXmpDateText(value);
    updateXmp(*i.xmpNs, i.xmpName, xmpText);
    if (which == DateTag::DateTime) {
        // The tiff schema's lower-case twin (written by some tools).
        updateXmp(xmpns::kTiff, L"datetime", xmpText);
    }
}

}  // namespace korv
