// PNG and WebP photos written by the store: every copy of the date takes the
// new value, no byte changes outside the metadata the walker names (and the
// CRCs), a longer XMP packet rebuilds only its chunk, and signed files stay
// as they were. pngcheck, webpinfo and exiftool judge (native builds).
#include <gtest/gtest.h>

#include <sstream>

#include "engine/photo/png_layout.h"
#include "engine/photo/webp_layout.h"
#include "photo_test_util.h"
#include "png_webp_support.h"

namespace korv::test {
namespace {

constexpr uint8_t kExifAndXmp = 0x08 | 0x04;  // VP8X flags

struct Photo {
    const char* name;
    std::string ext;  // "png" or "webp"
    Bytes bytes;
};

std::vector<Photo> Photos() {
    return {
        {"PNG, eXIf after IDAT, big-endian", "png",
         Png({PngChunk("iTXt", ITxt(kXmpKeyword, DatePacket(2000)))},
             {PngChunk("eXIf", DateTiff(ByteOrder::Big))})},
        {"PNG, little-endian, unpadded XMP", "png",
         Png({PngChunk("eXIf", DateTiff(ByteOrder::Little)),
              PngChunk("iTXt", ITxt(kXmpKeyword, DatePacket()))})},
        {"PNG from ImageMagick and exiftool", "png", FixtureFile("png", "exif_xmp.png")},
        {"PNG from ImageMagick and exiftool, big-endian", "png",
         FixtureFile("png", "mm_exif_xmp.png")},
        {"WebP, odd-sized chunks", "webp",
         WebP({Vp8x(kExifAndXmp), Vp8l(), WebPChunk("EXIF", DateTiff(ByteOrder::Little, 1)),
               WebPChunk("XMP ", ToBytes(DatePacket(1001)))})},
        {"WebP, big-endian behind an Exif header", "webp",
         WebP({Vp8x(kExifAndXmp), Vp8l(),
               WebPChunk("EXIF",
                         [] {
                             Bytes b = ToBytes(std::string("Exif\0\0", 6));
                             const Bytes t = DateTiff(ByteOrder::Big);
                             b.insert(b.end(), t.begin(), t.end());
                             return b;
                         }()),
               WebPChunk("XMP ", ToBytes(DatePacket()))})},
        {"WebP from cwebp and exiftool, lossy", "webp", FixtureFile("webp", "lossy_exif_xmp.webp")},
        {"WebP from cwebp and exiftool, lossless, big-endian", "webp",
         FixtureFile("webp", "lossless_mm_exif_xmp.webp")},
    };
}

PhotoLayout Locate(const Photo& p, const Bytes& bytes) {
    MemorySource src(bytes.data(), bytes.size());
    return p.ext == "png" ? LocatePngLayout(src) : LocateWebPLayout(src);
}

class PngWebPWrite : public PhotoStoreTest {
protected:
    std::wstring put(const Photo& p) {
        const std::wstring name = L"C:\\photos\\a." + std::wstring(p.ext.begin(), p.ext.end());
        volume.put(name, p.bytes);
        return name;
    }
    // The file's structure passes its format's checker, when it is here.
    void expectWellFormed(const Photo& p, const Bytes& bytes) {
        std::string why;
        const std::string tool = p.ext == "png" ? "/usr/bin/pngcheck" : "/usr/bin/webpinfo";
        if (!HaveTool(tool, why)) return;
        const ToolRun run = RunOnBytes(tool, bytes, p.ext);
        EXPECT_EQ(run.status, 0) << run.out;
        if (p.ext == "webp") {
            EXPECT_NE(run.out.find("No error detected."), std::string::npos) << run.out;
        }
    }
    bool haveExiftool() {
        std::string why;
        return HaveTool("/usr/bin/exiftool", why);
    }
    // Every date of the Exif tags and their XMP twins that exiftool lists
    // shows `date` (xmp:CreateDate is not a twin, as for JPEG).
    void expectEveryDate(const Photo& p, const Bytes& bytes, const std::string& date) {
        std::istringstream lines(RunOnBytes("exiftool -a -G1 -s -time:all", bytes, p.ext).out);
        int dates = 0;
        for (std::string line; std::getline(lines, line);) {
            const bool ours = line.rfind("[IFD0]", 0) == 0 || line.rfind("[ExifIFD]", 0) == 0 ||
                              line.rfind("[XMP-exif]", 0) == 0 || line.rfind("[XMP-tiff]", 0) == 0;
            if (!ours || line.find("SubSec") != std::string::npos) continue;
            ++dates;
            EXPECT_NE(line.find(date), std::string::npos) << line;
        }
        EXPECT_GE(dates, 4);
    }
};

TEST_F(PngWebPWrite, EveryCopyTakesTheNewDateAndNothingElseChanges) {
    for (const Photo& p : Photos()) {
        SCOPED_TRACE(p.name);
        ASSERT_FALSE(p.bytes.empty());
        const std::wstring name = put(p);
        const PhotoWriteResult r = WritePhotoDate(volume, name, DT(2016, 1, 2, 3, 4, 5), services);
        ASSERT_TRUE(r.ok()) << static_cast<int>(r.failure);
        EXPECT_EQ(r.untouchedDates, 0u);
        const Bytes& out = volume.bytes(name);
        ASSERT_EQ(out.size(), p.bytes.size());
        // Changed bytes lie in a block or a CRC of the old file's layout.
        const PhotoLayout l = Locate(p, p.bytes);
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i] == p.bytes[i]) continue;
            bool planned = false;
            for (const auto& b : l.blocks)
                for (const auto& e : b.extents) planned |= i >= e.pos && i < e.pos + e.length;
            for (const auto& c : l.crcs) planned |= i >= c.at && i < c.at + 4;
            EXPECT_TRUE(planned) << "byte " << i << " changed";
        }
        expectWellFormed(p, out);
        if (haveExiftool()) {
            ExpectExiftoolReads(p.bytes, out, p.ext, kNewExif, kNewExif);
            expectEveryDate(p, out, kNewExif);
        }
    }
}

