// The photos the store writes, read back by exiftool (native builds only).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <unistd.h>

#include "engine/photo/exif_data.h"
#include "shell_output.h"
#include "tool_folder.h"
#include "engine/photo/jpeg_segments.h"
#include "photo_test_util.h"

namespace korv::test {
namespace {

#ifndef _WIN32

// A set drops duplicates and order, so callers can only ask whether a line occurs.
std::set<std::string> Lines(const std::string& text) {
    const std::vector<std::string> lines = LinesOf(text);
    return {lines.begin(), lines.end()};
}

// Saves the photo before and after a store write into the tool folder, runs exiftool on both
// copies, and compares expected tag lines, warnings and the validation verdict.
class ExiftoolOracle : public WithToolFolder<PhotoStoreTest> {
protected:
    ExiftoolOracle() : WithToolFolder("photo-oracle", {"/usr/bin/exiftool"}) {}
    // Group names (-G1) and duplicates (-a) are asked for, so each expected line, with its
    // "[Group]" prefix and padded tag name, can be found as a substring of this one output.
    std::string tags(const std::string& file) {
        return Shell(
            "exiftool -s -G1 -a -DateTimeOriginal -CreateDate -ModifyDate -SubSecTimeOriginal "
            "-SubSecTimeDigitized -SubSecTime -XMP-exif:all -XMP-tiff:all -ExifIFD:ExifImageWidth "
            "-ExifIFD:ExifImageHeight '" +
            file + "'");
    }
    // Stderr is folded in with 2>&1, so messages printed there also count as lines of the set.
    std::set<std::string> warnings(const std::string& file) {
        // The file name appears in no line of this output.
        return Lines(Shell("exiftool -validate -warning -a -s '" + file + "' 2>&1"));
    }

    // Writes `photo`, then checks exiftool's view of it against `expected`
    // lines and that validation reports nothing new.
    void check(const Bytes& photo, TDateTime value, const std::vector<std::string>& expected) {
        // The untouched photo is saved first; its warnings and verdict are the baseline for the
        // written copy.
        const std::string before = save(photo, "before.jpg");
        put(photo);
        // Every date is set to the given value; a refusal ends the check here.
        ASSERT_TRUE(write(value));
        const std::string after = save(file(), "after.jpg");
        const std::string seen = tags(after);
        // Substring matching allows the output to hold more tags than the expected list.
        for (const auto& line : expected)
            EXPECT_NE(seen.find(line), std::string::npos) << line << "\nin:\n" << seen;
        const std::set<std::string> old = warnings(before);
        // Lines naming Validate are skipped here because the verdict is compared on its own below.
        for (const auto& w : warnings(after))
            if (w.find("Validate") == std::string::npos)
                EXPECT_TRUE(old.count(w)) << "new warning: " << w;
        // Validation itself says OK or the same verdict as before.
        const std::string verdictBefore = Shell("exiftool -s3 -validate '" + before + "'");
        const std::string verdictAfter = Shell("exiftool -s3 -validate '" + after + "'");
        // Only an OK before requires an OK after; a file that already failed validation may keep
        // any verdict.
        if (verdictBefore.rfind("OK", 0) == 0)
            EXPECT_EQ(verdictAfter.substr(0, 2), "OK") << verdictAfter;
    }
};

// The 7 milliseconds of the value must show up as "007" in the three sub-second tags and as ".007"
// in the XMP twins, while the Exif date texts keep whole seconds.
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
          DT(2016, 1, 2, 3, 4, 5, 7),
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

// A big-endian block with dates stored without terminators, beside a maker note, Interop and GPS
// directories, a large thumbnail and an ICC segment; after the write, the XMP date that held "1"
// must read as a full date and the XMP width must still be 4000.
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
          DT(2016, 1, 2, 3, 4, 5),
          {"[ExifIFD]       DateTimeOriginal                : 2016:01:02 03:04:05",
           "[IFD0]          ModifyDate                      : 2016:01:02 03:04:05",
           "[XMP-exif]      DateTimeOriginal                : 2016:01:02 03:04:05",
           "[ExifIFD]       ExifImageWidth                  : 4000",
           "[ExifIFD]       ExifImageHeight                 : 3000",
           "[XMP-exif]      ExifImageWidth                  : 4000"});
}

