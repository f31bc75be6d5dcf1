// Where the WebP walker finds the date metadata, what it refuses, and what
// its plans make of a file, judged by webpinfo and exiftool.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/photo/byte_order.h"
#include "engine/photo/webp_layout.h"
#include "png_webp_support.h"

namespace korv::test {
namespace {

// VP8X feature bits passed to Vp8x, so the header announces the chunks a case adds.
constexpr uint8_t kExifFlag = 0x08, kXmpFlag = 0x04;

PhotoLayout Locate(const Bytes& file) {
    MemorySource src(file.data(), file.size());
    return LocateWebPLayout(src);
}

// The little-endian size at bytes 4..7, which counts everything in the form after its first 8
// bytes.
uint32_t RiffSize(const Bytes& file) { return GetU32(file.data() + 4, ByteOrder::Little); }

// a is taken by value, so the result is a fresh copy with b appended.
Bytes With(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One block is expected per metadata kind present. The EXIF block's text must equal the bare TIFF
// even when the chunk starts with the 6-byte Exif header, so the locator skips that header. Only
// the XMP block may grow. Bytes after the RIFF form are tolerated, and crcs stays empty for WebP.
TEST(WebPLayout, ListsTheExifAndXmpChunks) {
    const Bytes le = DateTiff(ByteOrder::Little, 1), be = DateTiff(ByteOrder::Big);
    const std::string odd = DatePacket(601), even = DatePacket(600);
    const Bytes exifHeader = ToBytes(std::string("Exif\0\0", 6));
    struct Case {
        const char* name;
        Bytes file;
        Bytes tiff;
        std::string xmp;
    } cases[] = {
        {"odd-sized EXIF and XMP chunks, each with its pad byte",
         WebP({Vp8x(kExifFlag | kXmpFlag), Vp8l(), WebPChunk("EXIF", le),
               WebPChunk("XMP ", ToBytes(odd))}),
         le, odd},
        {"big-endian behind the JPEG segment's Exif header, XMP before the image",
         WebP({Vp8x(kExifFlag | kXmpFlag), WebPChunk("XMP ", ToBytes(even)), Vp8l(),
               WebPChunk("EXIF", With(exifHeader, be))}),
         be, even},
        {"bytes after the RIFF form",
         With(WebP({Vp8x(kExifFlag), Vp8l(), WebPChunk("EXIF", be)}), {1, 2, 3}), be, ""},
        {"a simple file", WebP({Vp8l()}), {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PhotoLayout l = Locate(c.file);
        EXPECT_EQ(l.format, PhotoFormat::WebP);
        ASSERT_EQ(l.refused, PhotoFailure::None);
        EXPECT_TRUE(l.crcs.empty());
        EXPECT_EQ(l.blocks.size(), (c.tiff.empty() ? 0u : 1u) + (c.xmp.empty() ? 0u : 1u));
        if (!c.tiff.empty()) {
            const MetadataBlock* b = FindBlock(l, "EXIF");
            ASSERT_TRUE(b);
            EXPECT_EQ(b->kind, MetadataBlock::Kind::Tiff);
            EXPECT_EQ(BlockText(c.file, *b), std::string(c.tiff.begin(), c.tiff.end()));
        }
        if (!c.xmp.empty()) {
            const MetadataBlock* b = FindBlock(l, "XMP");
            ASSERT_TRUE(b && b->grow);
            EXPECT_EQ(b->kind, MetadataBlock::Kind::Xmp);
            EXPECT_EQ(BlockText(c.file, *b), c.xmp);
        }
        ExpectTiled(l, c.file.size());
    }
}

// Every refusal must also leave the block list empty. riffSize(2) claims 2 bytes more than exist,
// and riffSize(-2) ends the form inside the last chunk. WAVE in the form type gives NotAPhoto
// rather than Malformed.
TEST(WebPLayout, RefusesSignedAndDamagedFiles) {
    const Bytes good = WebP(
        {Vp8x(kExifFlag), Vp8l(), WebPChunk("EXIF", DateTiff(ByteOrder::Little))});
    auto riffSize = [&](int delta) {
        Bytes b = good;
        PutU32(b.data() + 4, RiffSize(b) + static_cast<uint32_t>(delta), ByteOrder::Little);
        return b;
    };
    // The EXIF payload is the last thing in good, so its size field sits 4 bytes before it. 0x1000
    // makes the chunk claim to run past the form.
    Bytes chunkPastForm = good;
    PutU32(chunkPastForm.data() + chunkPastForm.size() - DateTiff(ByteOrder::Little).size() - 4,
           0x1000, ByteOrder::Little);
    Bytes wave = good;
    std::copy_n("WAVE", 4, wave.begin() + 8);
    struct Case {
        const char* name;
        Bytes file;
        PhotoFailure refused;
    } cases[] = {
        {"C2PA",
         WebP({Vp8x(kExifFlag), Vp8l(), WebPChunk("EXIF", DateTiff(ByteOrder::Little)),
               WebPChunk("C2PA", {1})}),
         PhotoFailure::Signed},
        {"RIFF size past the end", riffSize(2), PhotoFailure::Malformed},
        {"RIFF size cuts a chunk", riffSize(-2), PhotoFailure::Malformed},
        {"chunk past the form", chunkPastForm, PhotoFailure::Malformed},
        {"short VP8X", WebP({WebPChunk("VP8X", {0, 0, 0, 0}), Vp8l()}), PhotoFailure::Malformed},
        {"not a WebP", wave, PhotoFailure::NotAPhoto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PhotoLayout l = Locate(c.file);
        EXPECT_EQ(l.refused, c.refused);
        EXPECT_TRUE(l.blocks.empty());
    }
}

// Chunk payloads are padded to even length. Worked example: 601 to 2000 grows the file by 2000 -
// 602 = 1398 bytes, 600 to 1201 by 1202 - 600 = 602, and 601 to 603 by 604 - 602 = 2. The RIFF
// size must then equal the output minus its 8-byte header and the 2 trailing bytes.
TEST(WebPLayout, GrowthRebuildsTheXmpChunkAndTheRiffSize) {
    const Bytes trailing = {9, 9};
    // Odd to even, even to odd, odd to odd: the pad byte comes and goes.
    struct Case {
        size_t from, to;
    } cases[] = {{601, 2000}, {600, 1201}, {601, 603}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        const Bytes file = With(WebP({Vp8x(kExifFlag | kXmpFlag), Vp8l(),
                                      WebPChunk("XMP ", ToBytes(DatePacket(c.from))),
                                      WebPChunk("EXIF", DateTiff(ByteOrder::Big))}),
                                trailing);
        const PhotoLayout l = Locate(file);
        const MetadataBlock* xmp = FindBlock(l, "XMP");
        ASSERT_TRUE(xmp);
        const std::string grown = DatePacket(c.to);
        MemorySource src(file.data(), file.size());
        const Bytes out = Rebuilt(file, xmp->grow(src, grown));

        const int64_t delta = static_cast<int64_t>((c.to + 1) / 2 * 2) -
                              static_cast<int64_t>((c.from + 1) / 2 * 2);
        ASSERT_EQ(static_cast<int64_t>(out.size()), static_cast<int64_t>(file.size()) + delta);
        EXPECT_EQ(RiffSize(out), out.size() - 8 - trailing.size());
        const PhotoLayout after = Locate(out);
        ASSERT_EQ(after.refused, PhotoFailure::None);
        ASSERT_TRUE(FindBlock(after, "XMP") && FindBlock(after, "EXIF"));
        EXPECT_EQ(BlockText(out, *FindBlock(after, "XMP")), grown);
        EXPECT_EQ(BlockText(out, *FindBlock(after, "EXIF")),
                  BlockText(file, *FindBlock(l, "EXIF")));
        // Everything but the RIFF size and the XMP chunk is the old file's.
        const uint64_t chunk = xmp->extents[0].pos - 8;
        EXPECT_TRUE(
            std::equal(file.begin() + 8, file.begin() + static_cast<long>(chunk), out.begin() + 8));
        // The suffix is everything after the old chunk: its header at chunk, 8 header bytes, then
        // the padded payload. It must reappear unchanged at the end of the output.
        EXPECT_TRUE(std::equal(
            file.end() - static_cast<long>(file.size() - chunk - 8 - (c.from + 1) / 2 * 2),
            file.end(),
            out.end() - static_cast<long>(file.size() - chunk - 8 - (c.from + 1) / 2 * 2)));
    }
}

// The writer's two ways, played here on the layout; webpinfo and exiftool
// judge.
class WebPOracle : public ::testing::Test {
protected:
    // Both tools must be installed, or the test is skipped with HaveTool's reason.
    void SetUp() override {
        std::string why;
        if (!HaveTool("/usr/bin/webpinfo", why) || !HaveTool("/usr/bin/exiftool", why))
            GTEST_SKIP() << why;
    }
    // webpinfo must exit with 0 and report no error. ExpectExiftoolReads then receives the old and
    // new files with the Exif and XMP dates expected.
    void expectSound(const Bytes& before, const Bytes& file, const std::string& exifDate,
                     const std::string& xmpDate) {
        const ToolRun check = RunOnBytes("webpinfo", file, "webp");
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_NE(check.out.find("No error detected."), std::string::npos) << check.out;
        ExpectExiftoolReads(before, file, "webp", exifDate, xmpDate);
    }
    // Two files built here and two fixture files, each with both an EXIF and an XMP chunk, so
    // every test sees two blocks.
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"built, little-endian, odd sizes", WebP({Vp8x(kExifFlag | kXmpFlag), Vp8l(),
                                                  WebPChunk("EXIF", DateTiff(ByteOrder::Little, 1)),
                                                  WebPChunk("XMP ", ToBytes(DatePacket(601)))})},
        {"built, big-endian behind an Exif header",
         WebP({Vp8x(kExifFlag | kXmpFlag), Vp8l(),
               WebPChunk("EXIF",
                         With(ToBytes(std::string("Exif\0\0", 6)), DateTiff(ByteOrder::Big))),
               WebPChunk("XMP ", ToBytes(DatePacket(600)))})},
        {"cwebp and exiftool, lossy, little-endian", FixtureFile("webp", "lossy_exif_xmp.webp")},
        {"cwebp and exiftool, lossless, big-endian",
         FixtureFile("webp", "lossless_mm_exif_xmp.webp")},
    };
};

// Patching in place must change at least two Exif copies and one XMP copy. Every protected region
// must stay byte for byte as it was, and exiftool must then read kNewExif for both dates.
TEST_F(WebPOracle, PatchedInPlaceEveryCopyReadsTheNewDate) {
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(file.empty());
        const PhotoLayout l = Locate(file);
        ASSERT_EQ(l.refused, PhotoFailure::None);
        ASSERT_EQ(l.blocks.size(), 2u);
        Bytes out = file;
        EXPECT_GE(PatchBlocks(out, l, kOldExif, kNewExif), 2);
        EXPECT_GE(PatchBlocks(out, l, kOldXmp, kNewXmp), 1);
        for (const auto& r : l.regions)
            EXPECT_TRUE(std::equal(file.begin() + static_cast<long>(r.from),
                                   file.begin() + static_cast<long>(r.to),
                                   out.begin() + static_cast<long>(r.from)));
        expectSound(file, out, kNewExif, kNewExif);
    }
}

// The XMP gets a date with fractional seconds and a zone, and it is lengthened by 3001 spaces
// before its last <?xpacket. grow must therefore rebuild the chunk, while the Exif still reads
// kOldExif.
TEST_F(WebPOracle, GrownXmpChunkReadsTheNewDate) {
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const PhotoLayout l = Locate(file);
        const MetadataBlock* xmp = FindBlock(l, "XMP");
        ASSERT_TRUE(xmp);
        std::string grown = WithXmpDate(BlockText(file, *xmp), kOldXmp,
                                        "2016-01-02T03:04:05.125+01:00");
        grown.replace(grown.rfind("<?xpacket"), 0, std::string(3001, ' '));
        MemorySource src(file.data(), file.size());
        const Bytes out = Rebuilt(file, xmp->grow(src, grown));
        expectSound(file, out, kOldExif, "2016:01:02 03:04:05.125+01:00");
    }
}

}  // namespace
}  // namespace korv::test
