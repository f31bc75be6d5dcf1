/*
 * Exercises the rewrite path of the Exif writer on its own. A fixture loads a JPEG into TExifData,
 * sets every date it already holds to one value and saves a newly built file, turning a thrown
 * EPhotoError into false plus a recorded kind. The tests re-read the written file through Markers,
 * Load and the store's reader, then check the exact bytes, the order of the new segments, the
 * source tail kept after them, maker-note offsets, thumbnail handling, refusals and failed writes.
 * The last test makes the XMP parser reject DTD, cut-off, rdf-less, empty and deeply nested input.
 */
#include <cstring>

#include "engine/photo/exif_data.h"
#include "engine/photo/photo_error.h"
#include "engine/photo/jpeg_segments.h"
#include "engine/photo/xmp_packet.h"
#include "photo_test_util.h"

namespace korv::test {
namespace {

// The rewrite on its own (the store takes it only when a grown Exif segment
// would pass 64 KB): load, set every valid date, build the new file.
class PhotoRewrite : public PhotoStoreTest {
protected:
    // A load failure returns false without touching lastError. Only EPhotoError from load or save
    // is caught, and any other exception reaches the test. thumbnails may be null, and the
    // thumbnail test relies on that to make an oversized thumbnail fail the save.
    bool rewrite(TDateTime value, ThumbnailScaler* thumbnails) {
        try {
            TExifData d;
            if (!d.LoadFromGraphic(volume, path)) return false;
            // Only tags that already yield a date are set, in kDateTagsInReadOrder. setDate gets
            // both the new value and the one it replaces, so a model without dates is saved with
            // no date added.
            for (DateTag t : kDateTagsInReadOrder) {
                TDateTime current;
                if (d.getDate(t, current)) d.setDate(t, value, current);
            }
            // The file is touched only here, after every date is set. The failure tests expect
            // anything thrown from this call to leave the photo byte-identical.
            d.SaveToGraphic(volume, path, thumbnails);
            return true;
        } catch (const EPhotoError& e) {
            lastError = e.kind();
            return false;
        }
    }
    bool rewrite(TDateTime value) { return rewrite(value, scaler.get()); }
    // Starts as StreamRead and is never cleared between calls, so it means something only right
    // after a false return caused by an exception.
    PhotoErrorKind lastError = PhotoErrorKind::StreamRead;
};

// The callback returns false at the first SOS, which ends the scan. The result therefore lists the
// header segments' markers in file order, SOS included, and never looks into the compressed data
// that follows.
std::vector<uint8_t> Markers(const Bytes& photo) {
    std::vector<uint8_t> m;
    MemorySource src(photo.data(), photo.size());
    ScanJpegSegments(src, 0, [&](const JpegSegment& s) {
        m.push_back(s.marker);
        return s.marker != jpeg::kSOS;
    });
    return m;
}

// A failed load records a non-fatal test failure, and the possibly partial model is still returned
// so later expectations can report too.
TExifData Load(const Bytes& photo) {
    TExifData d;
    EXPECT_TRUE(d.LoadFromBytes(photo.data(), photo.size()));
    return d;
}

// A photo whose 0x9003 has no terminating null cannot be patched in place.
TiffBlock NineteenByteDate(ByteOrder order) {
    // Both byte orders share this fixture. IFD0 holds a make and a 19-character date, the Exif IFD
    // holds 0x9003 without its null and a 3-byte 0x9291, and interop, GPS and a thumbnail are
    // present too, so a rebuild must carry every IFD along.
    TiffBlock t;
    t.order = order;
    t.ifd0 = {Ascii(0x010F, "Maker"), Ascii(0x0132, "2015:08:13 12:34:56")};
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false), Ascii(0x9291, "12"),
              Short(0xA001, 1, order)};
    t.interop = {Ascii(0x0001, "R98")};
    t.gps = {TagEntry{0x0000, 1, 4, {2, 3, 0, 0}, {}}, Ascii(0x0001, "N")};
    t.thumbnail = TinyImage();
    return t;
}

