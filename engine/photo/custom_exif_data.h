// The EXIF metadata model shared by the rewrite (TExifData) and the in-place
// patcher (TExifDataPatcher): sections, XMP packet, and the date tags with
// their sub-second and XMP twins.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/datetime.h"
#include "engine/photo/byte_source.h"
#include "engine/photo/exif_tag.h"
#include "engine/photo/xmp_packet.h"
#include "sys/xml_reader.h"

namespace korv {

enum class DateTag { Original, Digitized, DateTime };
inline constexpr DateTag kDateTagsInReadOrder[] = {DateTag::Original, DateTag::Digitized,
                                                   DateTag::DateTime};

// Where the metadata segments of a JPEG stream lie.
struct MetadataSegments {
    bool hasExif = false;
    uint64_t exifOffset = 0, exifEnd = 0;  // marker through data
    bool hasXmp = false;
    uint64_t xmpOffset = 0, xmpDataOffset = 0, xmpEnd = 0;
};

// True for APP1 data holding "Exif\0\0" + TIFF header, or a TIFF header;
// `tiffStart` is where the TIFF header begins.
bool IsExifSegment(const uint8_t* data, size_t size, size_t& tiffStart);
// True for APP1 data holding the XMP identifier + "<?xpacket ", or
// "<?xpacket " directly; `textStart` is where the packet text begins.
bool IsXmpSegment(const uint8_t* data, size_t size, size_t& textStart);

class TCustomExifData {
public:
    explicit TCustomExifData(XmlReader* xml = nullptr) : xml_(xml) {}
    virtual ~TCustomExifData() = default;

    void clear();

    // False when the date tag is missing or does not hold a valid date.
    bool getDate(DateTag which, TDateTime& out) const;
    // Sets the date text (count 20), its sub-second tag when present, and its
    // XMP twin when present. Raises the store's errors.
    void setDate(DateTag which, TDateTime value);

    // True when no section holds a tag and there is no thumbnail.
    bool isEmpty() const;

    TExifTag* findTag(Section s, uint16_t id) { return sections[s].find(id); }
    const TExifTag* findTag(Section s, uint16_t id) const { return sections[s].find(id); }

    ByteOrder order = ByteOrder::Little;
    uint64_t offsetBase = 0;  // file position of the TIFF header
    bool hasExif = false;
    bool hasXmpSegment = false;
    bool xmpFromIfd0 = false;
    MetadataSegments segments;
    std::array<TExifSection, kSectionCount> sections;
    std::vector<uint8_t> thumbnail;
    TXMPPacket xmp;
    bool modified = false;

protected:
    // Loads the first Exif and the first XMP segment of a JPEG stream
    // starting at position 0; false (nothing loaded) when it does not start
    // with FF D8.
    bool loadFromJpeg(ByteSource& src);
    // Replaces a tag's type, count and data, after asking checkEdit.
    void setTag(Section s, uint16_t id, uint16_t type, uint32_t count, std::vector<uint8_t> data);
    // Raises EIllegalEditOfExifData where the owner cannot take the change.
    virtual void checkEdit(const TExifTag* existing, uint32_t newSize) const;
    void updateXmp(const std::wstring& ns, const std::wstring& name, const std::wstring& value);

    XmlReader* xml_;
};

}  // namespace korv
