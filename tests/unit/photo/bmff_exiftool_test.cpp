// HEIF/AVIF and CR3 files the store wrote, read back by exiftool and decoded
// by heif-convert (native builds only): every copy of every date shows the
// new value, validation finds nothing new, and the pixels are the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "bmff_builder.h"
#include "shell_output.h"
#include "tool_folder.h"
#include "photo_test_util.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace korv::test {
namespace {

#ifndef _WIN32

// The fixture passes the name "bmff-oracle" and three tool paths to WithToolFolder.
class BmffExiftool : public WithToolFolder<PhotoStoreTest> {
protected:
    BmffExiftool()
        : WithToolFolder("bmff-oracle",
                         {"/usr/bin/exiftool", "/usr/bin/heif-convert", "/usr/bin/convert"}) {}
    // The dates the store writes, in every copy exiftool finds (the movie
    // and track times of a CR3 are left alone on purpose).
    // The selections overlap: a line shown twice is one copy.
    std::set<std::string> dates(const std::string& file) {
        // -a keeps duplicate tags, -G1 prefixes each line with its group, and -s shows short tag
        // names. The trailing blank in "DateTime " matches the plain tag and not longer names that
        // start with it.
        std::set<std::string> ours;
        for (const std::string& l : LinesOf(Shell(
                 "exiftool -a -G1 -s -m -time:all -xmp-exif:all -xmp-tiff:all '" + file + "'"))) {
            const bool group = l.rfind("[IFD0]", 0) == 0 || l.rfind("[ExifIFD]", 0) == 0 ||
                               l.rfind("[XMP-exif]", 0) == 0 || l.rfind("[XMP-tiff]", 0) == 0;
            if (group && (l.find("DateTimeOriginal") != std::string::npos ||
                          l.find("CreateDate") != std::string::npos ||
                          l.find("ModifyDate") != std::string::npos ||
                          l.find("DateTime ") != std::string::npos))
                ours.insert(l);
        }
        return ours;
    }
    // Lines containing "Validate" are dropped. The rest are kept as a set, so a file can be
    // compared before and after writing.
    std::set<std::string> warnings(const std::string& file) {
        std::set<std::string> w;
        for (const auto& l :
             LinesOf(Shell("exiftool -validate -warning -a -s '" + file + "' 2>&1")))
            if (l.find("Validate") == std::string::npos) w.insert(l);
        return w;
    }
    // heif-convert writes a PNG beside the file, and convert streams its raw RGBA bytes. Equal
    // strings mean equal pixels.
    std::string pixels(const std::string& file) {
        const std::string png = file + ".png";
        Shell("heif-convert '" + file + "' '" + png + "' >/dev/null 2>&1");
        return Shell("convert '" + png + "' rgba:- 2>/dev/null");
    }
};

TEST_F(BmffExiftool, EveryCopyReadsTheNewDateAndThePixelsStay) {
    TiffBlock cmt1, cmt2;
    cmt1.ifd0 = {Ascii(0x010F, "Canon"), Ascii(0x0132, "2021:03:04 05:06:07")};
    cmt2.ifd0 = {Ascii(0x9003, "2021:03:04 05:06:07"), Ascii(0x9004, "2021:03:04 05:06:07")};
    const std::string tight = CompactXmpPacket("exif:DateTimeOriginal=\"2019-05-06T07:08:09\"");
    TiffBlock t;
    t.ifd0 = {Ascii(0x0132, "2019:05:06 07:08:09")};
    t.exif = {Ascii(0x9003, "2019:05:06 07:08:09"), Ascii(0x9004, "2019:05:06 07:08:09")};
    // The Exif item (2) and the XMP item (3), which holds a compact packet, each carry a cdsc
    // reference to the image item 1.
    HeifSpec grows = SmallHeif(
        {{2, "Exif", "", "", 0, 1, ExifItem(t.build(), true), 0, {}},
         {3, "mime", "application/rdf+xml", "", 0, 1, AsBytes(tight), 0, {}}});
    struct Case {
        std::string name;
        Bytes file;
        size_t copies;   // dates of ours exiftool shows
        bool decodable;  // an encoded image heif-convert can decode
    };
    const Case cases[] = {
        {"grid-idat.heic", ReadFixture("heif/grid-idat.heic"), 4, true},
        {"grid-idat.avif", ReadFixture("heif/grid-idat.avif"), 4, true},
        {"exif-header.heic", ReadFixture("heif/exif-header.heic"), 4, true},
        {"deflated-xmp.heic", ReadFixture("heif/deflated-xmp.heic"), 3, true},
        {"grows.heic", grows.build(), 4, false},
        {"run.cr3", ReadFixture("cr3/run.cr3"), 4, false},
        {"a.cr3",
         Cr3File(cmt1.build(), cmt2.build(),
                 XmpPacket({{"exif:DateTimeOriginal", "2021-03-04T05:06:07"}}, 100)),
         4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unchanged bytes are saved too, so that warnings and pixels have a baseline.
        const std::string before = save(c.file, "before-" + c.name);
        const std::wstring name = L"C:\\photos\\" + std::wstring(c.name.begin(), c.name.end());
        volume.put(name, c.file);
        // The new date carries 250 milliseconds. Only the seconds-resolution text is looked for in
        // each line.
        const PhotoWriteResult r = WritePhotoDate(volume, name, DT(2024, 7, 8, 9, 10, 11, 250),
                                                  services);
        ASSERT_TRUE(r.ok()) << static_cast<int>(r.failure);
        const std::string after = save(volume.bytes(name), c.name);
        const std::set<std::string> seen = dates(after);
        for (const std::string& line : seen)
            EXPECT_NE(line.find("2024:07:08 09:10:11"), std::string::npos) << line;
        // On a wrong count, the full time dump of the written file is printed.
        EXPECT_EQ(seen.size(), c.copies) << Shell("exiftool -a -G1 -s -time:all '" + after + "'");
        const std::set<std::string> old = warnings(before);
        // Only warnings missing from the original fail the test, so problems that were already in
        // a fixture are tolerated.
        for (const std::string& w : warnings(after))
            EXPECT_TRUE(old.count(w)) << "new warning: " << w;
        if (c.decodable) {
            const std::string p = pixels(before);
            // A non-empty decode is required first, so that two failed decodes cannot pass as
            // equal pixels.
            EXPECT_FALSE(p.empty());
            EXPECT_TRUE(p == pixels(after));
        }
    }
}

#else

// Without the native tools, the test is reported as skipped rather than silently missing.
TEST(BmffExiftool, EveryCopyReadsTheNewDateAndThePixelsStay) {
    GTEST_SKIP() << "exiftool and heif-convert run in the native build only";
}

#endif

}  // namespace
}  // namespace korv::test
