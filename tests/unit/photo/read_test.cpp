/*
 * Checks how dates are read from photos: most tests build a TIFF block, wrap it in a JPEG Exif
 * segment, store it through the PhotoStoreTest fixture and check what ReadPhotoDate reports.
 * Others call ReadTiffDirectory, ReadTiffBlock and TExifData directly on built bytes to pin down
 * how broken directories and entries are handled. Each table-driven test runs its cases under
 * SCOPED_TRACE so a failure names the case.
 */
#include <functional>

#include "engine/photo/exif_data.h"
#include "engine/photo/photo_error.h"
#include "engine/photo/tiff_reader.h"
#include "photo_test_util.h"

namespace korv::test {
namespace {

using PhotoRead = PhotoStoreTest;

// The cases show the order of choice: DateTimeOriginal (0x9003), then DateTimeDigitized (0x9004),
// then IFD0 DateTime (0x0132). An unusable candidate passes the choice on to the next tag instead
// of ending the read.
TEST_F(PhotoRead, TakesTheFirstValidDateTagWithItsSubSeconds) {
    struct Case {
        const char* what;
        std::function<void(TiffBlock&)> setup;
        bool hasDate, accepted;
        // Only compared when accepted is true, so rejected cases leave it at 0.
        int64_t expectMs;  // when accepted
    };
    const Case cases[] = {
        {"original, count 20",
         [](TiffBlock& t) { t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")}; }, true, true,
         Ms(DT(2015, 8, 13, 12, 34, 56))},
        {"original, count 19 without null, big-endian",
         [](TiffBlock& t) {
             t.order = ByteOrder::Big;
             t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false)};
         },
         true, true, Ms(DT(2015, 8, 13, 12, 34, 56))},
        {"zero original falls back to digitized",
         [](TiffBlock& t) {
             // An all-zero date counts as absent, so the digitized date wins.
             t.exif = {Ascii(0x9003, "0000:00:00 00:00:00"), Ascii(0x9004, "2001:02:03 04:05:06")};
         },
         true, true, Ms(DT(2001, 2, 3, 4, 5, 6))},
        {"blank original and digitized fall back to DateTime",
         [](TiffBlock& t) {
             t.ifd0 = {Ascii(0x0132, "1999:12:31 23:59:59")};
             t.exif = {Ascii(0x9003, std::string(19, ' ')), Ascii(0x9004, "")};
         },
         true, true, Ms(DT(1999, 12, 31, 23, 59, 59))},
        {"not a calendar date, then an UNDEFINED original: DateTime",
         [](TiffBlock& t) {
             t.ifd0 = {Ascii(0x0132, "2020:01:01 00:00:00")};
             // The original is not a calendar date (30 February), and the digitized entry is type
             // 7 rather than ASCII, so its valid-looking text is ignored and DateTime is used.
             t.exif = {
                 Ascii(0x9003, "2015:02:30 12:00:00"),
                 TagEntry{0x9004,
                          7,
                          20,
                          Bytes(std::begin("2015:08:13 12:34:56"), std::end("2015:08:13 12:34:56")),
                          {}}};
         },
         true, true, Ms(DT(2020, 1, 1))},
        {"separators other than ':' in the time are accepted",
         [](TiffBlock& t) { t.exif = {Ascii(0x9003, "2015:08:13T12.34.56")}; }, true, true,
         Ms(DT(2015, 8, 13, 12, 34, 56))},
        {"date before 1601: present but not accepted",
         [](TiffBlock& t) { t.exif = {Ascii(0x9003, "1500:01:01 00:00:00")}; }, true, false, 0},
        {"sub-second '5' is 500 ms",
         [](TiffBlock& t) {
             // The sub-second digits are a decimal fraction, so "5" is 0.5 s, not 5 ms.
             t.exif = {Ascii(0x9003, "2015:08:13 12:34:56"), Ascii(0x9291, "5")};
         },
         true, true, Ms(DT(2015, 8, 13, 12, 34, 56, 500))},
        {"sub-second keeps three digits",
         [](TiffBlock& t) {
             // Digits past the third are dropped, not rounded: "123456" gives 123 ms.
             t.exif = {Ascii(0x9003, "2015:08:13 12:34:56"), Ascii(0x9291, "123456")};
         },
         true, true, Ms(DT(2015, 8, 13, 12, 34, 56, 123))},
        {"sub-second of count 1 and non-digits add nothing",
         [](TiffBlock& t) {
             t.ifd0 = {Ascii(0x0132, "2015:08:13 12:34:56")};
             // 0x9290 starts with a non-digit and 0x9291 holds only its terminator (count 1), so
             // neither adds milliseconds to the DateTime.
             t.exif = {Ascii(0x9290, "x1"), Ascii(0x9291, "")};
         },
         true, true, Ms(DT(2015, 8, 13, 12, 34, 56))},
        {"sub-second '331' of count 3 without terminator keeps its last digit",
         [](TiffBlock& t) {
             // With no terminator, all three bytes are digits; none is taken for a terminator.
             t.exif = {Ascii(0x9003, "2015:08:13 12:34:56"), Ascii(0x9291, "331", false)};
         },
         true, true, Ms(DT(2015, 8, 13, 12, 34, 56, 331))},
        {"date text padded with two NULs (count 21)",
         [](TiffBlock& t) { t.exif = {Ascii(0x9003, std::string("2015:08:13 12:34:56\0", 20))}; },
         true, true, Ms(DT(2015, 8, 13, 12, 34, 56))},
        {"date text followed by more than padding is no date",
         [](TiffBlock& t) {
             t.ifd0 = {Ascii(0x0132, "2001:02:03 04:05:06")};
             t.exif = {Ascii(0x9003, "2015:08:13 12:34:56 ")};
             // Byte 20 is the terminator after the trailing space; turning it into 'X' leaves " X"
             // after the date, which is more than padding, so the reader falls back to DateTime.
             t.exif[0].data[20] = 'X';
         },
         true, true, Ms(DT(2001, 2, 3, 4, 5, 6))},
        {"no date tag at all", [](TiffBlock& t) { t.ifd0 = {Short(0x0112, 1, ByteOrder::Little)}; },
         false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TiffBlock t;
        c.setup(t);
        // The JFIF segment sits ahead of the Exif segment, so the reader has to look past the
        // first APP segment.
        put(Jpeg({JfifSegment(), ExifSegment(t.build())}));
        const PhotoDateResult r = read();
        EXPECT_EQ(r.hasDate, c.hasDate);
        EXPECT_EQ(r.accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(Ms(r.value), c.expectMs);
        }
    }
}

TEST_F(PhotoRead, AnythingButAReadableJpegWithExifGivesNoDate) {
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    const Bytes good = Jpeg({ExifSegment(t.build())});
    // 60 bytes keep the start of the Exif segment but end inside its TIFF block.
    Bytes truncated(good.begin(), good.begin() + 60);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    Bytes tiffFile = t.build();
    Bytes badLength = good;
    // Bytes 4 and 5 are the big-endian length of the first segment after SOI and its marker;
    // 0x0001 cannot even cover the length field itself.
    badLength[4] = 0;
    badLength[5] = 1;  // a segment length below 2
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"no APP1 segment", TinyImage()},         {"PNG under a JPEG name", png},
        {"TIFF under a JPEG name", tiffFile},     {"cut inside the Exif segment", truncated},
        {"impossible segment length", badLength}, {"empty file", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.bytes);
        EXPECT_FALSE(read().hasDate);
    }
    // A path with no file behind it also gives no date rather than an exception.
    EXPECT_FALSE(ReadPhotoDate(volume, L"C:\\photos\\missing.jpg").hasDate);
}