// First case: a short XMP date of "1" must become a full date text while the packet stays in its
// segment, which is followed by an ICC segment.
TEST_F(ExiftoolOracle, ReadsPacketsThatGrowInPlaceOrMoveOutOfIfd0) {
    TiffBlock grown;
    grown.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    check(Jpeg({JfifSegment(), ExifSegment(grown.build()),
                XmpSegment(CompactXmpPacket("exif:DateTimeOriginal=\"1\"")), IccSegment()}),
          DT(2016, 1, 2, 3, 4, 5),
          {"[ExifIFD]       DateTimeOriginal                : 2016:01:02 03:04:05",
           "[XMP-exif]      DateTimeOriginal                : 2016:01:02 03:04:05"});

    TiffBlock t;
    const std::string packet = XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56"}});
    // Second case: the packet exists only as the value of an IFD0 entry of type 1 with one count
    // per packet byte, and there is no XMP segment, yet exiftool must read the shifted XMP date
    // afterwards.
    t.ifd0 = {TagEntry{
        0x02BC, 1, static_cast<uint32_t>(packet.size()), Bytes(packet.begin(), packet.end()), {}}};
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    check(Jpeg({JfifSegment(), ExifSegment(t.build())}), DT(2016, 1, 2, 3, 4, 5),
          {"[ExifIFD]       DateTimeOriginal                : 2016:01:02 03:04:05",
           "[XMP-exif]      DateTimeOriginal                : 2016:01:02 03:04:05"});
}

// ---- A shift keeps everything but the dates ------------------------------

// Every date moves by `ms` from its own value.
PhotoDateMapping ShiftBy(int64_t ms) {
    // A date that DateTimeToMs cannot convert maps to nullopt instead of a shifted value.
    return [ms](TDateTime v) -> std::optional<TDateTime> {
        int64_t at = 0;
        if (!DateTimeToMs(v, at)) return std::nullopt;
        return MsToDateTime(at + ms);
    };
}
// One hour in milliseconds: 3,600,000.
constexpr int64_t kHour = 3600 * 1000;

