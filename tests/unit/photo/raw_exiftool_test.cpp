// RAW files the store wrote, read back by exiftool (native builds only):
// every copy of every date shows the new value, and validation finds
// nothing it did not find before.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <unistd.h>

#include "photo_test_util.h"
#include "shell_output.h"
#include "tool_folder.h"
#include "raw_fixtures.h"

namespace korv::test {
namespace {

#ifndef _WIN32

// Saves each file before and after the write, and compares what exiftool lists for the two copies.
class RawExiftool : public WithToolFolder<PhotoStoreTest> {
protected:
    RawExiftool() : WithToolFolder("raw-oracle", {"/usr/bin/exiftool"}) {}
    // Every date tag exiftool finds, in every copy, as "[group] Tag: value".
    std::vector<std::string> dates(const std::string& file) {
        // The -a option keeps duplicate tags, so each stored copy of a date shows separately, and
        // -G1 prefixes the group. The grep drops the System and Composite groups.
        return LinesOf(Shell("exiftool -a -G1 -s -m -time:all -xmp-exif:all -xmp-tiff:all '" +
                             file + "' 2>&1 | grep -v -e '^\\[System\\]' -e '^\\[Composite\\]'"));
    }
    // Lines containing "Validate" are left out. The rest form a set, so order and repeats don't
    // matter.
    std::set<std::string> warnings(const std::string& file) {
        std::set<std::string> w;
        for (const auto& l :
             LinesOf(Shell("exiftool -validate -warning -a -s '" + file + "' 2>&1")))
            if (l.find("Validate") == std::string::npos) w.insert(l);
        return w;
    }
};

// Our date tags in exiftool's listing (maker notes left out).
std::vector<std::string> OurDates(const std::vector<std::string>& lines) {
    // Matching is by substring on the whole line, so any tag whose name contains these words
    // counts. Maker note lines are excluded because the maker note blob is left as written.
    std::vector<std::string> ours;
    for (const std::string& line : lines) {
        const bool isOurs = line.find("DateTimeOriginal") != std::string::npos ||
                            line.find("CreateDate") != std::string::npos ||
                            line.find("ModifyDate") != std::string::npos ||
                            line.find("XMP-tiff] DateTime") != std::string::npos;
        if (isOurs && line.find("[MakerNotes]") == std::string::npos) ours.push_back(line);
    }
    return ours;
}

TEST_F(RawExiftool, EveryCopyReadsTheNewDateAndValidationAddsNothing) {
    std::vector<std::pair<std::string, Bytes>> cases;
    for (const RawPreset& p : kRawPresets) {
        // Nef and Pef are built big-endian and the rest little-endian, so both byte orders pass
        // through the writer.
        const bool big = p.kind == RawKind::Nef || p.kind == RawKind::Pef;
        cases.push_back({std::string("a") + p.extension,
                         RawFile(p.kind, big ? ByteOrder::Big : ByteOrder::Little).build()});
    }
    cases.push_back({"a.raf", RafFile()});
    {
        // A TIFF as ImageMagick and exiftool lay it out.
        std::ifstream f(std::string(KORV_SOURCE_DIR) + "/tests/fixtures/photo/raw/tool_made.dng",
                        std::ios::binary);
        cases.push_back({"tool_made.dng", Bytes(std::istreambuf_iterator<char>(f), {})});
        // Guards against a missing fixture, which would read as empty bytes.
        ASSERT_GT(cases.back().second.size(), 1000u);
    }
    for (const auto& [fileName, bytes] : cases) {
        SCOPED_TRACE(fileName);
        const std::string before = save(bytes, "before-" + fileName);
        const std::wstring name = L"C:\\photos\\" + std::wstring(fileName.begin(), fileName.end());
        volume.put(name, bytes);
        ASSERT_TRUE(WritePhotoDate(volume, name, DT(2016, 1, 2, 3, 4, 5, 7), services).ok());
        const std::string after = save(volume.bytes(name), fileName);
        const std::vector<std::string> was = OurDates(dates(before)), now = OurDates(dates(after));
        // At least three dates before the write keeps the check from passing on an empty list. An
        // equal count afterwards means no copy was lost or added.
        EXPECT_GE(was.size(), 3u);
        EXPECT_EQ(now.size(), was.size());
        for (const std::string& line : now)
            EXPECT_NE(line.find("2016:01:02 03:04:05"), std::string::npos) << line;
        const std::set<std::string> old = warnings(before);
        // Only warnings absent before the write fail the test; old warnings may go away.
        for (const std::string& w : warnings(after))
            EXPECT_TRUE(old.count(w)) << "new warning: " << w;
    }
}

#else

// Keeps the test name present on Windows, reported as skipped.
TEST(RawExiftool, EveryCopyReadsTheNewDateAndValidationAddsNothing) {
    GTEST_SKIP() << "exiftool runs in the native build only";
}

#endif

}  // namespace
}  // namespace korv::test
