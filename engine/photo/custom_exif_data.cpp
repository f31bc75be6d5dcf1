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
    const char* xmpNs;
    const char* xmpName;
};

const DateTagInfo& info(DateTag which) {
    static const DateTagInfo kInfo[] = {
        {kDetails, tag::kDateTimeOriginal, tag::kSubSecTimeOriginal, xmpns::kExifUtf8,
         "DateTimeOriginal"},
        {kDetails, tag::kDateTimeDigitized, tag::kSubSecTimeDigitized, xmpns::kExifUtf8,
         "DateTimeDigitized"},
        {kGeneral, tag::kDateTime, tag::kSubSecTime, xmpns::kTiffUtf8, "DateTime"},
    };
    return kInfo[static_cast<int>(which)];
}

constexpr char kXpacket[] = "<?xpacket ";
constexpr size_t kXpacketSize = sizeof(kXpacket) - 1;

}  // namespace

bool IsExifSegment(const uint8_t* data, size_t size, size_t& tiffStart) {
    if (size <= 7) return false;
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
    tiffBlock.clear();
    modified = false;
}

bool TCustomExifData::loadFromJpeg(ByteSource& src, bool exifOnly) {
    clear();
    if (src.size() < 2) return false;
    uint8_t soi[2];
    src.readAt(0, soi, 2);
    if (soi[0] != 0xFF || soi[1] != jpeg::kSOI) return false;
    // Enough of a segment's data to tell Exif from XMP.
    constexpr size_t kPeek = kXmpSegmentIdSize + 10;
    ScanJpegSegments(src, 0, [&](const JpegSegment& seg) {
        if (seg.marker != jpeg::kAPP1) return true;
        uint8_t peek[kPeek] = {};
        src.readAt(seg.dataOffset, peek, seg.dataSize < kPeek ? seg.dataSize : kPeek);
        size_t start = 0;
        if (!hasExif && IsExifSegment(peek, seg.dataSize, start)) {
            tiffBlock.resize(seg.dataSize - start);
            src.readAt(seg.dataOffset + start, tiffBlock.data(), tiffBlock.size());
            TiffContent c = ReadTiffBlock(tiffBlock.data(), tiffBlock.size());
            order = c.order;
            sections = std::move(c.sections);
            thumbnail = std::move(c.thumbnail);
            offsetBase = seg.dataOffset + start;
            hasExif = true;
            segments.hasExif = true;
            segments.exifOffset = seg.offset;
            segments.exifDataOffset = seg.dataOffset;
            segments.exifEnd = seg.end();
            if (exifOnly) return false;
        } else if (!hasXmpSegment && IsXmpSegment(peek, seg.dataSize, start)) {
            std::string text(seg.dataSize - start, '\0');
            src.readAt(seg.dataOffset + start, text.data(), text.size());
            xmp.setSource(std::move(text));
            hasXmpSegment = true;
            segments.hasXmp = true;
            segments.xmpOffset = seg.offset;
            segments.xmpDataOffset = seg.dataOffset;
            segments.xmpEnd = seg.end();
        }
        return !(hasExif && hasXmpSegment);
    });
    if (!hasXmpSegment && !exifOnly) {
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

bool TCustomExifData::isEmpty() const {
    if (!thumbnail.empty()) return false;
    for (const auto& s : sections)
        if (!s.empty()) return false;
    return true;
}

void TCustomExifData::checkEdit(const TExifTag*, uint32_t) const {}

void TCustomExifData::setTag(Section s, uint16_t id, uint16_t type, uint32_t count,
                             std::vector<uint8_t> data) {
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

void TCustomExifData::storeXmpInIfd0() {
    if (!xmpFromIfd0 || !xmp.changed()) return;
    const TExifTag* x = sections[kGeneral].find(tag::kXmp);
    if (!x) return;
    const std::string text = xmp.text();
    std::vector<uint8_t> data(text.begin(), text.end());
    if (data.size() < x->sourceSize) data.resize(x->sourceSize, ' ');
    if (data != x->data) {
        const auto count = static_cast<uint32_t>(data.size());  // read before the move below
        setTag(kGeneral, tag::kXmp, x->type, count, std::move(data));
    }
}

void TCustomExifData::setDate(DateTag which, TDateTime value, TDateTime current) {
    const DateTagInfo& i = info(which);
    std::string text;
    if (!FormatExifDateText(value, text)) ThrowPhotoError(PhotoErrorKind::DateOutOfRange);
    const TExifTag* date = sections[i.section].find(i.id);
    if (!date) ThrowPhotoError(PhotoErrorKind::IllegalEditOfExifData);  // only valid tags are set
    std::vector<uint8_t> data = date->data;
    if (data.size() < 20) data.resize(20, 0);  // 19 characters without a terminator
    std::copy(text.begin(), text.end(), data.begin());
    if (data != date->data || date->type != tiff::kAscii) {
        const auto count = static_cast<uint32_t>(data.size());  // read before the move below
        setTag(i.section, i.id, tiff::kAscii, count, std::move(data));
    }

    SystemTime now{}, was{};
    DecodeDateTime(value, now);
    DecodeDateTime(current, was);
    if (const TExifTag* sub = sections[kDetails].find(i.subSec);
        sub && sub->wellFormed && now.milliseconds != was.milliseconds) {
        // Three digits and a terminator: a shorter tag becomes 4 bytes
        // (still inside its entry), a longer one is padded with NULs.
        size_t n = sub->data.size();
        if (n < 4) n = 4;
        const std::string ms = FormatSubSecText(value);
        std::vector<uint8_t> subData(n, 0);
        std::copy(ms.begin(), ms.begin() + 3, subData.begin());
        setTag(kDetails, i.subSec, tiff::kAscii, static_cast<uint32_t>(n), std::move(subData));
    }

    if (xmp.hasSource()) {
        bool changed = xmp.setDateIfExists(i.xmpNs, i.xmpName, value);
        // The tiff schema's lower-case twin (written by some tools).
        if (which == DateTag::DateTime)
            changed = xmp.setDateIfExists(i.xmpNs, "datetime", value) || changed;
        if (changed) modified = true;
    }
}

}  // namespace korv
