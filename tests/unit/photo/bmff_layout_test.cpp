// Where HEIF/AVIF and CR3 files keep their dates, on files made by the box
// builder: the blocks' bytes, the protected regions, the refusals, and the
// growth of an XMP item applied by hand.
#include <gtest/gtest.h>

#include <algorithm>

#include "bmff_builder.h"
#include "engine/photo/bmff_layout.h"
#include "engine/photo/photo_error.h"
#include "photo_test_util.h"

namespace korv::test {
namespace {

using namespace std::string_literals;

// Holds one date in IFD0 (tag 0x0132, one second later) and two in the Exif IFD (0x9003 and
// 0x9004). The tests compare the located block against exactly these bytes.
Bytes SampleTiff(ByteOrder order = ByteOrder::Little) {
    TiffBlock t;
    t.order = order;
    t.ifd0 = {Ascii(0x0132, "2019:05:06 07:08:10")};
    t.exif = {Ascii(0x9003, "2019:05:06 07:08:09"), Ascii(0x9004, "2019:05:06 07:08:09")};
    return t.build();
}

// Built without a padding argument, so the tests here pass it as the unpadded default packet.
const std::string kPacket = XmpPacket({{"exif:DateTimeOriginal", "2019-05-06T07:08:09"}});

// `describes` is the item this metadata is attached to. The default 1 is the primary image in
// these tests, as the cases with describes=5 and primary=9 show.
HeifItemSpec ExifSpec(uint32_t id, const Bytes& data, uint32_t describes = 1) {
    return {id, "Exif", "", "", 0, describes, data, 0, {}};
}
// An XMP item is a "mime" item whose content type is application/rdf+xml.
HeifItemSpec XmpSpec(uint32_t id, const std::string& packet, uint32_t describes = 1) {
    return {id, "mime", "application/rdf+xml", "", 0, describes, AsBytes(packet), 0, {}};
}

PhotoLayout Locate(const Bytes& file) {
    MemorySource src(file.data(), file.size());
    return LocateBmffLayout(src);
}

// Regions are half-open. For example, with [10, 20), position 19 is covered and position 20 is
// not.
bool Covered(const PhotoLayout& l, uint64_t pos) {
    return std::any_of(l.regions.begin(), l.regions.end(),
                       [&](const ProtectedRegion& r) { return r.from <= pos && pos < r.to; });
}

// No byte of a block lies in a protected region: the regions protect
// everything but the metadata itself.
void ExpectBlocksClear(const PhotoLayout& l) {
    // Same overlap test as the fixture file, with the offending extent and region printed when it
    // fails.
    for (const MetadataBlock& b : l.blocks)
        for (const FileExtent& e : b.extents)
            for (const ProtectedRegion& r : l.regions)
                EXPECT_FALSE(e.pos < r.to && r.from < e.pos + e.length)
                    << b.where << " [" << e.pos << ", +" << e.length << ") in region [" << r.from
                    << ", " << r.to << ")";
}

std::vector<std::string> Wheres(const PhotoLayout& l) {
    std::vector<std::string> w;
    for (const MetadataBlock& b : l.blocks) w.push_back(b.where);
    return w;
}

// The cases cover the iloc versions and field widths. A width of 0 drops that field: with baseSize
// 0 each extent carries its own offset, and with offsetSize 0 only the base remains. largeMdat
// gives the mdat a 64-bit box size.
TEST(BmffLayout, FindsTheExifAndXmpItemsOfThePrimaryImageInEveryIlocShape) {
    struct Case {
        const char* name;
        uint8_t version;
        unsigned offsetSize, lengthSize, baseSize;
        bool largeMdat, exifHeader;
        ByteOrder order;
    };
    const Case cases[] = {
        {"v0, 32-bit offsets", 0, 4, 4, 0, false, true, ByteOrder::Little},
        {"v1, base and offset", 1, 4, 4, 4, false, false, ByteOrder::Big},
        {"v1, base without offset", 1, 0, 4, 4, false, true, ByteOrder::Little},
        {"v2, 64-bit fields and mdat", 2, 8, 8, 8, true, false, ByteOrder::Big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Byte order and the Exif header change from case to case. Either way, the block must be
        // the bare TIFF data.
        const Bytes tiff = SampleTiff(c.order);
        HeifSpec s = SmallHeif({ExifSpec(2, ExifItem(tiff, c.exifHeader)), XmpSpec(3, kPacket)});
        s.ilocVersion = c.version;
        s.offsetSize = c.offsetSize;
        s.lengthSize = c.lengthSize;
        s.baseSize = c.baseSize;
        s.largeMdat = c.largeMdat;
        const Bytes file = s.build();
        const PhotoLayout l = Locate(file);
        ASSERT_EQ(l.refused, PhotoFailure::None);
        EXPECT_EQ(l.format, PhotoFormat::Bmff);
        ASSERT_EQ(Wheres(l), (std::vector<std::string>{"Exif item 2", "XMP item 3"}));
        EXPECT_EQ(l.blocks[0].kind, MetadataBlock::Kind::Tiff);
        EXPECT_EQ(Through(file, l.blocks[0].extents), tiff);
        EXPECT_EQ(l.blocks[1].kind, MetadataBlock::Kind::Xmp);
        EXPECT_EQ(Through(file, l.blocks[1].extents), AsBytes(kPacket));
        EXPECT_TRUE(l.blocks[1].grow);
        EXPECT_EQ(l.untouchedDates, 0u);
        ExpectBlocksClear(l);
        // Find returns the first occurrence of the marker text. Each of these bytes must lie
        // inside a protected region.
        EXPECT_TRUE(Covered(l, Find(file, "IMAGE-DATA")));  // the image item
        EXPECT_TRUE(Covered(l, Find(file, "iloc")));
        EXPECT_TRUE(Covered(l, Find(file, "mdat")));
    }
}

TEST(BmffLayout, ItemsInPiecesAndInIdatKeepTheirExtents) {
    const Bytes tiff = SampleTiff();
    const Bytes exif = ExifItem(tiff, true);
    HeifItemSpec split = ExifSpec(2, exif);
    // The cut falls inside DateTimeOriginal's text: the writer splits it.
    split.cutsAt = {Find(exif, "2019:05:06 07:08:09") + 5};
    HeifItemSpec splitXmp = XmpSpec(3, kPacket);
    splitXmp.cutsAt = {100};
    HeifItemSpec inIdat = ExifSpec(4, ExifItem(tiff, false));
    // Method 1 places the item's data in the idat box inside meta instead of in mdat.
    inIdat.method = 1;
    HeifItemSpec xmpInIdat = XmpSpec(5, kPacket);
    xmpInIdat.method = 1;
    const Bytes file = SmallHeif({split, splitXmp, inIdat, xmpInIdat}).build();

    const PhotoLayout l = Locate(file);
    ASSERT_EQ(l.refused, PhotoFailure::None);
    ASSERT_EQ(Wheres(l), (std::vector<std::string>{"Exif item 2", "XMP item 3", "Exif item 4",
                                                   "XMP item 5"}));
    EXPECT_EQ(l.blocks[0].extents.size(), 2u);
    EXPECT_EQ(Through(file, l.blocks[0].extents), tiff);
    EXPECT_EQ(l.blocks[1].extents.size(), 2u);
    EXPECT_EQ(Through(file, l.blocks[1].extents), AsBytes(kPacket));
    EXPECT_EQ(Through(file, l.blocks[2].extents), tiff);
    EXPECT_EQ(Through(file, l.blocks[3].extents), AsBytes(kPacket));
    // Inside the idat, inside meta: only their own bytes are free.
    EXPECT_LT(l.blocks[2].extents[0].pos, Find(file, "mdat"));
    ExpectBlocksClear(l);
    // The idat box itself is protected. Only the byte ranges of the items inside it are left free.
    EXPECT_TRUE(Covered(l, Find(file, "idat")));
    // A packet in pieces or in the idat cannot be pointed elsewhere.
    EXPECT_FALSE(l.blocks[1].grow);
    EXPECT_FALSE(l.blocks[3].grow);
}

// Items 2 and 3 describe the primary image and are listed. Item 4 describes item 5, the thumbnail,
// so it is not a block and must stay protected.
TEST(BmffLayout, ListsEveryExifItemOfThePrimaryAndProtectsTheOthers) {
    TiffBlock thumbnailExif;
    thumbnailExif.ifd0 = {Ascii(0x0132, "2000:01:01 00:00:00")};
    HeifSpec s = SmallHeif({ExifSpec(2, ExifItem(SampleTiff(ByteOrder::Little), true)),
                            ExifSpec(3, ExifItem(SampleTiff(ByteOrder::Big), false)),
                            ExifSpec(4, ExifItem(thumbnailExif.build(), true), /*describes=*/5),
                            {5, "hvc1", "", "", 0, 0, AsBytes("THUMBNAIL-DATA"), 0, {}}});
    const Bytes file = s.build();
    const PhotoLayout l = Locate(file);
    ASSERT_EQ(l.refused, PhotoFailure::None);
    EXPECT_EQ(Wheres(l), (std::vector<std::string>{"Exif item 2", "Exif item 3"}));
    ExpectBlocksClear(l);
    // The thumbnail's Exif item is another item's data.
    EXPECT_TRUE(Covered(l, Find(file, "2000:01:01")));
    EXPECT_TRUE(Covered(l, Find(file, "THUMBNAIL-DATA")));
}

// The deflated packet is neither listed nor inflated. Instead it is reported through the untouched
// flag, and its bytes stay protected.
TEST(BmffLayout, DeflatedXmpIsNamedAndLeftAlone) {
    HeifItemSpec deflated = XmpSpec(3, "x\x9c compressed");
    deflated.contentEncoding = "deflate";
    const Bytes file = SmallHeif({ExifSpec(2, ExifItem(SampleTiff(), false)), deflated}).build();
    const PhotoLayout l = Locate(file);
    ASSERT_EQ(l.refused, PhotoFailure::None);
    EXPECT_EQ(Wheres(l), (std::vector<std::string>{"Exif item 2"}));
    EXPECT_EQ(l.untouchedDates, untouched::kCompressedXmp);
    EXPECT_TRUE(Covered(l, Find(file, "compressed")));
}

TEST(BmffLayout, TrailingBytesAfterTheLastBoxAreKept) {
    HeifSpec s = SmallHeif({ExifSpec(2, ExifItem(SampleTiff(), true)), XmpSpec(3, kPacket)});
    // The trailing bytes begin with a big-endian size of 3, too small for any box header. The
    // locator must still accept the file and protect those bytes.
    s.trailing = AsBytes("\0\0\0\x03junk after the boxes"s);
    const Bytes file = s.build();
    const PhotoLayout l = Locate(file);
    ASSERT_EQ(l.refused, PhotoFailure::None);
    EXPECT_EQ(l.blocks.size(), 2u);
    EXPECT_TRUE(Covered(l, file.size() - 1));
    EXPECT_TRUE(Covered(l, file.size() - s.trailing.size()));
}

TEST(BmffLayout, RefusesWhatItCannotWriteSafely) {
    const Bytes exif = ExifItem(SampleTiff(), true);
    // Builds the standard two-item file and then applies `change`. SmallHeif puts the image item
    // at index 0, so items[1] is the Exif item and items[2] is the XMP item.
    auto with = [&](auto change) {
        HeifSpec s = SmallHeif({ExifSpec(2, exif), XmpSpec(3, kPacket)});
        change(s);
        return s.build();
    };
    Bytes truncated = with([](HeifSpec&) {});
    // Cutting 10 bytes leaves the last item's extent reaching past the end of the file.
    truncated.resize(truncated.size() - 10);
    Bytes badOffset = exif;
    badOffset[3] = 0xF0;  // the TIFF header lies past the item's end
    Bytes metaChildTooLong = with([](HeifSpec&) {});
    // The byte just before "pitm" is the lowest byte of that box's 32-bit size. Raising it makes
    // the child run past the end of meta.
    metaChildTooLong[Find(metaChildTooLong, "pitm") - 1] = 0x7F;

    struct Case {
        const char* name;
        Bytes file;
        PhotoFailure expected;
    };
    // Method 2 builds the Exif data from other items. The file in "no ftyp first" is a single free
    // box. With primary set to 9, no metadata describes the primary image: that is not a refusal,
    // but it yields no blocks.
    const Case cases[] = {
        {"Exif built from other items", with([](HeifSpec& s) { s.items[1].method = 2; }),
         PhotoFailure::ItemNotWritable},
        {"protected XMP", with([](HeifSpec& s) { s.items[2].protection = 1; }),
         PhotoFailure::ItemNotWritable},
        {"content signature",
         with([](HeifSpec& s) { s.moreBoxes = {UuidBox(kC2paUuid, AsBytes("manifest"))}; }),
         PhotoFailure::Signed},
        {"other brand", with([](HeifSpec& s) { s.brand = "mp41"; }), PhotoFailure::NotAPhoto},
        {"no ftyp first", Box("free", {}), PhotoFailure::NotAPhoto},
        {"item past the end of the file", truncated, PhotoFailure::Malformed},
        {"Exif offset past the item", with([&](HeifSpec& s) { s.items[1].data = badOffset; }),
         PhotoFailure::Malformed},
        {"meta child past meta", metaChildTooLong, PhotoFailure::Malformed},
        {"no meta", Cat({Box("ftyp", AsBytes("heic\0\0\0\0"s)), Box("mdat", AsBytes("x"))}),
         PhotoFailure::Malformed},
        {"metadata of another image only", with([](HeifSpec& s) { s.primary = 9; }),
         PhotoFailure::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PhotoLayout l = Locate(c.file);
        EXPECT_EQ(l.refused, c.expected);
        // Every case, refused or not, ends with no blocks, so nothing would be written.
        EXPECT_TRUE(l.blocks.empty());
    }
}

// Applies a growth plan as the writer does: the appended bytes at the end,
// then the patches.
Bytes Apply(Bytes file, const XmpGrowthPlan& plan) {
    file.insert(file.end(), plan.append.begin(), plan.append.end());
    for (const BytePatch& p : plan.thenPatch) {
        EXPECT_LE(p.pos + p.bytes.size(), file.size());
        std::copy(p.bytes.begin(), p.bytes.end(), file.begin() + static_cast<long>(p.pos));
    }
    return file;
}

TEST(BmffLayout, AGrownPacketIsAppendedAndItsExtentPointedAtIt) {
    struct Case {
        const char* name;
        uint8_t version;
        unsigned offsetSize, lengthSize, baseSize;
    };
    const Case cases[] = {
        {"offset field", 1, 4, 4, 0},
        {"base and offset", 1, 4, 4, 4},
        {"base only", 1, 0, 4, 4},
        {"64-bit fields", 2, 8, 8, 8},
    };
    // A longer value with milliseconds and an offset, plus 300 bytes of padding, makes this packet
    // larger than kPacket.
    const std::string longer =
        XmpPacket({{"exif:DateTimeOriginal", "2020-01-02T03:04:05.678+01:00"}}, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes tiff = SampleTiff();
        HeifSpec s = SmallHeif({ExifSpec(2, ExifItem(tiff, true)), XmpSpec(3, kPacket)});
        s.ilocVersion = c.version;
        s.offsetSize = c.offsetSize;
        s.lengthSize = c.lengthSize;
        s.baseSize = c.baseSize;
        const Bytes file = s.build();
        MemorySource src(file.data(), file.size());
        const PhotoLayout before = LocateBmffLayout(src);
        ASSERT_EQ(before.blocks.size(), 2u);
        ASSERT_TRUE(before.blocks[1].grow);
        const XmpGrowthPlan plan = before.blocks[1].grow(src, longer);
        // In these iloc shapes the plan needs only the appended bytes and the patches, with
        // nothing to rebuild.
        EXPECT_TRUE(plan.rebuild.empty());
        const Bytes grown = Apply(file, plan);

        // The old bytes change only inside iloc, and the appended bytes
        // form one box.
        for (const BytePatch& p : plan.thenPatch) {
            // The builder writes iref right after iloc, so a position strictly between the two
            // marker texts lies inside the iloc box.
            EXPECT_GT(p.pos, Find(file, "iloc"));
            EXPECT_LT(p.pos, Find(file, "iref"));
        }
        // The appended bytes start with a box header: a 4-byte size, then "mdat" at the old end of
        // the file plus 4.
        EXPECT_EQ(Text(grown, file.size() + 4, 4), "mdat");
        const PhotoLayout after = Locate(grown);
        ASSERT_EQ(after.refused, PhotoFailure::None);
        ASSERT_EQ(after.blocks.size(), 2u);
        EXPECT_EQ(Through(grown, after.blocks[0].extents), tiff);
        EXPECT_EQ(Through(grown, after.blocks[1].extents), AsBytes(longer));
        // The item's extent now points into the appended box, at or past the old end of the file.
        EXPECT_GE(after.blocks[1].extents[0].pos, file.size());
        ExpectBlocksClear(after);
    }
}

// Three layouts that block growth. The first is a packet in pieces. The second is a packet in the
// idat. The third has an mdat running to the end of the file, so anything appended would fall
// inside it.
TEST(BmffLayout, NoGrowthWhereThePacketCannotBePointedElsewhere) {
    HeifItemSpec pieces = XmpSpec(3, kPacket);
    pieces.cutsAt = {50};
    HeifItemSpec inIdat = XmpSpec(3, kPacket);
    inIdat.method = 1;
    HeifSpec toEnd = SmallHeif({XmpSpec(3, kPacket)});
    toEnd.mdatToEnd = true;
    const Bytes files[] = {SmallHeif({pieces}).build(), SmallHeif({inIdat}).build(), toEnd.build()};
    for (const Bytes& file : files) {
        const PhotoLayout l = Locate(file);
        ASSERT_EQ(l.refused, PhotoFailure::None);
        ASSERT_EQ(l.blocks.size(), 1u);
        EXPECT_EQ(Through(file, l.blocks[0].extents), AsBytes(kPacket));
        EXPECT_FALSE(l.blocks[0].grow);
    }
}

// A file of `size` bytes whose first ones are given and the rest zeros: a
// photo past 4 GB without the memory.
class SparseSource final : public ByteSource {
public:
    // Keeps a reference to `head`, which must outlive the source. Here `file` lives for the whole
    // loop body.
    SparseSource(const Bytes& head, uint64_t size) : head_(head), size_(size) {}
    uint64_t size() const override { return size_; }
    void readAt(uint64_t pos, void* out, size_t n) override {
        // Checking n > size_ first keeps size_ - n from wrapping. For example, with size_ 10 and n
        // 4, pos 7 fails because 7 > 6, and pos 6 passes.
        if (n > size_ || pos > size_ - n) ThrowPhotoError(PhotoErrorKind::StreamRead);
        auto* o = static_cast<uint8_t*>(out);
        // Bytes past the given head read as zeros.
        for (size_t i = 0; i < n; ++i) o[i] = pos + i < head_.size() ? head_[pos + i] : 0;
    }

private:
    const Bytes& head_;
    uint64_t size_;
};

TEST(BmffLayout, NoGrowthWhenTheIlocFieldsCannotHoldThePositionPast4GB) {
    // 5 << 30 = 5368709120 bytes, more than a 32-bit offset can hold.
    const uint64_t size = (uint64_t{5} << 30);
    for (unsigned offsetSize : {4u, 8u}) {
        HeifSpec s = SmallHeif({XmpSpec(3, kPacket)});
        s.offsetSize = offsetSize;
        Bytes file = s.build();
        // A free box with a 64-bit size fills the file up to 5 GB.
        const uint64_t fill = size - file.size();
        AppendBe(file, 1, 4);
        file = Cat({file, AsBytes("free")});
        AppendBe(file, fill, 8);
        SparseSource src(file, size);
        const PhotoLayout l = LocateBmffLayout(src);
        ASSERT_EQ(l.refused, PhotoFailure::None);
        ASSERT_EQ(l.blocks.size(), 1u);
        // A 4-byte offset cannot name a position at or past 4 GB, so only 8-byte fields allow
        // growth.
        EXPECT_EQ(bool(l.blocks[0].grow), offsetSize == 8) << offsetSize;
        if (offsetSize == 8) {
            const XmpGrowthPlan plan = l.blocks[0].grow(src, kPacket + "   ");
            ASSERT_EQ(plan.thenPatch.size(), 2u);
            Bytes at = plan.thenPatch[0].bytes;
            uint64_t v = 0;
            for (uint8_t b : at) v = (v << 8) | b;
            // The first patch is the new offset. The appended box starts at `size`, and its 8-byte
            // header puts the packet at size + 8.
            EXPECT_EQ(v, size + 8);
        }
    }
}

// Counts the bytes read, as the file system of the benchmark does.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(const Bytes& b) : inner_(b.data(), b.size()) {}
    uint64_t size() const override { return inner_.size(); }
    void readAt(uint64_t pos, void* out, size_t n) override {
        // Every requested byte is counted before the read is passed on.
        read += n;
        inner_.readAt(pos, out, n);
    }
    uint64_t read = 0;

private:
    MemorySource inner_;
};

TEST(BmffLayout, ReadsTheBoxesNotTheImageData) {
    HeifItemSpec image{1, "hvc1", "", "", 0, 0, Bytes(8 << 20, 0x5A), 0, {}};
    // HeifSpec is used directly instead of SmallHeif, so item 1 is this 8 MB image.
    HeifSpec s;
    s.items = {image, ExifSpec(2, ExifItem(SampleTiff(), true)), XmpSpec(3, kPacket)};
    const Bytes file = s.build();
    CountingSource src(file);
    const PhotoLayout l = LocateBmffLayout(src);
    ASSERT_EQ(l.blocks.size(), 2u);
    // Under 4096 bytes read shows the locator reads box headers and the small items but skips the
    // 8388608-byte payload.
    EXPECT_LT(src.read, 4096u);
}

TEST(BmffLayout, Cr3KeepsItsDatesInCmt1Cmt2AndTheXmpBox) {
    TiffBlock ifd0;
    // CMT1 holds only DateTime in IFD0. CMT2's first directory holds the Exif dates directly.
    ifd0.ifd0 = {Ascii(0x0132, "2021:03:04 05:06:07")};
    TiffBlock exif;
    exif.ifd0 = {Ascii(0x9003, "2021:03:04 05:06:07"), Ascii(0x9004, "2021:03:04 05:06:07")};
    const Bytes cmt1 = ifd0.build(), cmt2 = exif.build();
    const Bytes file = Cr3File(cmt1, cmt2, kPacket);

    const PhotoLayout l = Locate(file);
    ASSERT_EQ(l.refused, PhotoFailure::None);
    // CMT2 comes first: its DateTimeOriginal is the photo's date.
    ASSERT_EQ(Wheres(l), (std::vector<std::string>{"CMT2", "CMT1", "XMP uuid"}));
    EXPECT_EQ(Through(file, l.blocks[0].extents), cmt2);
    EXPECT_EQ(Through(file, l.blocks[1].extents), cmt1);
    EXPECT_TRUE(l.blocks[0].firstIfdIsExif);  // CMT2's directory is the Exif one
    EXPECT_FALSE(l.blocks[1].firstIfdIsExif);
    EXPECT_EQ(Through(file, l.blocks[2].extents), AsBytes(kPacket));
    EXPECT_FALSE(l.blocks[2].grow);  // the raw data must not move
    // Dates in the maker note and in the movie and track headers are reported as untouched rather
    // than written.
    EXPECT_EQ(l.untouchedDates, untouched::kMovieTimes | untouched::kMakerNoteDates);
    ExpectBlocksClear(l);
    for (const char* other : {"CNCV", "MAKERNOTE", "mvhd", "tkhd", "RAW-SENSOR"})
        EXPECT_TRUE(Covered(l, Find(file, other))) << other;

    // A C2PA uuid box appended after everything else still makes the whole file refused as signed.
    Bytes signed_ = Cat({file, UuidBox(kC2paUuid, AsBytes("manifest"))});
    EXPECT_EQ(Locate(signed_).refused, PhotoFailure::Signed);
    // A CMT1 that is not a TIFF block makes the file malformed rather than simply skipped.
    Bytes notTiff = Cr3File(AsBytes("not a TIFF block"), cmt2, kPacket);
    EXPECT_EQ(Locate(notTiff).refused, PhotoFailure::Malformed);
}

}  // namespace
}  // namespace korv::test
