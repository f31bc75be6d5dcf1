// Builders and checks for the PNG and WebP tests: files of chosen chunks
// around a real 1x1 image, a growth plan turned into the new file, the
// writer's same-length patches with their CRC fix-ups, and the outside
// tools that judge the results (native builds only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/photo/photo_layout.h"
#include "photo_fixtures.h"

namespace korv::test {

// PNG: length, type, data and a CRC that holds.
Bytes PngChunk(const std::string& type, const Bytes& data);
// The signature, then IHDR, `before`, a 1x1 grey IDAT, `after`, IEND.
Bytes Png(const std::vector<Bytes>& before, const std::vector<Bytes>& after = {});
// An iTXt chunk's data: keyword, compression flag, method, language,
// translated keyword, text.
Bytes ITxt(const std::string& keyword, const std::string& text, bool compressed = false,
           const std::string& language = "", const std::string& translated = "");
inline const std::string kXmpKeyword = "XML:com.adobe.xmp";

// WebP: fourcc, size, data and the pad byte of an odd size.
Bytes WebPChunk(const std::string& fourcc, const Bytes& data);
// "RIFF", the size of what follows, "WEBP", then the chunks.
Bytes WebP(const std::vector<Bytes>& chunks);
// VP8X with the given flags for a 1x1 canvas, and a 1x1 lossless image
// (VP8L, 17 bytes: an odd-sized chunk).
Bytes Vp8x(uint8_t flags);
Bytes Vp8l();

// The dates every built file holds: IFD0 0x0132, Exif 0x9003 and 0x9004 in
// the TIFF block (followed by `extra` zero bytes), exif:DateTimeOriginal in
// the packet.
inline const std::string kOldExif = "2015:08:13 12:34:56", kNewExif = "2016:01:02 03:04:05";
inline const std::string kOldXmp = "2015-08-13T12:34:56", kNewXmp = "2016-01-02T03:04:05";
Bytes DateTiff(ByteOrder order, size_t extra = 0);
// The packet, padded to exactly `size` bytes when that is more than it needs.
std::string DatePacket(size_t size = 0);
// A checked-in file of tests/fixtures/photo/<folder>/.
Bytes FixtureFile(const std::string& folder, const std::string& name);

Bytes ToBytes(const std::string& s);
std::string BlockText(const Bytes& file, const MetadataBlock& block);
const MetadataBlock* FindBlock(const PhotoLayout& layout, const std::string& where);

// Checks that blocks and regions lie in the file, overlap nowhere and
// together cover every byte of it.
void ExpectTiled(const PhotoLayout& layout, uint64_t fileSize);

// The file a growth plan builds from `src`.
Bytes Rebuilt(const Bytes& src, const XmpGrowthPlan& plan);
// What the writer does with the layout for a same-length change: every
// `from` text inside a block becomes `to`, then the CRCs are recomputed.
// Gives the number of replacements.
int PatchBlocks(Bytes& file, const PhotoLayout& layout, const std::string& from,
                const std::string& to);

// The outside tools. Each gives false (with a reason in `why`) when the
// tool is missing, so that a test can skip.
struct ToolRun {
    bool ran = false;
    int status = -1;
    std::string out;
};
bool HaveTool(const std::string& path, std::string& why);
ToolRun RunOnBytes(const std::string& command, const Bytes& file, const std::string& ext);
// exiftool reads `exifDate` from the Exif DateTimeOriginal and CreateDate
// and `xmpDate` from exif:DateTimeOriginal of `after` (as prefixes of its
// lines), and its validation warns of nothing it did not warn of in `before`.
void ExpectExiftoolReads(const Bytes& before, const Bytes& after, const std::string& ext,
                         const std::string& exifDate, const std::string& xmpDate);

// The packet with its exif:DateTimeOriginal value, from `old` up to the next
// '<' or quote, replaced by `value`.
std::string WithXmpDate(std::string packet, const std::string& old, const std::string& value);

}  // namespace korv::test
