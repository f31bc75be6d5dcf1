// Dates written into HEIF/AVIF and CR3 files through the store: every block
// takes the new date, no byte outside the blocks changes (but the iloc
// fields of a grown XMP item), and refused files stay as they were.
#include <gtest/gtest.h>

#include <algorithm>

#include "bmff_builder.h"
#include "engine/photo/bmff_layout.h"
#include "photo_test_util.h"

namespace korv::test {
namespace {

// The new text that every TIFF date must end up as.
const std::string kOldExif = "2019:05:06 07:08:09";
const std::string kNewExif = "2024:07:08 09:10:11";
// Any of the fixtures' dates (DateTimeOriginal, ModifyDate a second later).
const std::string kOldPrefix = "2019:05:06 07:08:";

// All three dates share kOldExif, so a write must replace three occurrences.
Bytes DatedTiff(ByteOrder order = ByteOrder::Little) {
    TiffBlock t;
    t.order = order;
    t.ifd0 = {Ascii(0x0132, kOldExif)};
    t.exif = {Ascii(0x9003, kOldExif), Ascii(0x9004, kOldExif)};
    return t.build();
}

HeifItemSpec Exif(uint32_t id, const Bytes& data) {
    return {id, "Exif", "", "", 0, 1, data, 0, {}};
}
HeifItemSpec Xmp(uint32_t id, const std::string& packet) {
    return {id, "mime", "application/rdf+xml", "", 0, 1, AsBytes(packet), 0, {}};
}
// 200 bytes of padding let the longer XMP date be rewritten in place, with no growth.
const std::string kPaddedPacket = XmpPacket({{"exif:DateTimeOriginal", "2019-05-06T07:08:09"}},
                                            200);

PhotoLayout Locate(const Bytes& file) {
    MemorySource src(file.data(), file.size());
    return LocateBmffLayout(src);
}

// After each match the search restarts one byte later. Date texts cannot overlap, so each one
// counts once.
size_t Count(const Bytes& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t at = Find(hay, needle); at != std::string::npos; at = Find(hay, needle, at + 1))
        ++n;
    return n;
}

// True when `pos` falls in a half-open extent of any block.
bool InBlocks(const PhotoLayout& l, uint64_t pos) {
    for (const MetadataBlock& b : l.blocks)
        for (const FileExtent& e : b.extents)
            if (e.pos <= pos && pos < e.pos + e.length) return true;
    return false;
}

class BmffWrite : public PhotoStoreTest {
protected:
    // Stores the bytes on the test volume, then writes the date to that path. The volume keeps the
    // result.
    PhotoWriteResult writeAs(const std::wstring& name, const Bytes& b, TDateTime v) {
        volume.put(name, b);
        return WritePhotoDate(volume, name, SetEveryPhotoDateTo(v), services);
    }
};

TEST_F(BmffWrite, ReadsDateTimeOriginalWithItsSubSeconds) {
    // A CR3 keeps DateTime in CMT1 and DateTimeOriginal in CMT2.
    for (const char* fixture : {"heif/run.heic", "heif/run.avif", "cr3/run.cr3"}) {
        SCOPED_TRACE(fixture);
        const std::string f = fixture;
        // For example, "heif/run.heic" becomes C:\photos\run.heic. The widening is char by char,
        // which is enough for these ASCII names.
        const std::wstring name = L"C:\\photos\\" +
                                  std::wstring(f.begin() + f.find('/') + 1, f.end());
        volume.put(name, ReadFixture(fixture));
        const PhotoDateResult r = ReadPhotoDate(volume, name);
        ASSERT_TRUE(r.accepted);
        // All three fixtures must give 2015-08-13 12:34:56 with 250 ms.
        EXPECT_EQ(Ms(r.value), Ms(DT(2015, 8, 13, 12, 34, 56, 250)));
    }
}

TEST_F(BmffWrite, EveryBlockTakesTheNewDateAndNothingElseChanges) {
    const Bytes exif = ExifItem(DatedTiff(), true);
    HeifItemSpec split = Exif(2, exif);
    // Splits the Exif item inside its first date text, so one date is written across two extents.
    split.cutsAt = {Find(exif, kOldExif) + 7};  // inside the first date text
    HeifSpec v0 = SmallHeif({Exif(2, ExifItem(DatedTiff(ByteOrder::Big), false)),
                             Exif(3, ExifItem(DatedTiff(), true)), Xmp(4, kPaddedPacket)});
    v0.ilocVersion = 0;
    TiffBlock cmt1, cmt2;
    cmt1.ifd0 = {Ascii(0x0132, kOldExif)};
    // As in a CR3, CMT2's first directory holds the Exif tags.
    cmt2.ifd0 = {Ascii(0x9003, kOldExif), Ascii(0x9004, kOldExif)};

    struct Case {
        std::wstring name;
        Bytes file;
    };
    const Case cases[] = {
        {L"split.heic", SmallHeif({split, Xmp(3, kPaddedPacket)}).build()},
        {L"two-exif.heif", v0.build()},
        {L"a.cr3", Cr3File(cmt1.build(), cmt2.build(), kPaddedPacket)},
        {L"grid-idat.heic", ReadFixture("heif/grid-idat.heic")},
        {L"grid-idat.avif", ReadFixture("heif/grid-idat.avif")},
        {L"deflated-xmp.heic", ReadFixture("heif/deflated-xmp.heic")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        const std::wstring name = L"C:\\photos\\" + c.name;
        const PhotoLayout before = Locate(c.file);
        ASSERT_EQ(before.refused, PhotoFailure::None);
        const PhotoWriteResult r = writeAs(name, c.file, DT(2024, 7, 8, 9, 10, 11));
        ASSERT_TRUE(r.ok()) << static_cast<int>(r.failure);
        EXPECT_EQ(r.untouchedDates, before.untouchedDates);
        const Bytes& after = volume.bytes(name);
        // The size is unchanged because every packet here either fits in place or is left
        // untouched.
        ASSERT_EQ(after.size(), c.file.size());
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] != c.file[i]) {
                // Any byte that differs must lie in an extent of the layout found before the
                // write.
                ASSERT_TRUE(InBlocks(before, i)) << "byte " << i;
            }
        for (const MetadataBlock& b : before.blocks) {
            SCOPED_TRACE(b.where);
            const Bytes old = Through(c.file, b.extents), now = Through(after, b.extents);
            if (b.kind == MetadataBlock::Kind::Tiff) {
                EXPECT_GT(Count(old, kOldPrefix), 0u);
                EXPECT_EQ(Count(now, kOldPrefix), 0u);
                // Every old date is replaced. For example, three old dates give three new ones and
                // none left behind.
                EXPECT_EQ(Count(now, kNewExif), Count(old, kOldPrefix));
            } else {
                EXPECT_NE(Find(now, "2024-07-08T09:10:11"), std::string::npos);
                // The XMP block is rewritten within its own bytes.
                EXPECT_EQ(now.size(), old.size());
            }
        }
        EXPECT_EQ(Ms(ReadPhotoDate(volume, name).value), Ms(DT(2024, 7, 8, 9, 10, 11)));
    }
}