// The second word of a "-s -G1" line is the tag name; matching it exactly keeps tags such as
// GPSDateStamp among the lines that must not change.
bool IsDateTagLine(const std::string& line) {
    static const char* kNames[] = {"DateTimeOriginal",    "CreateDate", "ModifyDate",
                                   "DateTimeDigitized",   "DateTime",   "SubSecTimeOriginal",
                                   "SubSecTimeDigitized", "SubSecTime"};
    std::istringstream in(line);
    std::string group, name;
    in >> group >> name;
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Where the image data begins: the start-of-scan marker.
size_t ScanStart(const Bytes& photo) {
    // Stays at photo.size() when no scan marker is found, so the image-data comparison then covers
    // an empty tail; if several appear, the last one wins.
    MemorySource src(photo.data(), photo.size());
    size_t at = photo.size();
    ScanJpegSegments(src, 0, [&](const JpegSegment& s) {
        if (s.marker == jpeg::kSOS) at = static_cast<size_t>(s.offset);
        return true;
    });
    return at;
}

// Adds checks that a shift keeps everything except the dates: tag dumps without date lines, image
// data bytes, warnings, and, where values were appended, each byte of the old TIFF block.
class Fidelity : public ExiftoolOracle {
protected:
    // The tags of a file as exiftool dumps them, without the file system's
    // own and without the dates a shift is asked to change (padding, which
    // the rewrite drops, holds nothing).
    std::vector<std::string> otherTags(const std::string& file) {
        // Unknown tags are included (-u) and composite ones left out (-e); because Lines returns a
        // set, the vector comes out sorted without duplicates, so before and after compare with
        // ==.
        std::vector<std::string> out;
        for (const auto& l : Lines(Shell("exiftool -a -u -G1 -s -e '" + file + "'")))
            if (l.rfind("[System]", 0) != 0 && l.rfind("[ExifTool]", 0) != 0 &&
                l.find(" FileSize ") == std::string::npos &&
                l.find(" Padding ") == std::string::npos &&  // the rewrite drops it, and only it
                !IsDateTagLine(l))
                out.push_back(l);
        return out;
    }

    // Shifts `photo` and checks: the expected date lines, every other tag as
    // before, the image data byte for byte, and no new validation warning.
    void shiftKeepsTheRest(const Bytes& photo, const std::vector<std::string>& expected,
                           const PhotoDateMapping& shift = ShiftBy(kHour)) {
        // The default shift is one hour later.
        const std::string before = save(photo, "before.jpg");
        put(photo);
        const PhotoWriteResult r = write(shift);
        // A refusal prints the failure code as a number.
        ASSERT_TRUE(r.ok()) << static_cast<int>(r.failure);
        const std::string after = save(file(), "after.jpg");
        const std::string seen = tags(after);
        for (const auto& line : expected)
            EXPECT_NE(seen.find(line), std::string::npos) << line << "\nin:\n" << seen;
        // Any non-date tag that is added, lost or changed fails here.
        EXPECT_EQ(otherTags(after), otherTags(before));
        // Comparing from each file's scan marker to its end tolerates metadata that grows before
        // the scan, but not any change to the image data.
        const size_t scanBefore = ScanStart(photo), scanAfter = ScanStart(file());
        EXPECT_TRUE(std::equal(photo.begin() + static_cast<long>(scanBefore), photo.end(),
                               file().begin() + static_cast<long>(scanAfter), file().end()))
            << "image data changed";
        // The same warning rule as in check: only warnings the original already had may appear.
        const std::set<std::string> old = warnings(before);
        for (const auto& w : warnings(after))
            if (w.find("Validate") == std::string::npos)
                EXPECT_TRUE(old.count(w)) << "new warning: " << w;
    }

    // After a shift that had to append values: every byte of the old TIFF
    // block is as it was, except the entries and in-place values of the
    // date and sub-second tags.
    void oldBlockKeptExceptDates(const Bytes& before) {
        // Both copies are parsed; the new block must be larger, which shows that values were
        // appended and not only patched in place.
        TExifData was, now;
        ASSERT_TRUE(was.LoadFromBytes(before.data(), before.size()));
        ASSERT_TRUE(now.LoadFromBytes(file().data(), file().size()));
        ASSERT_GT(now.tiffBlock.size(), was.tiffBlock.size());
        std::vector<bool> mayChange(was.tiffBlock.size(), false);
        for (const auto& sec : was.sections)
            for (const auto& t : sec.tags) {
                if (t.id != 0x9003 && t.id != 0x9004 && t.id != 0x0132 && t.id != 0x9290 &&
                    t.id != 0x9291 && t.id != 0x9292)
                    continue;
                // An IFD entry is 12 bytes; a value of four bytes or less sits inside the entry,
                // so only longer values have a separate area that may change.
                for (uint32_t i = 0; i < 12; ++i) mayChange[t.entryOffset + i] = true;
                if (t.sourceSize > 4)
                    for (uint32_t i = 0; i < t.sourceSize; ++i)
                        mayChange[t.sourceOffset + i] = true;
            }
        // Only the old block's length is compared; bytes beyond it are new.
        for (size_t i = 0; i < was.tiffBlock.size(); ++i)
            if (!mayChange[i]) ASSERT_EQ(now.tiffBlock[i], was.tiffBlock[i]) << "block byte " << i;
        // The appended values start at word boundaries.
        for (const auto& sec : now.sections)
            for (const auto& t : sec.tags)
                if (t.sourceSize > 4 && t.sourceOffset >= was.tiffBlock.size())
                    EXPECT_EQ(t.sourceOffset % 2, 0u);
    }
};

// Each date moves from its own value: ModifyDate 04:05:06 becomes 05:05:06 while DateTimeOriginal
// 12:34:56 becomes 13:34:56, and the sub-second tags stay as they were.
TEST_F(Fidelity, AnOffsetMovesEachDateFromItsOwnValue) {
    TiffBlock t;
    t.ifd0 = {Ascii(0x010F, "Maker"), Ascii(0x0132, "2016:02:03 04:05:06")};
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56"), Ascii(0x9004, "2015:08:13 12:35:07"),
              Ascii(0x9291, "120"), Ascii(0x9292, "5")};
    const std::string packet = XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56.12"},
                                          {"exif:DateTimeDigitized", "2015-08-13T12:35:07.5"},
                                          {"tiff:DateTime", "2016-02-03T04:05:06"}},
                                         800);
    shiftKeepsTheRest(Jpeg({JfifSegment(), ExifSegment(t.build()), XmpSegment(packet)}),
                      {"[ExifIFD]       DateTimeOriginal                : 2015:08:13 13:34:56",
                       "[ExifIFD]       CreateDate                      : 2015:08:13 13:35:07",
                       "[IFD0]          ModifyDate                      : 2016:02:03 05:05:06",
                       "[ExifIFD]       SubSecTimeOriginal              : 120",
                       "[ExifIFD]       SubSecTimeDigitized             : 5",
                       "[XMP-exif]      DateTimeOriginal                : 2015:08:13 13:34:56.120",
                       "[XMP-exif]      DateTimeDigitized               : 2015:08:13 13:35:07.500",
                       "[XMP-tiff]      DateTime                        : 2016:02:03 05:05:06"});
}

