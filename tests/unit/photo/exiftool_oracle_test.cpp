// The photos the store writes, read back by exiftool (native builds only).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>

#include "photo_test_util.h"

namespace korv::test {
namespace {

#ifndef _WIN32

std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.insert(l);
    return lines;
}

class ExiftoolOracle : public PhotoStoreTest {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/bin/exiftool"))
            GTEST_SKIP() << "exiftool is not installed";
        dir = std::filesystem::temp_directory_path() /
              ("korv-photo-oracle-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    std::string save(const Bytes& b, const std::string& name) {
        const std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return p;
    }
    std::string tags(const std::string& file) {
        return Shell(
            "exiftool -s -G1 -a -DateTimeOriginal -CreateDate -ModifyDate -SubSecTimeOriginal "
            "-SubSecTimeDigitized -SubSecTime -XMP-exif:all -XMP-tiff:all -ExifIFD:ExifImageWidth "
            "-ExifIFD:ExifImageHeight '" +
            file + "'");
    }
    std::set<std::string> warnings(const std::string& file) {
        // The file name appears in no line of this output.
        return Lines(Shell("exiftool -validate -warning -a -s '" + file + "' 2>&1"));
    }

    // Writes `photo`, then checks exiftool's view of it against `expected`
    // lines and that validation reports nothing new.
    void check(const Bytes& photo, TDateTime value, const std::vector<std::string>& expected) {
        const std::string before = save(photo, "before.jpg");
        put(photo);
        ASSERT_TRUE(write(value));
        const std::string after = save(file(), "after.jpg");
        const std::string seen = tags(after);
        for (const auto& line : expected)
            EXPECT_NE(seen.find(line), std::string::npos) << line << "\nin:\n" << seen;
        const std::set<std::string> old = warnings(before);
        for (const auto& w : warnings(after))
            if (w.find("Validate") == std::string::npos)
                EXPECT_TRUE(old.count(w)) << "new warning: " << w;
        // Validation itself says OK or the same verdict as before.
        const std::string verdictBefore = Shell("exiftool -s3 -validate '" + before + "'");
        const std::string verdictAfter = Shell("exiftool -s3 -validate '" + after + "'");
        if (verdictBefore.rfind("OK", 0) == 0)
            EXPECT_EQ(verdictAfter.substr(0, 2), "OK") << verdictAfter;
    }

    std::filesystem::path dir;
};

TEST_F(ExiftoolOracle, ReadsThePatchedDatesSubSecondsAndXmpTwins) {
    TiffBlock t;
    t.ifd0 = {Ascii(0x010F, "Maker"), Ascii(0x0110, "Model"), Ascii(0x0132, "2015:08:13 12:34:56")};
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56"),
              Ascii(0x9004, "2015:08:13 12:34:56"),
              Ascii(0x9290, "100"),
              Ascii(0x9291, "100"),
              Ascii(0x9292, "100"),
              Undefined(0x9000, {'0', '2', '3', '2'}),
              Short(0xA002, 24, ByteOrder::Little),
              Short(0xA003, 16, ByteOrder::Little)};
    const std::string packet = XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56"},
                                          {"exif:DateTimeDigitized", "2015-08-13T12:34:56"},
                                          {"tiff:DateTime", "2015-08-13T12:34:56"}},
                                         1500);
    check(Jpeg({JfifSegment(), ExifSegment(t.build()), XmpSegment(packet)}),
          At(2016, 1, 2, 3, 4, 5, 7),
          {"[ExifIFD]       DateTimeOriginal                : 2016:01:02 03:04:05",
           "[ExifIFD]       CreateDate                      : 2016:01:02 03:04:05",
           "[IFD0]          ModifyDate                      : 2016:01:02 03:04:05",
           "[ExifIFD]       SubSecTimeOriginal              : 007",
           "[ExifIFD]       SubSecTimeDigitized             : 007",
           "[ExifIFD]       SubSecTime                      : 007",
           "[XMP-exif]      DateTimeOriginal                : 2016:01:02 03:04:05.007",
           "[XMP-exif]      DateTimeDigitized               : 2016:01:02 03:04:05.007",
           "[XMP-tiff]      DateTime                        : 2016:01:02 03:04:05.007"});
}

TEST_F(ExiftoolOracle, ReadsARewrittenBigEndianPhoto) {
    const auto M = ByteOrder::Big;
    TiffBlock t;
    t.order = M;
    t.ifd0 = {Ascii(0x010F, "Maker"), Ascii(0x0132, "2015:08:13 12:34:56", false),
              Short(0x0128, 2, M)};
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false),
              Undefined(0x9000, {'0', '2', '3', '2'}),
              Short(0xA002, 4000, M),
              Short(0xA003, 3000, M),
              Undefined(0x927C, Bytes(64, 'n')),
              SLong(0xEA1D, 0, M)};
    t.interop = {Ascii(0x0001, "R98")};
    t.gps = {TagEntry{0x0000, 1, 4, {2, 3, 0, 0}, {}}, Ascii(0x0001, "N")};
    t.thumbnail = LargeThumbnail();
    const std::string packet = CompactXmpPacket(
        "exif:DateTimeOriginal=\"1\" exif:PixelXDimension=\"4000\"");
    check(Jpeg({JfifSegment(), ExifSegment(t.build()), XmpSegment(packet), IccSegment()}),
          At(2016, 1, 2, 3, 4, 5),
          {"[ExifIFD]       DateTimeOriginal                : 2016:01:02 03:04:05",
           "[IFD0]          ModifyDate                      : 2016:01:02 03:04:05",
           "[XMP-exif]      DateTimeOriginal                : 2016:01:02 03:04:05.000",
           "[ExifIFD]       ExifImageWidth                  : 24",
           "[ExifIFD]       ExifImageHeight                 : 16",
           "[XMP-exif]      ExifImageWidth                  : 24"});
}

TEST_F(ExiftoolOracle, ReadsPacketsThatGrowInPlaceOrMoveOutOfIfd0) {
    TiffBlock grown;
    grown.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    check(Jpeg({JfifSegment(), ExifSegment(grown.build()),
                XmpSegment(CompactXmpPacket("exif:DateTimeOriginal=\"1\"")), IccSegment()}),
          At(2016, 1, 2, 3, 4, 5),
          {"[ExifIFD]       DateTimeOriginal                : 2016:01:02 03:04:05",
           "[XMP-exif]      DateTimeOriginal                : 2016:01:02 03:04:05.000"});

    TiffBlock t;
    const std::string packet = XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56"}});
    t.ifd0 = {TagEntry{
        0x02BC, 1, static_cast<uint32_t>(packet.size()), Bytes(packet.begin(), packet.end()), {}}};
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    check(Jpeg({JfifSegment(), ExifSegment(t.build())}), At(2016, 1, 2, 3, 4, 5),
          {"[ExifIFD]       DateTimeOriginal                : 2016:01:02 03:04:05",
           "[XMP-exif]      DateTimeOriginal                : 2016:01:02 03:04:05.000"});
}

#else

TEST(ExiftoolOracle, NeedsANativeBuild) {
    GTEST_SKIP() << "exiftool runs in the native build only";
}

#endif

}  // namespace
}  // namespace korv::test