TEST_F(PhotoRead, AFileEndingInsideTheScanHeaderKeepsItsMetadata) {
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    const Bytes whole = Jpeg({ExifSegment(t.build())});
    // The search finds the start-of-scan marker (FF DA), which follows all metadata segments.
    const size_t sos = Find(whole, "\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    put(Bytes(whole.begin(),
              whole.begin() + static_cast<long>(sos + 3)));  // marker and one length byte
    EXPECT_EQ(Ms(read().value), Ms(DT(2015, 8, 13, 12, 34, 56)));
}

TEST_F(PhotoRead, ALockedFileGivesNoDate) {
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    put(Jpeg({ExifSegment(t.build())}));
    ErrorCode e;
    // Opening with share::kNone keeps the reader out until the handle is released by reset().
    auto lock = volume.openFile(path, FileAccess::ReadWrite, share::kNone,
                                Disposition::OpenExisting, e);
    ASSERT_TRUE(lock);
    EXPECT_FALSE(read().hasDate);
    lock.reset();
    EXPECT_TRUE(read().hasDate);
}

TEST_F(PhotoRead, OnlyTheFirstExifSegmentCounts) {
    TiffBlock first, second;
    first.exif = {Ascii(0x9003, "2001:01:01 00:00:00")};
    second.exif = {Ascii(0x9003, "2002:02:02 00:00:00")};
    // A leading APP1 that is neither Exif nor XMP is passed over.
    put(Jpeg(
        {Segment(0xE1, Bytes(20, 'z')), ExifSegment(first.build()), ExifSegment(second.build())}));
    EXPECT_EQ(Ms(read().value), Ms(DT(2001, 1, 1)));
}