// The offsets -04:00 and Z are kept as written; only the clock time moves by an hour.
TEST_F(Fidelity, XmpDatesKeepTheirTimeZone) {
    TiffBlock t;
    t.ifd0 = {Ascii(0x0132, "2015:08:13 09:52:01")};
    t.exif = {Ascii(0x9003, "2015:08:13 09:52:01")};
    const std::string packet = XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T09:52:01-04:00"},
                                          {"tiff:DateTime", "2015-08-13T09:52:01Z"}},
                                         100);
    shiftKeepsTheRest(
        Jpeg({ExifSegment(t.build()), XmpSegment(packet)}),
        {"[XMP-exif]      DateTimeOriginal                : 2015:08:13 10:52:01-04:00",
         "[XMP-tiff]      DateTime                        : 2015:08:13 10:52:01Z"});
}

// The whole packet is compared byte for byte, so the history's when date, 2015-08-14T10:00:00,
// must stay unchanged while only the original date moves.
TEST_F(Fidelity, TheXmpPacketChangesInItsDateCharactersOnly) {
    // Struct fields as attributes of a nested element and of rdf:li, the
    // toolkit attribute, a comment and odd layout: all must stay.
    const std::string packet =
        "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='XMP Core 5.5.0'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        " <rdf:Description rdf:about=''\n"
        "  xmlns:exif='http://ns.adobe.com/exif/1.0/' "
        "xmlns:xmpMM='http://ns.adobe.com/xap/1.0/mm/'\n"
        "  xmlns:stEvt='http://ns.adobe.com/xap/1.0/sType/ResourceEvent#'\n"
        "  exif:DateTimeOriginal='2015-08-13T12:34:56'>\n"
        "  <!-- kept as it is -->\n"
        "  <exif:Flash><rdf:Description exif:Fired='False' exif:Mode='2'/></exif:Flash>\n"
        "  <xmpMM:History><rdf:Seq><rdf:li stEvt:action='saved' "
        "stEvt:when='2015-08-14T10:00:00'/></rdf:Seq>"
        "</xmpMM:History>\n"
        " </rdf:Description>\n"
        "</rdf:RDF>\n"
        "</x:xmpmeta>\n" +
        std::string(300, ' ') + "\n<?xpacket end='w'?>";
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    const Bytes photo = Jpeg({ExifSegment(t.build()), XmpSegment(packet)});
    shiftKeepsTheRest(photo,
                      {"[XMP-exif]      DateTimeOriginal                : 2015:08:13 13:34:56",
                       "[XMP-exif]      FlashFired                      : False"});
    // An unchanged size shows the shift was patched in place.
    ASSERT_EQ(file().size(), photo.size());
    std::string expected = packet;
    // The first "T12:34:56" is the DateTimeOriginal attribute; the history date has no such text,
    // so one replacement gives the whole expected packet.
    expected.replace(expected.find("T12:34:56"), 9, "T13:34:56");
    EXPECT_NE(Find(file(), expected), std::string::npos);
}

// Reading first shows that the unterminated "331" counts as 331 ms of the date.
TEST_F(Fidelity, SubSecondsAndPaddedDatesKeepTheirBytes) {
    // Three sub-second digits without terminator; a date padded with two NULs.
    TiffBlock t;
    t.ifd0 = {Ascii(0x0132, std::string("2015:08:13 12:34:56\0", 20))};
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56"), Ascii(0x9291, "331", false),
              Ascii(0x9290, "331", false)};
    const Bytes photo = Jpeg({ExifSegment(t.build())});
    put(photo);
    EXPECT_EQ(Ms(read().value), Ms(DT(2015, 8, 13, 12, 34, 56, 331)));
    shiftKeepsTheRest(photo,
                      {"[ExifIFD]       DateTimeOriginal                : 2015:08:13 13:34:56",
                       "[IFD0]          ModifyDate                      : 2015:08:13 13:34:56",
                       "[ExifIFD]       SubSecTimeOriginal              : 331"});
    // The expected photo is rebuilt with the shifted texts and the same layout; whole-file
    // equality means the NUL padding and sub-second bytes came through untouched.
    t.ifd0 = {Ascii(0x0132, std::string("2015:08:13 13:34:56\0", 20))};
    t.exif[0] = Ascii(0x9003, "2015:08:13 13:34:56");
    EXPECT_EQ(file(), Jpeg({ExifSegment(t.build())}));  // only the date characters changed
}