// The expected file is the same TiffBlock with its dates replaced and rebuilt by the test builder.
// The writer must therefore lay out entries, offsets and byte order exactly as the builder does,
// with the APP0 before it and the APP2 after it unchanged.
TEST_F(PhotoRewrite, BuildsTheExifBlockExactlyInBothByteOrders) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Little ? "II" : "MM");
        TiffBlock t = NineteenByteDate(order);
        put(Jpeg({JfifSegment(), ExifSegment(t.build()), IccSegment()}));
        // As the expectation below shows, the 60 in the new value is stored in 0x9291 as "060".
        // Its null makes the count 4 instead of 3, so everything after it in the Exif IFD moves.
        ASSERT_TRUE(rewrite(DT(2016, 1, 2, 3, 4, 5, 60)));
        t.ifd0[1] = Ascii(0x0132, "2016:01:02 03:04:05");
        t.exif[0] = Ascii(0x9003, "2016:01:02 03:04:05");
        t.exif[1] = Ascii(0x9291, "060");  // count 3 grows to 4 to hold its null
        EXPECT_EQ(file(), Jpeg({JfifSegment(), ExifSegment(t.build()), IccSegment()}));
        EXPECT_EQ(Ms(read().value), Ms(DT(2016, 1, 2, 3, 4, 5, 60)));
    }
}

// Each case gives the source segments, the markers expected at the head of the output up to the
// first 0xDB, and the bytes from which the output must equal the source's tail. In the third case
// APP0 moves in front of the new Exif and XMP, and the comment follows them. In the second case
// only the first Exif is replaced, and the second one stays after the new segments.
TEST_F(PhotoRewrite, PutsTheNewSegmentsAfterSoiAndApp0AndKeepsEverythingElse) {
    TiffBlock t = NineteenByteDate(ByteOrder::Little);
    TiffBlock other;
    other.ifd0 = {Ascii(0x010F, "Other")};
    const Bytes exif = ExifSegment(t.build()), second = ExifSegment(other.build());
    const Bytes xmpSeg = XmpSegment(XmpPacket({{"exif:DateTimeOriginal", "2015-08-13T12:34:56"}}));
    const Bytes comment = Segment(0xFE, {'h', 'i'});
    const Bytes image = TinyImage();
    const struct {
        const char* what;
        std::vector<Bytes> source;
        std::vector<uint8_t> markers;
        Bytes kept;  // what must follow the new segments, byte for byte
    } cases[] = {
        {"APP0, Exif, APP2",
         {JfifSegment(), exif, IccSegment()},
         {0xE0, 0xE1, 0xE2, 0xDB},
         IccSegment()},
        {"Exif, XMP, second Exif", {exif, xmpSeg, second}, {0xE1, 0xE1, 0xE1, 0xDB}, second},
        {"XMP, comment, APP0, Exif",
         {xmpSeg, comment, JfifSegment(), exif},
         {0xE0, 0xE1, 0xE1, 0xFE, 0xDB},
         Bytes(image.begin() + 2, image.end())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // put returns the exact bytes stored, which serve as the source for the tail comparison.
        const Bytes before = put(Jpeg(c.source));
        ASSERT_TRUE(rewrite(DT(2016, 1, 2)));
        std::vector<uint8_t> markers = Markers(file());
        // Only the head is compared. If the output has fewer markers, resize pads with zeros and
        // the comparison fails.
        markers.resize(c.markers.size());
        EXPECT_EQ(markers, c.markers);
        // The last occurrence: the thumbnail holds the image too.
        size_t at = std::string::npos;
        // Each search restarts one byte past the previous hit until none is left, so at ends on
        // the final match.
        for (size_t p = Find(file(), Text(c.kept, 0, c.kept.size())); p != std::string::npos;
             p = Find(file(), Text(c.kept, 0, c.kept.size()), p + 1))
            at = p;
        ASSERT_NE(at, std::string::npos);
        // From there on the file is the source's tail.
        const size_t tail = file().size() - at;
        EXPECT_TRUE(std::equal(file().begin() + static_cast<long>(at), file().end(),
                               before.end() - static_cast<long>(tail)));
        EXPECT_EQ(Ms(read().value), Ms(DT(2016, 1, 2)));
    }
}

// The Exif holds only 0xA002 = 4000, and the XMP states the same as text. Afterwards 0xA002 still
// reads 4000, no 0xA003 appears, and the packet text is found unchanged in the output.
TEST_F(PhotoRewrite, ChangesNothingButTheDates) {
    // Pixel dimensions that disagree with the frame are the photo's own
    // business: the rewrite carries them over as they are, XMP included.
    const auto L = ByteOrder::Little;
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false), Short(0xA002, 4000, L)};
    const std::string packet = XmpPacket({{"exif:PixelXDimension", "4000"}});
    put(Jpeg({ExifSegment(t.build()), XmpSegment(packet)}));
    ASSERT_TRUE(rewrite(DT(2016, 1, 2)));
    TExifData d = Load(file());
    uint32_t w = 0;
    ASSERT_TRUE(d.findTag(kDetails, 0xA002));
    EXPECT_TRUE(TagNumber(*d.findTag(kDetails, 0xA002), L, w));
    EXPECT_EQ(w, 4000u);
    EXPECT_FALSE(d.findTag(kDetails, 0xA003));
    EXPECT_NE(Find(file(), packet), std::string::npos);
}