TEST(TiffDirectory, CutsAnOverlongCountToWhatFits) {
    TiffBlock t;
    t.ifd0 = {Short(0x0112, 1, ByteOrder::Little), Short(0x0128, 2, ByteOrder::Little)};
    Bytes b = t.build();
    // IFD0 starts at offset 8, right after the header, so its entry count is the 16-bit value
    // there.
    PutU16(&b[8], 500, ByteOrder::Little);  // claims 500 entries
    // 8 + 2 + 24 + 5 = 39 bytes: two 12-byte entries fit and the third has only 5 bytes, so
    // reading stops after two.
    b.resize(8 + 2 + 12 * 2 + 5);           // room for two and a bit
    const TiffDirectory d = ReadTiffDirectory(b.data(), b.size(), 8, ByteOrder::Little);
    EXPECT_TRUE(d.truncated);
    ASSERT_EQ(d.tags.size(), 2u);
    EXPECT_EQ(d.tags[1].id, 0x0128);
}

TEST(TiffDirectory, MarksBrokenEntriesAndStopsAtTheSecondBadTypeInARow) {
    const auto L = ByteOrder::Little;
    TiffBlock t;
    // The broken entries: type 99 and type 0 are no TIFF types; 100 LONGs (400 bytes) at 0xFFFF0
    // lie beyond the block; 0x40000000 RATIONALs of 8 bytes each make 2^33 bytes, which overflows
    // 32 bits.
    t.ifd0 = {Short(0x0100, 1, L),
              Raw(0x0101, 99, 1, 0),
              Short(0x0102, 3, L),
              Raw(0x0103, 4, 100, 0xFFFF0),   // data beyond the block
              Raw(0x0104, 3, 0x0, 0),         // empty SHORT: fine
              Raw(0x0105, 4, 3, 4),           // offset below 8
              Raw(0x0106, 5, 0x40000000, 8),  // count x size overflows
              Raw(0x0107, 0, 1, 0),           // second bad type in a row
              Short(0x0108, 8, L)};
    const Bytes b = t.build();
    const TiffDirectory d = ReadTiffDirectory(b.data(), b.size(), 8, L);
    EXPECT_TRUE(d.badEntries);
    // Each broken entry that is kept is reported as type 7 with count 0. Reading ends at 0x0107,
    // so the valid 0x0108 after it is lost too.
    ASSERT_EQ(d.tags.size(), 7u);  // 0x0107 and 0x0108 dropped
    const bool wellFormed[] = {true, false, true, false, true, false, false};
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.tags[i].wellFormed, wellFormed[i]);
        if (!wellFormed[i]) {
            EXPECT_EQ(d.tags[i].type, 7);
            EXPECT_EQ(d.tags[i].count, 0u);
        }
    }
}

TEST(TiffBlockReader, IgnoresAnErroneousSubDirectoryWithTwoEntriesOrFewer) {
    const auto L = ByteOrder::Little;
    // One good entry plus the bad one makes two entries, and the directory is dropped. Two good
    // entries make three, and all three are kept, the bad one among them.
    for (size_t good : {1u, 2u}) {
        SCOPED_TRACE(good);
        TiffBlock t;
        for (size_t i = 0; i < good; ++i)
            t.exif.push_back(Short(static_cast<uint16_t>(0x9000 + i), 1, L));
        t.exif.push_back(Raw(0x9100, 0, 1, 0));  // one entry of a bad type
        const Bytes b = t.build();
        const TiffContent c = ReadTiffBlock(b.data(), b.size());
        EXPECT_EQ(c.sections[kDetails].tags.size(), good == 1 ? 0u : 3u);
    }
    // The magic 43 marks BigTIFF; ReadTiffBlock throws EPhotoError on it instead of returning
    // empty content.
    const Bytes notTiff = {'I', 'I', 43, 0, 8, 0, 0, 0};
    EXPECT_THROW(ReadTiffBlock(notTiff.data(), notTiff.size()), EPhotoError);
}

TEST(TiffBlockReader, LoadsThumbnailAndXmpFromIfd0) {
    const auto M = ByteOrder::Big;
    TiffBlock t;
    t.order = M;
    const std::string packet = XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56"}});
    t.ifd0 = {TagEntry{
        0x02BC, 1, static_cast<uint32_t>(packet.size()), Bytes(packet.begin(), packet.end()), {}}};
    t.thumbnail = TinyImage();
    TExifData d;
    const Bytes photo = Jpeg({ExifSegment(t.build())});
    ASSERT_TRUE(d.LoadFromBytes(photo.data(), photo.size()));
    EXPECT_EQ(d.order, M);
    EXPECT_EQ(d.thumbnail, TinyImage());
    EXPECT_TRUE(d.xmpFromIfd0);
    // 2 bytes of SOI, 4 of APP1 marker and length, and the 6-byte Exif header put the TIFF block
    // at file offset 12. The Exif segment is first here because there is no JFIF segment.
    EXPECT_EQ(d.offsetBase, 2u + 4u + 6u);
}

}  // namespace
}  // namespace korv::test
