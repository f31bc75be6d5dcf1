/*
 * Tests that writing a new date into a photo patches the stored file in place when it can. Each
 * test builds a photo from TIFF blocks and JPEG segments, stores it with put, changes it through
 * write, and reads the bytes back with file(). The fixture's volume records each node's writes and
 * can fail on demand. That lets the tests check that refused or failed writes leave the file byte
 * for byte as it was, with no second file behind. XMP packets, whether in their own segment or
 * inside IFD0, are parsed back through PacketOf and XmpValue to check their date properties.
 */
#include "engine/photo/exif_data.h"
#include "engine/photo/xmp_packet.h"
#include "photo_test_util.h"

namespace korv::test {
namespace {

using PhotoWriteInPlace = PhotoStoreTest;

// The XMP packet text of a photo, parsed.
TXMPPacket PacketOf(const Bytes& photo, XmlReader& xml) {
    // A failed load only marks the test as failed; the packet of the partly loaded data is still
    // parsed with the given reader and returned by value.
    TExifData d;
    EXPECT_TRUE(d.LoadFromBytes(photo.data(), photo.size()));
    d.xmp.ensureParsed(&xml);
    return d.xmp;
}

// Maps a missing property to the text "<absent>", so a test can check that a property is absent
// with the same EXPECT_EQ it uses for values.
std::wstring XmpValue(const TXMPPacket& p, const std::wstring& ns, const std::wstring& name) {
    const TXMPProperty* prop = p.find(ns, name);
    return prop ? prop->value : L"<absent>";
}

TEST_F(PhotoWriteInPlace, PatchesOnlyTheDateBytesInBothByteOrders) {
    struct Case {
        const char* what;
        TDateTime value;
        const char* dateText;
        const char* subSec;
    } cases[] = {
        {"whole seconds", DT(2016, 1, 2, 3, 4, 5), "2016:01:02 03:04:05", "000"},
        {"milliseconds go to the sub-second tag", DT(2016, 1, 2, 12, 0, 0, 7),
         "2016:01:02 12:00:00", "007"},
        {"zero writes blanks", 0.0, "                   ", "000"},
    };
    // Every case runs in both byte orders. make builds the same layout with only the date texts
    // and sub-second text changed, so comparing whole files proves that no other byte moved.
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            auto make = [&](const std::string& original, const std::string& dateTime,
                            const std::string& subSec) {
                TiffBlock t;
                t.order = order;
                t.ifd0 = {Ascii(0x010F, "Maker"), Ascii(0x0132, dateTime)};
                t.exif = {Ascii(0x9003, original), Ascii(0x9291, subSec), Short(0xA002, 24, order)};
                // The segments before and after the EXIF segment must come back unchanged too.
                return Jpeg({JfifSegment(), ExifSegment(t.build()), IccSegment()});
            };
            // The starting photo holds the same old date in both date tags and "123" as sub-second
            // text.
            put(make("2015:08:13 12:34:56", "2015:08:13 12:34:56", "123"));
            ASSERT_TRUE(write(c.value));
            // Milliseconds are written as three zero-padded digits, so 7 ms gives "007". A zero
            // value writes 19 blanks, the same length as a date text, so each patch keeps its
            // tag's size.
            EXPECT_EQ(file(), make(c.dateText, c.dateText, c.subSec));
            // The changes lie close together: one write in place.
            EXPECT_EQ(volume.node(path).writes.size(), 1u);
        }
    }
}

TEST_F(PhotoWriteInPlace, InvalidDateTagsAreLeftAlone) {
    auto make = [](const std::string& original, const std::string& digitized,
                   const std::string& dateTime) {
        TiffBlock t;
        t.ifd0 = {Ascii(0x0132, dateTime)};
        t.exif = {Ascii(0x9003, original), Ascii(0x9004, digitized)};
        return Jpeg({ExifSegment(t.build())});
    };
    // One date tag holds zeros and the IFD0 tag holds only blanks and colons; neither is a valid
    // date.
    put(make("0000:00:00 00:00:00", "2015:08:13 12:34:56", "    :  :     :  :  "));
    ASSERT_TRUE(write(DT(2016, 1, 2, 3, 4, 5)));
    // Only the valid digitized date takes the new value; the two invalid texts keep their bytes.
    EXPECT_EQ(file(), make("0000:00:00 00:00:00", "2016:01:02 03:04:05", "    :  :     :  :  "));
}