// Loading an APP1 whose IFD0 has no entries yields an empty model. Saving it, even with no scaler,
// writes the file with the APP0 alone and no APP1 at all.
TEST_F(PhotoRewrite, AModelWithoutTagsDropsTheExifSegment) {
    TiffBlock t;  // IFD0 with no entry
    put(Jpeg({JfifSegment(), ExifSegment(t.build())}));
    TExifData d;
    ASSERT_TRUE(d.LoadFromGraphic(volume, path));
    ASSERT_TRUE(d.isEmpty());
    d.SaveToGraphic(volume, path, nullptr);
    EXPECT_EQ(file(), Jpeg({JfifSegment()}));
}

// note holds bytes 0..39, so any cut or move shows. padding is 30 bytes that begin with its own
// tag number written little-endian. Shift -1 adds no 0xEA1D entry, while 0 and 12 add one with
// that value.
TEST_F(PhotoRewrite, MakerNoteKeepsItsOffsetAndPaddingIsDropped) {
    const auto L = ByteOrder::Little;
    Bytes note(40);
    for (size_t i = 0; i < note.size(); ++i) note[i] = static_cast<uint8_t>(i);
    Bytes padding(30, 0);
    PutU16(padding.data(), 0xEA1C, L);
    for (int shift : {-1, 0, 12}) {
        SCOPED_TRACE(shift);
        TiffBlock t;
        t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false), Undefined(0x927C, note),
                  Undefined(0xEA1C, padding)};
        if (shift >= 0) t.exif.push_back(SLong(0xEA1D, shift, L));
        put(Jpeg({ExifSegment(t.build())}));
        const TExifData before = Load(file());
        // Taken from a fresh load before the rewrite replaces the file.
        const uint32_t sourceOffset = before.findTag(kDetails, 0x927C)->sourceOffset;
        ASSERT_TRUE(rewrite(DT(2016, 1, 2)));
        const TExifData after = Load(file());
        const TExifTag* mn = after.findTag(kDetails, 0x927C);
        ASSERT_TRUE(mn);
        EXPECT_EQ(mn->sourceOffset, sourceOffset - static_cast<uint32_t>(shift > 0 ? shift : 0));
        EXPECT_EQ(mn->data, note);
        EXPECT_FALSE(after.findTag(kDetails, 0xEA1C));
        if (shift >= 0) {
            uint32_t v = 1;
            ASSERT_TRUE(TagNumber(*after.findTag(kDetails, 0xEA1D), L, v));
            EXPECT_EQ(v, 0u);
        }
    }
}