// A date with milliseconds lengthens an XMP date that had no fraction: the
// packet grows, and only its chunk (and the RIFF size) is rebuilt.
TEST_F(PngWebPWrite, LongerXmpRebuildsItsChunk) {
    for (const Photo& p : Photos()) {
        if (std::string(p.name).find("unpadded") == std::string::npos &&
            std::string(p.name).find("Exif header") == std::string::npos)
            continue;
        SCOPED_TRACE(p.name);
        const std::wstring name = put(p);
        const PhotoWriteResult r = WritePhotoDate(volume, name, DT(2016, 1, 2, 3, 4, 5, 250),
                                                  services);
        ASSERT_TRUE(r.ok()) << static_cast<int>(r.failure);
        const Bytes& out = volume.bytes(name);
        EXPECT_GT(out.size(), p.bytes.size());
        const PhotoLayout before = Locate(p, p.bytes), after = Locate(p, out);
        ASSERT_EQ(after.refused, PhotoFailure::None);
        const MetadataBlock* xmp = FindBlock(after, p.ext == "png" ? "iTXt" : "XMP");
        ASSERT_TRUE(xmp);
        EXPECT_NE(BlockText(out, *xmp).find(kNewXmp + ".250"), std::string::npos);
        // The bytes in front of the XMP chunk are the old file's but for the
        // dates (and, in WebP, the RIFF size).
        const MetadataBlock* oldXmp = FindBlock(before, xmp->where);
        const uint64_t chunk = p.ext == "png" ? before.crcs[oldXmp - before.blocks.data()].from - 4
                                              : oldXmp->extents[0].pos - 8;
        for (uint64_t i = p.ext == "png" ? 0 : 8; i < chunk; ++i) {
            bool planned = false;
            for (const auto& b : before.blocks)
                for (const auto& e : b.extents) planned |= i >= e.pos && i < e.pos + e.length;
            for (const auto& c : before.crcs) planned |= i >= c.at && i < c.at + 4;
            if (!planned) {
                EXPECT_EQ(out[i], p.bytes[i]) << "byte " << i;
            }
        }
        expectWellFormed(p, out);
        if (haveExiftool()) ExpectExiftoolReads(p.bytes, out, p.ext, kNewExif, kNewExif + ".250");
    }
}