TEST_F(PhotoWriteInPlace, FilesThatCannotBeWrittenStayAsTheyWereAndSayWhy) {
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    const Bytes photo = Jpeg({ExifSegment(t.build())});
    // write and WritePhotoDate take either a single date or a mapping from the old date to a new
    // one.
    const PhotoDateMapping to2016 = SetEveryPhotoDateTo(DT(2016, 1, 2));

    put(photo);
    // With the read-only attribute set, the write is refused as ReadOnly before any byte changes.
    volume.node(path).attributes |= attr::kReadOnly;
    EXPECT_EQ(write(to2016).failure, PhotoFailure::ReadOnly);
    EXPECT_EQ(file(), photo);

    put(photo);
    ErrorCode e;
    // Holding the file open with no sharing makes the write fail as Locked and report the system's
    // sharing error. The handle is released before the file is read back.
    auto lock = volume.openFile(path, FileAccess::Read, share::kNone, Disposition::OpenExisting, e);
    const PhotoWriteResult locked = write(to2016);
    EXPECT_EQ(locked.failure, PhotoFailure::Locked);
    EXPECT_EQ(locked.systemError, err::kSharingViolation);
    lock.reset();
    EXPECT_EQ(file(), photo);

    // The PNG signature bytes are not a JPEG, so the result is NotAPhoto.
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put(png);
    EXPECT_EQ(write(to2016).failure, PhotoFailure::NotAPhoto);
    EXPECT_EQ(file(), png);

    // Only the first 40 bytes of a valid photo are kept, which makes the file Malformed rather
    // than NotAPhoto.
    const Bytes cut(photo.begin(), photo.begin() + 40);
    put(cut);
    EXPECT_EQ(write(to2016).failure, PhotoFailure::Malformed);
    EXPECT_EQ(file(), cut);

    // A path with no file behind it fails as a file-system error that carries the not-found code.
    const PhotoWriteResult missing = WritePhotoDate(volume, L"C:\\photos\\missing.jpg", to2016,
                                                    services);
    EXPECT_EQ(missing.failure, PhotoFailure::FileSystem);
    EXPECT_EQ(missing.systemError, err::kFileNotFound);

    put(photo);
    EXPECT_EQ(write(SetEveryPhotoDateTo(-700000.0)).failure,
              PhotoFailure::OutOfRange);  // before the year 1
    // A mapping that gives no date is refused as OutOfRange, just like a date before the year 1.
    EXPECT_EQ(write([](TDateTime) { return std::optional<TDateTime>(); }).failure,
              PhotoFailure::OutOfRange);
    EXPECT_EQ(file(), photo);
    // After all of these failures the volume still holds exactly one file.
    EXPECT_EQ(volume.fileCount(), 1u);
}

TEST_F(PhotoWriteInPlace, APhotoWithoutDatesIsProcessedUnchanged) {
    put(TinyImage());
    EXPECT_TRUE(write(DT(2016, 1, 2)));
    EXPECT_EQ(file(), TinyImage());
    // A photo with no date tags counts as a success, yet not a single write reaches the volume.
    EXPECT_TRUE(volume.node(path).writes.empty());
}