TEST_F(BmffWrite, AnXmpItemWithoutRoomGrowsIntoANewMdat) {
    // No padding: milliseconds make the date text longer than it was.
    const std::string packet = CompactXmpPacket("exif:DateTimeOriginal=\"2019-05-06T07:08:09\"");
    const Bytes file = SmallHeif({Exif(2, ExifItem(DatedTiff(), true)), Xmp(3, packet)}).build();
    const PhotoLayout before = Locate(file);
    const std::wstring name = L"C:\\photos\\grow.heic";
    ASSERT_TRUE(writeAs(name, file, DT(2024, 7, 8, 9, 10, 11, 250)).ok());
    const Bytes& after = volume.bytes(name);
    // Growth adds bytes at the end, so the file must get longer.
    ASSERT_GT(after.size(), file.size());
    const size_t ilocFrom = Find(file, "iloc"), ilocTo = Find(file, "iref");
    for (size_t i = 0; i < file.size(); ++i)
        if (after[i] != file[i]) {
            // Outside the blocks, only bytes strictly between the iloc and iref markers may
            // change.
            EXPECT_TRUE(InBlocks(before, i) || (ilocFrom < i && i < ilocTo)) << "byte " << i;
        }
    // The old packet stays where it was; the item now names the new one.
    EXPECT_EQ(Through(after, before.blocks[1].extents), AsBytes(packet));
    const PhotoLayout now = Locate(after);
    ASSERT_EQ(now.blocks.size(), 2u);
    const Bytes grown = Through(after, now.blocks[1].extents);
    // The XMP value carries the 250 ms as .250.
    EXPECT_NE(Find(grown, "exif:DateTimeOriginal=\"2024-07-08T09:10:11.250\""), std::string::npos)
        << Text(grown, 0, grown.size());
    // Exif date text has no fraction, so all three TIFF dates read exactly 2024:07:08 09:10:11.
    EXPECT_EQ(Count(Through(after, now.blocks[0].extents), "2024:07:08 09:10:11"), 3u);
}

TEST_F(BmffWrite, RefusedFilesStayByteIdentical) {
    const std::string tight = CompactXmpPacket("exif:DateTimeOriginal=\"2019-05-06T07:08:09\"");
    auto heif = [&](auto change) {
        HeifSpec s = SmallHeif({Exif(2, ExifItem(DatedTiff(), true)), Xmp(3, kPaddedPacket)});
        change(s);
        return s.build();
    };
    struct Case {
        std::wstring name;
        Bytes file;
        PhotoFailure expected;
    };
    const Case cases[] = {
        {L"signed.heic",
         heif([](HeifSpec& s) { s.moreBoxes = {UuidBox(kC2paUuid, AsBytes("manifest"))}; }),
         PhotoFailure::Signed},
        {L"derived.heic", heif([](HeifSpec& s) { s.items[1].method = 2; }),
         PhotoFailure::ItemNotWritable},
        {L"protected.heic", heif([](HeifSpec& s) { s.items[2].protection = 1; }),
         PhotoFailure::ItemNotWritable},
        {L"idat-xmp.heic", heif([&](HeifSpec& s) {
             s.items[2].data = AsBytes(tight);
             s.items[2].method = 1;
         }),
         PhotoFailure::XmpCannotGrow},
        {L"tight.cr3", Cr3File(DatedTiff(), DatedTiff(), tight), PhotoFailure::XmpCannotGrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        const std::wstring name = L"C:\\photos\\" + c.name;
        const PhotoWriteResult r = writeAs(name, c.file, DT(2024, 7, 8, 9, 10, 11, 250));
        EXPECT_EQ(r.failure, c.expected);
        // A refusal must leave both the bytes and the node's record of writes untouched.
        EXPECT_EQ(volume.bytes(name), c.file);
        EXPECT_TRUE(volume.node(name).writes.empty());
    }
}

}  // namespace
}  // namespace korv::test