// First a thumbnail with 4 trailing bytes must come back as exactly TinyImage. Then one above
// kMaxThumbnailBytes must be re-encoded by the scaler to fit. Finally, with no scaler, the rewrite
// must fail and leave the file alone.
TEST_F(PhotoRewrite, CarriesSmallThumbnailsOverAndShrinksLargeOnes) {
    Bytes withTrailer = TinyImage();
    withTrailer.insert(withTrailer.end(), {1, 2, 3, 4});
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false)};
    t.thumbnail = withTrailer;
    put(Jpeg({ExifSegment(t.build())}));
    ASSERT_TRUE(rewrite(DT(2016, 1, 2)));
    EXPECT_EQ(Load(file()).thumbnail, TinyImage());  // cut after its end of image

    t.thumbnail = LargeThumbnail();
    ASSERT_GT(t.thumbnail.size(), kMaxThumbnailBytes);
    put(Jpeg({ExifSegment(t.build())}));
    ASSERT_TRUE(rewrite(DT(2016, 1, 2)));
    const Bytes thumb = Load(file()).thumbnail;
    ASSERT_LE(thumb.size(), kMaxThumbnailBytes);
    // The new thumbnail is a JPEG whose frame fits 160 x 120 (240 x 180 scaled).
    MemorySource src(thumb.data(), thumb.size());
    uint32_t w = 0, h = 0;
    // The first start-of-frame segment's data begins with one byte, then height and width as
    // big-endian 16-bit values. That layout is why f[1..2] gives the height and f[3..4] the width.
    ScanJpegSegments(src, 0, [&](const JpegSegment& s) {
        if (!jpeg::IsStartOfFrame(s.marker)) return true;
        const Bytes f = src.bytesAt(s.dataOffset, 5);
        h = (f[1] << 8) | f[2];
        w = (f[3] << 8) | f[4];
        return false;
    });
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(160u, 120u));

    // Without a scaler such a thumbnail cannot be written: the photo stays.
    const Bytes before = put(Jpeg({ExifSegment(t.build())}));
    // Passing nullptr overrides the fixture's scaler for this one call only.
    EXPECT_FALSE(rewrite(DT(2016, 1, 2), nullptr));
    EXPECT_EQ(file(), before);
}

// A JPEG segment's payload is at most 65533 bytes, and 6 of them go to the header before the TIFF
// block. Growing the 100-byte value by room therefore fills the segment exactly, and bytes 4 and 5
// read 65535. Unlike the other tests, this one calls write rather than the rewrite helper, and it
// must return false with the file byte-identical.
TEST_F(PhotoRewrite, RefusesAnExifBlockThatWouldOutgrowItsSegment) {
    TiffBlock t;
    t.exif = {Ascii(0x9003, "2015:08:13 12:34:56", false), Undefined(0x9286, Bytes(100, 'c'))};
    const size_t room = 65533 - 6 - t.build().size();
    t.exif[1] = Undefined(0x9286, Bytes(100 + room, 'c'));  // the segment is full
    const Bytes photo = put(Jpeg({ExifSegment(t.build())}));
    ASSERT_EQ(photo[4] * 256 + photo[5], 65535);
    EXPECT_FALSE(write(DT(2016, 1, 2)));
    EXPECT_EQ(file(), photo);
}

// Each budget is set before the rewrite and reset to -1 afterwards. For each one the rewrite must
// return false, the photo must be unchanged and the volume must hold exactly one file, so no
// second file may remain.
TEST_F(PhotoRewrite, AFailureWhileWritingLeavesThePhotoWhole) {
    const Bytes photo = Jpeg({ExifSegment(NineteenByteDate(ByteOrder::Big).build())});
    for (long long budget : {0LL, 10LL, 700LL}) {
        SCOPED_TRACE(budget);
        put(photo);
        volume.writeBudget = budget;
        EXPECT_FALSE(rewrite(DT(2016, 1, 2)));
        volume.writeBudget = -1;
        EXPECT_EQ(file(), photo);
        EXPECT_EQ(volume.fileCount(), 1u);
    }
}

// Every text must make ensureParsed throw EPhotoError: an internal entity declaration, an external
// DTD, a packet cut off inside a tag, one without rdf:RDF, and an empty one.
TEST(XmpSerialisation, RefusesPacketsThatAreNotPlainRdfXml) {
    auto xml = NewPlatformXmlReader();
    const char* bad[] = {
        "<?xml version='1.0'?><!DOCTYPE x [<!ENTITY a 'aaaa'>]><x:xmpmeta "
        "xmlns:x='adobe:ns:meta/'>&a;</x:xmpmeta>",
        "<!DOCTYPE x SYSTEM 'file:///etc/passwd'><x/>",
        "<?xpacket begin='' id='x'?><x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF",
        "<?xpacket begin='' id='x'?><x:xmpmeta xmlns:x='adobe:ns:meta/'/>",  // no rdf:RDF
        "",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        TXMPPacket p;
        p.setSource(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
        EXPECT_THROW(p.ensureParsed(xml.get()), EPhotoError);
    }
    // This case bypasses TXMPPacket. For 200 nested <a> elements, the reader's own parse must
    // return false.
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "<a>";
    for (int i = 0; i < 200; ++i) deep += "</a>";
    XmlElement root;
    EXPECT_FALSE(xml->parse(deep.data(), deep.size(), root));
}

}  // namespace
}  // namespace korv::test