TEST_F(PhotoWriteInPlace, UpdatesXmpTwinsWithinTheOldSegment) {
    TiffBlock t;
    t.ifd0 = {Ascii(0x0132, "2015:08:13 12:34:56")};
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    // Besides the two twins, the packet holds a lowercase tiff:datetime with a non-date value and
    // an unrelated dc:format property.
    const std::string packet = XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56"},
                                          {"tiff:DateTime", "2015-08-13T12:34:56"},
                                          {"tiff:datetime", "x"},
                                          {"dc:format", "image/jpeg"}},
                                         2000);
    const Bytes before = put(Jpeg({ExifSegment(t.build()), XmpSegment(packet)}));
    // The 60 ms in the new date reach the XMP texts as ".060".
    ASSERT_TRUE(write(DT(2016, 1, 2, 3, 4, 5, 60)));
    // The edited packet fits in its old segment, so the file keeps its length.
    ASSERT_EQ(file().size(), before.size());
    const TXMPPacket p = PacketOf(file(), *xml);
    EXPECT_EQ(XmpValue(p, xmpns::kExif, L"DateTimeOriginal"), L"2016-01-02T03:04:05.060");
    EXPECT_EQ(XmpValue(p, xmpns::kTiff, L"DateTime"), L"2016-01-02T03:04:05.060");
    // The lowercase twin is rewritten as well, even though its old value was no date.
    EXPECT_EQ(XmpValue(p, xmpns::kTiff, L"datetime"), L"2016-01-02T03:04:05.060");
    EXPECT_EQ(XmpValue(p, L"http://purl.org/dc/elements/1.1/", L"format"), L"image/jpeg");
    // A twin that the packet did not have is not added.
    EXPECT_EQ(XmpValue(p, xmpns::kExif, L"DateTimeDigitized"), L"<absent>");
    // The image after the segment did not move.
    EXPECT_TRUE(std::equal(before.end() - 600, before.end(), file().end() - 600));
}

TEST_F(PhotoWriteInPlace, APacketWithoutTheTwinsIsNotTouched) {
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    const Bytes xmpSeg = XmpSegment(XmpPacket({{"dc:format", "image/jpeg"}}));
    put(Jpeg({ExifSegment(t.build()), xmpSeg}));
    ASSERT_TRUE(write(DT(2016, 1, 2)));
    // Without date twins the XMP segment is found in the new file byte for byte.
    EXPECT_NE(Find(file(), Text(xmpSeg, 0, xmpSeg.size())), std::string::npos);
}

TEST_F(PhotoWriteInPlace, AGrowingPacketMovesTheRestOfTheFileThroughANewFile) {
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    const Bytes before = put(
        Jpeg({ExifSegment(t.build()), XmpSegment(CompactXmpPacket("exif:DateTimeOriginal=\"1\"")),
              IccSegment()}));
    ASSERT_TRUE(write(DT(2016, 1, 2, 3, 4, 5)));
    EXPECT_GT(file().size(), before.size());
    EXPECT_EQ(XmpValue(PacketOf(file(), *xml), xmpns::kExif, L"DateTimeOriginal"),
              L"2016-01-02T03:04:05");
    // The EXIF date reads back the new value as well.
    EXPECT_EQ(Ms(read().value), Ms(DT(2016, 1, 2, 3, 4, 5)));
    const Bytes icc = IccSegment();
    EXPECT_NE(Find(file(), Text(icc, 0, icc.size())), std::string::npos);
    // The tail of the file is carried over unchanged behind the grown packet.
    EXPECT_TRUE(std::equal(before.end() - 667, before.end(), file().end() - 667));
    EXPECT_EQ(volume.fileCount(), 1u);  // no temporary file left behind
}

TEST_F(PhotoWriteInPlace, APacketInIfd0IsEditedInItsTag) {
    // The packet stays where it is: edited in place while it keeps its
    // length, appended to the TIFF block when it grows. No segment is added.
    for (bool grows : {false, true}) {
        SCOPED_TRACE(grows);
        TiffBlock t;
        const std::string packet = grows ? CompactXmpPacket("exif:DateTimeOriginal=\"1\"")
                                         : XmpPacket(
                                               {{"exif:DateTimeOriginal", "2015-08-13T12:34:56"}});
        // The packet is the value of an IFD0 tag whose count is the packet's length.
        t.ifd0 = {TagEntry{0x02BC,
                           1,
                           static_cast<uint32_t>(packet.size()),
                           Bytes(packet.begin(), packet.end()),
                           {}}};
        t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
        const Bytes exif = ExifSegment(t.build());
        const Bytes before = put(Jpeg({exif, IccSegment()}));
        ASSERT_TRUE(write(DT(2016, 1, 2)));
        const Bytes& f = file();
        // The file grows only when the packet outgrows its bytes.
        EXPECT_EQ(f.size() > before.size(), grows);
        // The XMP segment header never appears in the file, so no segment was added.
        EXPECT_EQ(Find(f, "http://ns.adobe.com/xap/1.0/"), std::string::npos);
        TExifData d;
        ASSERT_TRUE(d.LoadFromBytes(f.data(), f.size()));
        // After the write, the packet is still read from IFD0.
        ASSERT_TRUE(d.xmpFromIfd0);
        d.xmp.ensureParsed(xml.get());
        // A date without a time of day is written with midnight as its time.
        EXPECT_EQ(XmpValue(d.xmp, xmpns::kExif, L"DateTimeOriginal"), L"2016-01-02T00:00:00");
        // The old packet bytes stay in place when it moved.
        if (grows) {
            EXPECT_NE(Find(f, packet), std::string::npos);
        }
    }
}