// The file stops three bytes after the scan marker starts, inside the scan header's length field,
// and the shift must still succeed with every other tag kept.
TEST_F(Fidelity, AFileEndingInsideTheScanHeaderIsShifted) {
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    const Bytes whole = Jpeg({ExifSegment(t.build())});
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(ScanStart(whole) + 3));
    shiftKeepsTheRest(cut,
                      {"[ExifIFD]       DateTimeOriginal                : 2015:08:13 13:34:56"});
}

// Structures the store does not know, each beside a date without room (19
// characters, no terminator) so that the new date text must be appended.
TEST_F(Fidelity, AppendingANewValueKeepsWhatTheStoreDoesNotKnow) {
    const auto L = ByteOrder::Little;
    struct Case {
        const char* what;
        std::function<Bytes()> block;
    };
    // Sixteen declared bytes; bytes 4 to 7 are overwritten below with a TIFF offset that points
    // past the note.
    const Bytes note = {'M', 'K', 'R', 0, 1, 0, 0, 0, 0, 0, 0, 0, 'n', 'o', 't', 'e'};
    const Case cases[] = {
        {"maker note values stored after its declared bytes",
         [&] {
             TiffBlock t;
             t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false), Undefined(0x927C, note)};
             t.gapAfterExif = 40;
             Bytes b = t.build();
             uint32_t mn = 0;
             for (auto [id, at] : t.exifDataOffsets)
                 if (id == 0x927C) mn = at;
             const std::string preview = "PREVIEW-AT-TIFF-OFFSET";
             // The preview lies just past the note's declared bytes, inside the gap, so only the
             // note's own pointer reaches it; appending a date must neither move nor overwrite it.
             std::copy(preview.begin(), preview.end(), b.begin() + mn + note.size());
             PutU32(&b[mn + 4], static_cast<uint32_t>(mn + note.size()),
                    L);  // the note points there
             return b;
         }},
        {"a thumbnail in strips",
         [&] {
             TiffBlock t;
             t.ifd0 = {Ascii(0x010F, "Maker")};
             t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false)};
             t.gapAfterExif = 50;  // the date's 19 bytes, a pad byte, the strip
             t.ifd1 = {Short(0x0100, 4, L), Short(0x0101, 4, L),  Short(0x0103, 1, L),
                       Short(0x0106, 2, L), Raw(0x0111, 4, 1, 0), Short(0x0115, 3, L),
                       Long(0x0117, 48, L)};
             Bytes b = t.build();
             // The first build only locates the date value; the second puts the real strip offset
             // in, which keeps the layout because the entry's size does not change.
             const uint32_t strip = t.exifDataOffsets.back().second + 20;
             t.ifd1[4] = Raw(0x0111, 4, 1, strip);
             b = t.build();
             // A distinct pattern over the 48 declared strip bytes makes any move or overwrite of
             // the strip show up in the byte check.
             for (uint32_t i = 0; i < 48; ++i) b[strip + i] = static_cast<uint8_t>(0x40 + i);
             return b;
         }},
        {"a thumbnail whose length runs a byte past the segment",
         [&] {
             TiffBlock t;
             t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false)};
             t.thumbnail = TinyImage();
             Bytes b = t.build();
             // IFD0 starts at offset 8 in these blocks; its next-directory link follows the
             // two-byte count and the 12-byte entries.
             const uint32_t ifd1 = GetU32(&b[8 + 2 + 12 * GetU16(&b[8], L)], L);
             const uint16_t n = GetU16(&b[ifd1], L);
             for (uint16_t i = 0; i < n; ++i) {
                 uint8_t* e = &b[ifd1 + 2 + 12 * i];
                 // Lengthening the 0x0202 entry by one makes the thumbnail's declared end run a
                 // byte past the block.
                 if (GetU16(e, L) == 0x0202) PutU32(e + 8, GetU32(e + 8, L) + 1, L);
             }
             return b;
         }},
        {"a private directory behind an unknown pointer tag, an Interop pointer back at IFD0",
         [&] {
             TiffBlock t;
             // The 0xC7A1 entry gets its real target after the second build, and the Interop
             // pointer's value of 8 points back at IFD0.
             t.ifd0 = {Ascii(0x010F, "Maker"), Raw(0xC7A1, 4, 1, 0)};
             t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false), Raw(0xA005, 4, 1, 8)};
             t.gapAfterExif = 20;
             Bytes b = t.build();
             const uint32_t dir = t.exifDataOffsets.back().second + 20;
             t.ifd0[1] = Raw(0xC7A1, 4, 1, dir);
             b = t.build();
             // One entry: tag 0x0001, type 3, count 1, value 0x1234, in a directory that only the
             // unknown tag points to.
             PutU16(&b[dir], 1, L);
             PutU16(&b[dir + 2], 0x0001, L);
             PutU16(&b[dir + 4], 3, L);
             PutU32(&b[dir + 6], 1, L);
             PutU16(&b[dir + 10], 0x1234, L);
             return b;
         }},
        {"a GPS directory with one bad entry",
         [&] {
             TiffBlock t;
             t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false)};
             // The entry with type 99 is the bad one; that is not a TIFF type.
             t.gps = {TagEntry{0x0000, 1, 4, {2, 3, 0, 0}, {}}, Ascii(0x0001, "N"),
                      Raw(0x0003, 99, 1, 7), Ascii(0x0009, "A")};
             return t.build();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes photo = Jpeg({JfifSegment(), ExifSegment(c.block()), IccSegment()});
        shiftKeepsTheRest(
            photo, {"[ExifIFD]       DateTimeOriginal                : 2015:08:13 13:34:56"});
        // Besides the tag dump, each byte of the old block outside date entries and values must be
        // unchanged.
        oldBlockKeptExceptDates(photo);
    }
}

