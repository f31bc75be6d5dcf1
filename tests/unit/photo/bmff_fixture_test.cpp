// The checked-in HEIF/AVIF and CR3 files: their layouts, and (native builds, with
// exiftool and heif-convert) a grown XMP item read back by other programs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bmff_builder.h"
#include "shell_output.h"
#include "tool_folder.h"
#include "engine/photo/bmff_layout.h"
#include "photo_test_util.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace korv::test {
namespace {

using namespace std::string_literals;

// Runs the BMFF locator over a whole file held in memory. Each test here reads a fixture into
// Bytes first and then locates its blocks through this helper.
PhotoLayout Locate(const Bytes& file) {
    MemorySource src(file.data(), file.size());
    return LocateBmffLayout(src);
}

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(BmffFixtures, LayoutsOfEncodedFiles) {
    // `where` lists the block names in the exact order the locator must report them.
    // `untouchedDates` is the expected mask of untouched flags. `exifDate` is text that must occur
    // inside the first block.
    struct Case {
        const char* file;
        std::vector<std::string> where;
        uint32_t untouchedDates;
        const char* exifDate;
    };
    // The deflated-XMP fixture yields only its Exif block and sets the compressed-XMP flag. The
    // CR3 reports CMT2 before CMT1 and sets two flags.
    const Case cases[] = {
        {"heif/grid-idat.heic", {"Exif item 3", "XMP item 4"}, 0, "2019:05:06 07:08:09"},
        {"heif/grid-idat.avif", {"Exif item 2", "XMP item 3"}, 0, "2019:05:06 07:08:09"},
        {"heif/exif-header.heic", {"Exif item 3", "XMP item 4"}, 0, "2018:01:02 03:04:05"},
        {"heif/deflated-xmp.heic",
         {"Exif item 3"},
         untouched::kCompressedXmp,
         "2019:05:06 07:08:09"},
        {"cr3/run.cr3",
         {"CMT2", "CMT1", "XMP uuid"},
         untouched::kMakerNoteDates | untouched::kMovieTimes,
         "2015:08:13 12:34:56"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = ReadFixture(c.file);
        const PhotoLayout l = Locate(file);
        ASSERT_EQ(l.refused, PhotoFailure::None);
        std::vector<std::string> where;
        // Only the names are compared, so a mismatch prints the whole list in order.
        for (const MetadataBlock& b : l.blocks) where.push_back(b.where);
        ASSERT_EQ(where, c.where);
        EXPECT_EQ(l.untouchedDates, c.untouchedDates);
        // Every case lists its Exif or CMT block first. Through joins that block's extents, which
        // must start at the TIFF header in either byte order. Any header in front of the TIFF data
        // is therefore left out of the extents.
        const std::string tiff = AsText(Through(file, l.blocks[0].extents));
        EXPECT_TRUE(tiff.substr(0, 4) == "MM\0*"s || tiff.substr(0, 4) == "II*\0"s);
        EXPECT_NE(tiff.find(c.exifDate), std::string::npos);
        for (const MetadataBlock& b : l.blocks) {
            if (b.kind != MetadataBlock::Kind::Xmp) continue;
            const std::string xmp = AsText(Through(file, b.extents));
            // rfind with start position 0 can only match at offset 0, so this is a prefix test.
            EXPECT_EQ(xmp.rfind("<?xpacket begin=", 0), 0u);
            EXPECT_NE(xmp.find("<?xpacket end="), std::string::npos);
            // A CR3's packet stays where it is; a HEIF item can move.
            EXPECT_EQ(bool(b.grow), b.where != "XMP uuid");
        }
        // Half-open ranges [pos, pos+length) and [from, to) overlap when each starts before the
        // other ends. For example, an extent at 100 of length 10 and the region [110, 120) give
        // 100 < 120 but not 110 < 110, so they do not overlap.
        for (const MetadataBlock& b : l.blocks)
            for (const FileExtent& e : b.extents)
                for (const ProtectedRegion& r : l.regions)
                    EXPECT_FALSE(e.pos < r.to && r.from < e.pos + e.length) << b.where;
    }
}

#ifndef _WIN32

// Fixture for tests that drive exiftool, heif-convert and convert through Shell. It is compiled
// only off Windows.
class BmffTools : public WithToolFolder<::testing::Test> {
protected:
    BmffTools()
        : WithToolFolder("bmff",
                         {"/usr/bin/exiftool", "/usr/bin/heif-convert", "/usr/bin/convert"}) {}
    // The decoded pixels, as raw RGBA.
    std::string pixels(const std::string& file) {
        // Decodes to a PNG beside the file, then prints raw RGBA on stdout. A failed decode leaves
        // the result empty, which is why the test checks p0 before comparing.
        const std::string png = file + ".png";
        Shell("heif-convert '" + file + "' '" + png + "' >/dev/null 2>&1");
        return Shell("convert '" + png + "' rgba:- 2>/dev/null");
    }
};

TEST_F(BmffTools, AGrownXmpItemIsReadFromItsNewPlace) {
    for (const char* name :
         {"heif/grid-idat.heic", "heif/grid-idat.avif", "heif/exif-header.heic"}) {
        SCOPED_TRACE(name);
        const Bytes file = ReadFixture(name);
        MemorySource src(file.data(), file.size());
        const PhotoLayout l = LocateBmffLayout(src);
        // These three fixtures hold exactly an Exif item and then an XMP item, so blocks[1] is the
        // packet.
        ASSERT_EQ(l.blocks.size(), 2u);
        const std::string old = AsText(Through(file, l.blocks[1].extents));
        const size_t at = old.find("<exif:DateTimeOriginal>");
        ASSERT_NE(at, std::string::npos);
        // `end` is the '<' of the closing tag. The splice below therefore replaces only the old
        // value and keeps the tag on both sides.
        const size_t end = old.find('<', at + 1);
        // A longer value and no padding left: the packet must grow.
        std::string packet = old.substr(0, at) +
                             "<exif:DateTimeOriginal>2024-07-08T09:10:11.123+02:00" +
                             old.substr(end);
        // Makes the new packet strictly longer than the old one even if the new value alone were
        // not, so grow is given a packet that cannot fit in place.
        packet.append(200, ' ');
        ASSERT_GT(packet.size(), old.size());

        // The plan is applied in order: first the appended bytes go at the end of the file, then
        // each patch is copied at its absolute position in the grown file.
        const XmpGrowthPlan plan = l.blocks[1].grow(src, packet);
        Bytes grown = file;
        grown.insert(grown.end(), plan.append.begin(), plan.append.end());
        for (const BytePatch& p : plan.thenPatch)
            std::copy(p.bytes.begin(), p.bytes.end(), grown.begin() + static_cast<long>(p.pos));

        // Both versions keep the fixture's extension, since the tools are handed file paths.
        const std::string before = save(
            file, "before" + std::filesystem::path(name).extension().string());
        const std::string after = save(grown,
                                       "after" + std::filesystem::path(name).extension().string());
        // -G1 prints each tag's group and -s prints short names. The output must show the new XMP
        // date and the ExifIFD date, which was left unchanged.
        const std::string seen = Shell(
            "exiftool -s -G1 -XMP-exif:DateTimeOriginal -ExifIFD:DateTimeOriginal '" + after + "'");
        EXPECT_NE(seen.find("2024:07:08 09:10:11.123+02:00"), std::string::npos) << seen;
        EXPECT_NE(seen.find("[ExifIFD]       DateTimeOriginal"), std::string::npos) << seen;
        // With -s3 -validate -warning, exiftool prints only "OK" when validation finds nothing to
        // warn about.
        EXPECT_EQ(Shell("exiftool -s3 -validate -warning '" + after + "'"), "OK\n");
        const std::string p0 = pixels(before);
        EXPECT_FALSE(p0.empty());
        // Identical pixels show that moving the XMP item left the image data as it was.
        EXPECT_TRUE(p0 == pixels(after));
    }
}

#endif

}  // namespace
}  // namespace korv::test