TEST_F(PhotoWriteInPlace, AFailedMoveLeavesThePhotoWhole) {
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    const Bytes photo = Jpeg(
        {ExifSegment(t.build()), XmpSegment(CompactXmpPacket("exif:DateTimeOriginal=\"1\""))});
    for (int fault = 0; fault < 2; ++fault) {
        SCOPED_TRACE(fault);
        put(photo);
        // Fault 0 makes the volume's writes fail once a budget of 100 runs out, and fault 1 makes
        // the replace step fail. Both settings are reset before the file is read back.
        volume.writeBudget = fault == 0 ? 100 : -1;
        volume.failReplace = fault == 1;
        EXPECT_FALSE(write(DT(2016, 1, 2)));
        volume.writeBudget = -1;
        volume.failReplace = false;
        // The in-place date patch is only made together with the move.
        EXPECT_EQ(file(), photo);
        // The failed move leaves exactly one file on the volume.
        EXPECT_EQ(volume.fileCount(), 1u);
    }
}

TEST_F(PhotoWriteInPlace, RefusesAPacketThatWouldOutgrowItsSegment) {
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56")};
    std::string packet = XmpPacket(
        {{"exif:DateTimeOriginal", "1"}, {"dc:description", std::string(65300, 'd')}});
    const Bytes photo = Jpeg({ExifSegment(t.build()), XmpSegment(packet)});
    put(photo);
    // The write is refused, and the file keeps its bytes.
    EXPECT_FALSE(write(DT(2016, 1, 2)));
    EXPECT_EQ(file(), photo);
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

TEST_F(PhotoWriteInPlace, DataThatOverlapsADirectoryIsNotWrittenOver) {
    // The sub-second tag claims 40 bytes lying on IFD0's own entries (found by
    // fuzzing): patching it in place would smash the directory.
    TiffBlock t;
    t.ifd0 = {Ascii(0x010F, "Maker"), Ascii(0x0132, "2015:08:13 12:34:56")};
    // The IFD0 maker text is placed before the date so that a patch over the directory would show
    // in the file.
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56"), Raw(0x9291, 2, 40, 8)};
    put(Jpeg({ExifSegment(t.build())}));
    ASSERT_TRUE(write(DT(2016, 1, 2, 3, 4, 5)));
    // The new date is still written and reads back to the millisecond.
    EXPECT_EQ(Ms(read().value), Ms(DT(2016, 1, 2, 3, 4, 5)));
    // The maker text survives, which shows that IFD0's entries were not overwritten.
    EXPECT_NE(Find(file(), "Maker"), std::string::npos);
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

TEST_F(PhotoWriteInPlace, GrowingNeverGivesMeaningToAnOffsetPastTheBlock) {
    // A digitized date whose offset points just past the block's end (found
    // by fuzzing): appending the new original date there would make it read
    // as a date. Such metadata is left alone.
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false), Raw(0x9004, 2, 20, 0),
              Short(0xA002, 24, ByteOrder::Little)};
    // The block is built once to learn its size. The digitized tag is then pointed one byte past
    // that end; its entry keeps its size, so the block length does not change.
    const uint32_t end = static_cast<uint32_t>(t.build().size());
    t.exif[1] = Raw(0x9004, 2, 20, end + 1);
    const Bytes photo = put(Jpeg({ExifSegment(t.build())}));
    // The write is refused as Malformed, and the file keeps its bytes.
    EXPECT_EQ(write(SetEveryPhotoDateTo(DT(2016, 1, 2))).failure, PhotoFailure::Malformed);
    EXPECT_EQ(file(), photo);
}

}  // namespace
}  // namespace korv::test
