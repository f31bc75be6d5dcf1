// Where the PNG walker finds the date metadata, what it refuses, and what
// its plans make of a file, judged by pngcheck and exiftool.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/photo/byte_order.h"
#include "engine/photo/crc32.h"
#include "engine/photo/png_layout.h"
#include "png_webp_support.h"

namespace korv::test {
namespace {

// The prefix's bytes come first, then `b`.
Bytes Prefixed(const std::string& prefix, const Bytes& b) {
    Bytes out = ToBytes(prefix);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

PhotoLayout Locate(const Bytes& file) {
    MemorySource src(file.data(), file.size());
    return LocatePngLayout(src);
}

// Every block's chunk keeps a CRC fix-up that covers its type and data and
// lands on its stored CRC.
void ExpectCrcsHold(const Bytes& file, const PhotoLayout& layout) {
    // Fix-ups correspond to blocks by index, one each.
    ASSERT_EQ(layout.crcs.size(), layout.blocks.size());
    for (size_t i = 0; i < layout.crcs.size(); ++i) {
        const CrcFixup& c = layout.crcs[i];
        const FileExtent& e = layout.blocks[i].extents.back();
        // The fix-up's range ends where the block's last extent ends, and the CRC is written at
        // that same position, right after the chunk data.
        EXPECT_EQ(c.to, e.pos + e.length);
        EXPECT_EQ(c.at, c.to);
        // c.from is where the chunk type starts; its first character must be one of the letters of
        // eXIf or iTXt.
        EXPECT_EQ(Text(file, c.from, 4).find_first_of("eXIfiTXt"), 0u);
        // The PNG CRC is stored big-endian and covers the type and data, from c.from up to c.to.
        EXPECT_EQ(GetU32(file.data() + c.at, ByteOrder::Big),
                  Crc32(file.data() + c.from, c.to - c.from));
    }
}

TEST(PngLayout, ListsTheExifAndXmpChunksWhereverTheyLie) {
    const Bytes le = DateTiff(ByteOrder::Little), be = DateTiff(ByteOrder::Big);
    const std::string packet = DatePacket(40);
    struct Case {
        const char* name;
        Bytes file;
        // An empty vector means no eXIf block is expected.
        Bytes tiff;  // empty: no eXIf expected
        bool xmp;
    } cases[] = {
        {"before IDAT, little-endian",
         Png({PngChunk("eXIf", le), PngChunk("iTXt", ITxt(kXmpKeyword, packet))}), le, true},
        {"after IDAT, big-endian, XMP with a language and a long translated keyword",
         Png({PngChunk("tEXt", ToBytes(std::string("Title\0x", 7))), PngChunk("sRGB", {0})},
             {PngChunk("eXIf", be),
              PngChunk("iTXt", ITxt(kXmpKeyword, packet, false, "en", std::string(300, 'k')))}),
         be, true},
        {"the JPEG segment's Exif header kept",
         Png({PngChunk("eXIf", Prefixed(std::string("Exif\0\0", 6), le))}), le, false},
        {"other text chunks are not XMP",
         Png({PngChunk("iTXt", ITxt("Comment", packet)),
              PngChunk("zTXt", ToBytes(std::string("Title\0\0x", 8)))}),
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PhotoLayout l = Locate(c.file);
        EXPECT_EQ(l.format, PhotoFormat::Png);
        ASSERT_EQ(l.refused, PhotoFailure::None);
        EXPECT_EQ(l.untouchedDates, 0u);
        EXPECT_EQ(l.blocks.size(), (c.tiff.empty() ? 0u : 1u) + (c.xmp ? 1u : 0u));
        if (!c.tiff.empty()) {
            const MetadataBlock* b = FindBlock(l, "eXIf");
            ASSERT_TRUE(b);
            EXPECT_EQ(b->kind, MetadataBlock::Kind::Tiff);
            EXPECT_EQ(BlockText(c.file, *b), std::string(c.tiff.begin(), c.tiff.end()));
            // Exif blocks have no grow function; only the XMP iTXt can be rebuilt larger.
            EXPECT_FALSE(b->grow);
        }
        if (c.xmp) {
            const MetadataBlock* b = FindBlock(l, "iTXt");
            ASSERT_TRUE(b);
            EXPECT_EQ(b->kind, MetadataBlock::Kind::Xmp);
            EXPECT_EQ(BlockText(c.file, *b), packet);
            EXPECT_TRUE(b->grow);
        }
        ExpectTiled(l, c.file.size());
        ExpectCrcsHold(c.file, l);
    }
}

TEST(PngLayout, RefusesSignedAndDamagedFiles) {
    const Bytes tiff = DateTiff(ByteOrder::Little);
    auto badCrc = [](Bytes chunk) {
        // Flips the low bit of the chunk's last byte, which is the last byte of its CRC.
        chunk.back() ^= 1;
        return chunk;
    };
    Bytes noIend = Png({PngChunk("eXIf", tiff)});
    // Drops the final 12 bytes: IEND's length, type and CRC, with no data.
    noIend.resize(noIend.size() - 12);
    Bytes pastEnd = Png({PngChunk("eXIf", tiff)});
    // Eight signature bytes plus IHDR's 25 (length 4, type 4, data 13, CRC 4) reach eXIf's
    // big-endian length. The +3 adds one to its low byte, so the declared length no longer matches
    // the chunk.
    pastEnd[8 + 25 + 3] += 1;  // the eXIf chunk's length, after IHDR
    Bytes badType = Png({PngChunk("eX1f", tiff)});
    struct Case {
        const char* name;
        Bytes file;
        PhotoFailure refused;
    } cases[] = {
        {"caBX after the Exif", Png({PngChunk("eXIf", tiff)}, {PngChunk("caBX", {1, 2, 3})}),
         PhotoFailure::Signed},
        {"eXIf fails its CRC", Png({badCrc(PngChunk("eXIf", tiff))}), PhotoFailure::Malformed},
        {"XMP iTXt fails its CRC", Png({badCrc(PngChunk("iTXt", ITxt(kXmpKeyword, DatePacket())))}),
         PhotoFailure::Malformed},
        {"XMP iTXt cut before its text",
         Png({PngChunk("iTXt", Bytes(ToBytes(kXmpKeyword + '\0' + '\0' + '\0' + "en")))}),
         PhotoFailure::Malformed},
        {"no IEND", noIend, PhotoFailure::Malformed},
        {"chunk past the end", pastEnd, PhotoFailure::Malformed},
        {"chunk type not letters", badType, PhotoFailure::Malformed},
        {"not a PNG", DateTiff(ByteOrder::Big), PhotoFailure::NotAPhoto},
        // Chunks the writer never touches are not checked (nor read).
        {"IDAT fails its CRC",
         [&] {
             Bytes b = Png({PngChunk("eXIf", tiff)});
             // With no chunks after IDAT, the byte just before IEND's 12 is the last CRC byte of
             // IDAT.
             b[b.size() - 12 - 1] ^= 1;
             return b;
         }(),
         PhotoFailure::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PhotoLayout l = Locate(c.file);
        EXPECT_EQ(l.refused, c.refused);
        if (c.refused != PhotoFailure::None) {
            // A refused file offers no blocks, so nothing can be patched.
            EXPECT_TRUE(l.blocks.empty());
        }
    }
}

TEST(PngLayout, DeflatedXmpIsLeftAndFlagged) {
    const Bytes tiff = DateTiff(ByteOrder::Big);
    // Keyword, its NUL and a zero compression method, followed by a few compressed bytes. Both
    // chunks must be reported as untouched XMP rather than refused.
    const Bytes ztxt = PngChunk("zTXt",
                                Prefixed(kXmpKeyword + std::string(2, '\0'), {0x78, 0x9c, 3, 0}));
    const Bytes compressedItxt = PngChunk("iTXt", ITxt(kXmpKeyword, "x\x9c\x03\x00", true));
    for (const Bytes& chunk : {ztxt, compressedItxt}) {
        const Bytes file = Png({chunk}, {PngChunk("eXIf", tiff)});
        const PhotoLayout l = Locate(file);
        ASSERT_EQ(l.refused, PhotoFailure::None);
        EXPECT_EQ(l.untouchedDates, untouched::kCompressedXmp);
        ASSERT_EQ(l.blocks.size(), 1u);
        EXPECT_EQ(l.blocks[0].where, "eXIf");
        ExpectTiled(l, file.size());
    }
}

// A source that remembers which bytes were read.
class ReadSpy final : public ByteSource {
public:
    explicit ReadSpy(const Bytes& b) : inner_(b.data(), b.size()) {}
    uint64_t size() const override { return inner_.size(); }
    void readAt(uint64_t pos, void* out, size_t n) override {
        // Each read's position and length are logged before forwarding, so the test can total the
        // bytes read.
        reads.push_back({pos, n});
        inner_.readAt(pos, out, n);
    }
    std::vector<FileExtent> reads;

private:
    MemorySource inner_;
};

TEST(PngLayout, ReadsNoImageData) {
    Bytes file = Png(
        {PngChunk("eXIf", DateTiff(ByteOrder::Little))},
        {PngChunk("iDOT", Bytes(1 << 20, 7)), PngChunk("iTXt", ITxt(kXmpKeyword, DatePacket()))});
    ReadSpy spy(file);
    const PhotoLayout l = LocatePngLayout(spy);
    ASSERT_EQ(l.blocks.size(), 2u);
    uint64_t read = 0;
    for (const auto& r : spy.reads) read += r.length;
    EXPECT_LT(read, 4096u);
}

TEST(PngLayout, GrowthRebuildsOnlyTheXmpChunk) {
    const std::string packet = DatePacket();
    const Bytes file = Png({PngChunk("iTXt", ITxt(kXmpKeyword, packet, false, "en", "X"))},
                           {PngChunk("eXIf", DateTiff(ByteOrder::Big))});
    const PhotoLayout l = Locate(file);
    const MetadataBlock* xmp = FindBlock(l, "iTXt");
    ASSERT_TRUE(xmp && xmp->grow);
    std::string grown = packet;
    // Adding fractional seconds and an offset makes the packet longer than the original, so only
    // grow can store it.
    grown.replace(grown.find(kOldXmp), kOldXmp.size(), kNewXmp + ".123+01:00");

    MemorySource src(file.data(), file.size());
    const Bytes out = Rebuilt(file, xmp->grow(src, grown));
    const PhotoLayout after = Locate(out);
    ASSERT_EQ(after.refused, PhotoFailure::None);
    const MetadataBlock* nx = FindBlock(after, "iTXt");
    ASSERT_TRUE(nx);
    EXPECT_EQ(BlockText(out, *nx), grown);
    ExpectCrcsHold(out, after);
    // Everything before the chunk's length and after its CRC is the old file's.
    const uint64_t chunkStart = l.crcs[0].from - 4, oldEnd = l.crcs[0].at + 4;
    const uint64_t growth = grown.size() - packet.size();
    EXPECT_TRUE(
        std::equal(file.begin(), file.begin() + static_cast<long>(chunkStart), out.begin()));
    // The rest of the file is unchanged and shifted by exactly the packet's growth.
    EXPECT_TRUE(std::equal(file.begin() + static_cast<long>(oldEnd), file.end(),
                           out.begin() + static_cast<long>(oldEnd + growth)));
    // The header fields (keyword, language, translated keyword) are kept.
    EXPECT_EQ(Text(out, chunkStart + 8, nx->extents[0].pos - chunkStart - 8),
              Text(file, chunkStart + 8, xmp->extents[0].pos - chunkStart - 8));
}

// The writer's two ways, played here on the layout: same-length patches with
// the CRC fix-ups, and the grown XMP chunk; pngcheck and exiftool judge.
class PngOracle : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // Without either external tool the oracle tests are skipped, not failed.
        if (!HaveTool("/usr/bin/pngcheck", why) || !HaveTool("/usr/bin/exiftool", why))
            GTEST_SKIP() << why;
    }
    // pngcheck passes, exiftool reads the dates in every copy, and its
    // validation finds nothing it did not find in `before`.
    void expectSound(const Bytes& before, const Bytes& file, const std::string& exifDate,
                     const std::string& xmpDate) {
        const ToolRun check = RunOnBytes("pngcheck", file, "png");
        // pngcheck's exit status must be 0, and its output is shown on failure.
        EXPECT_EQ(check.status, 0) << check.out;
        ExpectExiftoolReads(before, file, "png", exifDate, xmpDate);
    }
};

TEST_F(PngOracle, PatchedInPlaceEveryCopyReadsTheNewDate) {
    const std::string packet = DatePacket(8);
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"built, eXIf after IDAT, big-endian", Png({PngChunk("iTXt", ITxt(kXmpKeyword, packet))},
                                                   {PngChunk("eXIf", DateTiff(ByteOrder::Big))})},
        {"built, little-endian", Png({PngChunk("eXIf", DateTiff(ByteOrder::Little)),
                                      PngChunk("iTXt", ITxt(kXmpKeyword, packet))})},
        {"ImageMagick and exiftool, little-endian", FixtureFile("png", "exif_xmp.png")},
        {"ImageMagick and exiftool, big-endian", FixtureFile("png", "mm_exif_xmp.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        const PhotoLayout l = Locate(c.file);
        ASSERT_EQ(l.refused, PhotoFailure::None);
        ASSERT_EQ(l.blocks.size(), 2u);
        Bytes out = c.file;
        // Each block's old date is replaced in place with a new one of the same length; the return
        // value is the number of replacements.
        EXPECT_GE(PatchBlocks(out, l, kOldExif, kNewExif), 2);
        EXPECT_GE(PatchBlocks(out, l, kOldXmp, kNewXmp), 1);
        // Nothing changed outside the blocks but the two CRCs.
        for (const auto& r : l.regions)
            for (uint64_t i = r.from; i < r.to; ++i)
                if (out[i] != c.file[i]) {
                    bool isCrc = false;
                    // A changed byte is allowed only inside one of the four-byte CRC fields.
                    for (const auto& f : l.crcs) isCrc |= i >= f.at && i < f.at + 4;
                    EXPECT_TRUE(isCrc) << "byte " << i << " changed";
                }
        expectSound(c.file, out, kNewExif, kNewExif);
    }
}

TEST_F(PngOracle, GrownXmpChunkReadsTheNewDate) {
    for (const Bytes& file : {FixtureFile("png", "exif_xmp.png"),
                              Png({PngChunk("iTXt", ITxt(kXmpKeyword, DatePacket()))},
                                  {PngChunk("eXIf", DateTiff(ByteOrder::Little))})}) {
        const PhotoLayout l = Locate(file);
        const MetadataBlock* xmp = FindBlock(l, "iTXt");
        ASSERT_TRUE(xmp);
        std::string grown = WithXmpDate(BlockText(file, *xmp), kOldXmp,
                                        "2016-01-02T03:04:05.125+01:00");
        // Inserts 3000 spaces before the last "<?xpacket", the trailer, so the chunk grows by at
        // least that much.
        grown.replace(grown.rfind("<?xpacket"), 0, std::string(3000, ' '));
        MemorySource src(file.data(), file.size());
        const Bytes out = Rebuilt(file, xmp->grow(src, grown));
        EXPECT_GE(out.size(), file.size() + 3000);
        // Only the XMP changed, so exiftool must still read the old Exif date.
        expectSound(file, out, kOldExif, "2016:01:02 03:04:05.125+01:00");
    }
}

}  // namespace
}  // namespace korv::test