TEST_F(PngWebPWrite, SignedFilesAreRefusedAndDeflatedXmpIsNamed) {
    const Bytes tiff = DateTiff(ByteOrder::Little);
    const Photo signedPng{"PNG with caBX", "png",
                          Png({PngChunk("eXIf", tiff), PngChunk("caBX", {1, 2})})};
    const Photo signedWebP{
        "WebP with C2PA", "webp",
        WebP({Vp8x(kExifAndXmp), Vp8l(), WebPChunk("EXIF", tiff), WebPChunk("C2PA", {1, 2})})};
    for (const Photo& p : {signedPng, signedWebP}) {
        SCOPED_TRACE(p.name);
        const std::wstring name = put(p);
        EXPECT_EQ(WritePhotoDate(volume, name, DT(2016, 1, 2), services).failure,
                  PhotoFailure::Signed);
        EXPECT_EQ(volume.bytes(name), p.bytes);
    }
    // Deflated XMP keeps its dates; the Exif copy takes the new one and
    // the result names what was left.
    const Photo deflated[] = {
        {"PNG with zTXt XMP", "png",
         Png({PngChunk("zTXt", ToBytes(kXmpKeyword + std::string(2, '\0') + "x")),
              PngChunk("eXIf", tiff)})},
        {"PNG with compressed iTXt XMP", "png", FixtureFile("png", "compressed_xmp.png")}};
    for (const Photo& p : deflated) {
        SCOPED_TRACE(p.name);
        const std::wstring name = put(p);
        const PhotoWriteResult r = WritePhotoDate(volume, name, DT(2016, 1, 2, 3, 4, 5), services);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.untouchedDates, untouched::kCompressedXmp);
        const Bytes& out = volume.bytes(name);
        EXPECT_NE(Find(out, kNewExif), std::string::npos);
        expectWellFormed(p, out);
        // The built chunk's deflated text is no XMP; the checked-in one's is.
        if (haveExiftool() && &p == &deflated[1])
            ExpectExiftoolReads(p.bytes, out, p.ext, kNewExif, "2015:08:13 12:34:56");
    }
}

// Undo gets every byte the write changes, the chunk CRCs included, before
// the change; a grown packet keeps the whole file.
TEST_F(PngWebPWrite, UndoKeepsTheOriginalsCrcsIncluded) {
    struct Sink : PhotoUndoSink {
        std::vector<BytePatch> ranges;
        int files = 0;
        KeepResult KeepOriginalRange(const std::wstring&, uint64_t offset, const void* original,
                                     size_t size) override {
            const auto* b = static_cast<const uint8_t*>(original);
            ranges.push_back(BytePatch{offset, Bytes(b, b + size)});
            return KeepResult::Kept;
        }
        KeepResult KeepOriginalFile(const std::wstring&) override {
            ++files;
            return KeepResult::Kept;
        }
    };
    for (const Photo& p : Photos()) {
        SCOPED_TRACE(p.name);
        Sink sink;
        services.undo = &sink;
        const std::wstring name = put(p);
        ASSERT_TRUE(WritePhotoDate(volume, name, DT(2016, 1, 2, 3, 4, 5), services).ok());
        EXPECT_EQ(sink.files, 0);
        Bytes undone = volume.bytes(name);
        for (const BytePatch& k : sink.ranges)
            std::copy(k.bytes.begin(), k.bytes.end(), undone.begin() + static_cast<long>(k.pos));
        EXPECT_EQ(undone, p.bytes);

        put(p);
        ASSERT_TRUE(WritePhotoDate(volume, name, DT(2016, 1, 2, 3, 4, 5, 250), services).ok());
        EXPECT_EQ(sink.files, volume.bytes(name).size() == p.bytes.size() ? 0 : 1);
    }
}

}  // namespace
}  // namespace korv::test