// A segment too full to grow leaves only the rewrite, which drops the
// padding: it writes word-aligned values, and refuses what it cannot keep.
TEST_F(Fidelity, TheRewriteAlignsValuesAndRefusesWhatItCannotKeep) {
    const auto L = ByteOrder::Little;
    auto full = [&](bool strips) {
        TiffBlock t;
        t.ifd0 = {Ascii(0x010F, "Makr"), Ascii(0x0110, "Model 7")};  // odd sizes: odd offsets
        t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false), Undefined(0x9286, Bytes(9, 'c')),
                  Undefined(0xEA1C, Bytes(100, 0))};
        if (strips) t.ifd1 = {Short(0x0103, 1, L), Raw(0x0111, 4, 1, 8), Long(0x0117, 4, L)};
        // Six bytes go to the segment's Exif header, so room is what the block can still grow by.
        const size_t room = jpeg::kMaxSegmentData - 6 - t.build().size();
        // The padding grows by room - 3, leaving three bytes of the segment free, too few for a
        // new date text, so only the rewrite is left.
        Bytes padding(100 + room - 3, 0);
        PutU16(padding.data(), 0xEA1C, L);
        t.exif[2] = Undefined(0xEA1C, padding);
        return Jpeg({ExifSegment(t.build())});
    };

    // With a strip pointing at offset 8, the block's own directory area, the store must refuse
    // with CannotKeep and leave the file exactly as it was.
    const Bytes refused = full(true);
    put(refused);
    EXPECT_EQ(write(ShiftBy(kHour)).failure, PhotoFailure::CannotKeep);
    EXPECT_EQ(file(), refused);

    // Without strips, the rewrite succeeds and must leave no "Odd offset" warning, although the
    // odd-sized Make and Model values give odd offsets in the input.
    shiftKeepsTheRest(full(false),
                      {"[ExifIFD]       DateTimeOriginal                : 2015:08:13 13:34:56"});
    for (const auto& w : warnings(save(file(), "after.jpg")))
        EXPECT_EQ(w.find("Odd offset"), std::string::npos) << w;
}

#else

// Stands in for the exiftool tests on builds where the tool cannot run, and is always skipped.
TEST(ExiftoolOracle, NeedsANativeBuild) {
    GTEST_SKIP() << "exiftool runs in the native build only";
}

#endif

}  // namespace
}  // namespace korv::test
