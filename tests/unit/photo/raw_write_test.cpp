// Dates written in place into RAW files of the TIFF family and RAF, and the
// common container writer under them: every copy changes, nothing else does,
// refused files stay as they were.
#include <algorithm>
#include <set>

#include "engine/photo/container_date_writer.h"
#include "engine/photo/crc32.h"
#include "engine/photo/extent_source.h"
#include "engine/photo/tiff_date_sites.h"
#include "photo_test_util.h"
#include "raw_fixtures.h"

namespace korv::test {
namespace {

const std::string kOld = kRawDate;               // "2015:08:13 12:34:56"
const std::string kNew = "2015:08:13 13:34:56";  // one hour later
const std::string kOldXmp = "2015-08-13T12:34:56";

PhotoDateMapping PlusOneHour() {
    return [](TDateTime v) -> std::optional<TDateTime> { return v + 1.0 / 24; };
}

size_t Count(const Bytes& b, const std::string& text) {
    size_t n = 0;
    for (size_t at = Find(b, text); at != std::string::npos; at = Find(b, text, at + 1)) ++n;
    return n;
}

// Every byte that differs lies in a date text the original held (Exif or
// XMP form).
void ExpectOnlyDatesChanged(const Bytes& before, const Bytes& after) {
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::pair<size_t, size_t>> dates;
    for (const std::string& text : {kOld, kOldXmp})
        for (size_t at = Find(before, text); at != std::string::npos;
             at = Find(before, text, at + 1))
            dates.push_back({at, at + text.size()});
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        const bool inDate = std::any_of(dates.begin(), dates.end(), [i](const auto& d) {
            return d.first <= i && i < d.second;
        });
        ASSERT_TRUE(inDate) << "byte " << i << " changed outside the dates";
    }
}

// RAW files under a RAW name (the name's family must match the content).
class RawWrite : public PhotoStoreTest {
protected:
    std::wstring name = L"C:\\photos\\a.dng";
    const Bytes& put(Bytes b, const wchar_t* ext = L".dng") {
        name = std::wstring(L"C:\\photos\\a") + ext;
        volume.put(name, std::move(b));
        return volume.bytes(name);
    }
    const Bytes& file() { return volume.bytes(name); }
    PhotoVolume::Node& node() { return volume.node(name); }
    PhotoDateResult read() { return ReadPhotoDate(volume, name); }
    PhotoWriteResult write(const PhotoDateMapping& m) {
        return WritePhotoDate(volume, name, m, services);
    }
    bool write(TDateTime v) { return write(SetEveryPhotoDateTo(v)).ok(); }
};

TEST_F(RawWrite, EveryCopyShiftsInPlaceAndNothingElseChanges) {
    struct Case {
        std::string name;
        Bytes file;
        size_t copies;       // date texts the store writes
        uint32_t untouched;  // what the log will name
    };
    std::vector<Case> cases;
    for (const RawPreset& p : kRawPresets)
        for (ByteOrder o : {ByteOrder::Little, ByteOrder::Big}) {
            if (p.kind == RawKind::Rw2 && o == ByteOrder::Big) continue;  // RW2 is "II" only
            const bool dng = p.kind == RawKind::Dng, rw2 = p.kind == RawKind::Rw2;
            cases.push_back({std::string(p.name) + (o == ByteOrder::Little ? " II" : " MM"),
                             RawFile(p.kind, o).build(), rw2 ? 6u : 3u,
                             dng                      ? untouched::kDngPreviewDates
                             : p.kind == RawKind::Nef ? 0u
                                                      : untouched::kMakerNoteDates});
        }
    cases.push_back({"raf", RafFile(), 3, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes before = c.file;
        put(before, c.name == "raf" ? L".raf" : L".nef");
        const PhotoWriteResult r = write(PlusOneHour());
        ASSERT_TRUE(r.ok()) << static_cast<int>(r.failure);
        EXPECT_EQ(r.untouchedDates, c.untouched);
        const Bytes& after = file();
        ExpectOnlyDatesChanged(before, after);
        EXPECT_EQ(Count(after, kNew), c.copies);
        // The maker note's own date text stays (the only old one left).
        EXPECT_EQ(Count(after, kOld), c.name == "raf" ? 0u : 1u);
        EXPECT_EQ(node().flushes, 1);
        const PhotoDateResult back = read();
        EXPECT_TRUE(back.accepted);
        EXPECT_EQ(Ms(back.value), Ms(DT(2015, 8, 13, 13, 34, 56, 250)));
    }
}

TEST_F(RawWrite, XmpInIfd0KeepsItsShapeAndItsSize) {
    const Bytes before = RawFile(RawKind::Dng, ByteOrder::Big).build();
    put(before);
    ASSERT_TRUE(write(DT(2020, 2, 29, 23, 59, 58, 7)));
    const Bytes& after = file();
    ASSERT_EQ(after.size(), before.size());
    // Two fraction digits stay two; the zone stays.
    EXPECT_NE(Find(after, "<exif:DateTimeOriginal>2020-02-29T23:59:58.00<"), std::string::npos);
    EXPECT_NE(Find(after, "<tiff:DateTime>2020-02-29T23:59:58.007+02:00<"), std::string::npos);
    EXPECT_NE(Find(after, "2020:02:29 23:59:58"), std::string::npos);
    // SubSecTimeOriginal "250" becomes "007".
    EXPECT_EQ(Find(after, "250"), std::string::npos);
    EXPECT_EQ(Find(before, "<?xpacket end"), Find(after, "<?xpacket end"));
}

TEST_F(RawWrite, ADateTextTwoTagsShareIsWrittenOnce) {
    RawTiff t = RawFile(RawKind::Pef, ByteOrder::Little);
    auto& ifd0 = t.dirs[0].entries;
    for (auto& e : ifd0)
        if (e.tag.id == 0x0132) e = Plain(Raw(0x0132, 2, 20, 0));
    // IFD0's DateTime points at the Exif DateTimeOriginal text.
    const Bytes first = t.build();
    const size_t shared = Find(first, kOld);
    for (auto& e : ifd0)
        if (e.tag.id == 0x0132) e = Plain(Raw(0x0132, 2, 20, static_cast<uint32_t>(shared)));
    const Bytes before = t.build();
    put(before);
    ASSERT_TRUE(write(PlusOneHour()).ok());
    ExpectOnlyDatesChanged(before, file());
    EXPECT_EQ(Count(file(), kNew), 2u);  // DateTimeOriginal (shared) and DateTimeDigitized
}

TEST_F(RawWrite, RefusedFilesStayByteIdentical) {
    RawTiff signedFile = RawFile(RawKind::Nef, ByteOrder::Big);
    signedFile.dirs[0].entries.push_back(Plain(Undefined(0xCD41, Bytes(40, 'j'))));
    RawTiff big = RawFile(RawKind::Dng, ByteOrder::Little);
    big.magic = 43;
    // DateTime points into the raw image data.
    RawTiff inStrip = RawFile(RawKind::Orf, ByteOrder::Little);
    for (int pass = 0; pass < 2; ++pass)  // the second build has the same layout
        for (auto& e : inStrip.dirs[0].entries)
            if (e.tag.id == 0x0132) {
                e = Plain(Raw(0x0132, 2, 20, pass ? inStrip.blobAt[0] + 100 : 0));
                inStrip.build();
            }
    const uint32_t stripDate = inStrip.blobAt[0] + 100;
    Bytes overlap = inStrip.build();
    std::copy(kOld.begin(), kOld.end(), overlap.begin() + stripDate);
    overlap[stripDate + 19] = 0;
    // An XMP packet without padding whose date must take a fraction.
    RawTiff tight = RawFile(RawKind::Dng, ByteOrder::Little);
    for (auto& e : tight.dirs[0].entries)
        if (e.tag.id == 0x02BC) {
            const std::string x = CompactXmpPacket("exif:DateTimeOriginal=\"2015-08-13T12:34:56\"");
            e.tag.data.assign(x.begin(), x.end());
            e.tag.count = static_cast<uint32_t>(x.size());
        }
    const struct {
        const char* what;
        Bytes file;
        PhotoFailure failure;
    } cases[] = {
        {"C2PA manifest", signedFile.build(), PhotoFailure::Signed},
        {"BigTIFF", big.build(), PhotoFailure::BigTiff},
        {"date inside the image data", overlap, PhotoFailure::Overlap},
        {"XMP that must grow", tight.build(), PhotoFailure::XmpCannotGrow},
        {"not a photo", Bytes(300, 'x'), PhotoFailure::NotAPhoto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.file);
        // Milliseconds make the tight packet's date longer.
        const PhotoWriteResult r = write(SetEveryPhotoDateTo(DT(2016, 1, 2, 3, 4, 5, 7)));
        EXPECT_EQ(r.failure, c.failure);
        EXPECT_EQ(file(), c.file);
        EXPECT_TRUE(node().writes.empty());
    }
    // A RAW under the name of another family is no photo.
    const Bytes nef = RawFile(RawKind::Nef, ByteOrder::Big).build();
    for (const wchar_t* ext : {L".jpg", L".raf", L".heic"}) {
        put(nef, ext);
        EXPECT_EQ(write(PlusOneHour()).failure, PhotoFailure::NotAPhoto);
        EXPECT_FALSE(read().hasDate);
        EXPECT_EQ(file(), nef);
    }
}

TEST_F(RawWrite, ABigTiffDateIsReadSoThatTheRunSaysWhyItIsNotWritten) {
    // "II+", 8-byte offsets, IFD0 at 16 with DateTime; its text at 44.
    Bytes big = {'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    const Bytes entry = {0x32, 0x01, 2, 0, 20, 0, 0, 0, 0, 0, 0, 0, 52, 0, 0, 0, 0, 0, 0, 0};
    big.insert(big.end(), entry.begin(), entry.end());
    big.resize(52, 0);  // the next-directory offset
    big.insert(big.end(), kOld.begin(), kOld.end());
    big.push_back(0);
    put(big, L".dng");
    EXPECT_EQ(Ms(read().value), Ms(DT(2015, 8, 13, 12, 34, 56)));
    EXPECT_EQ(write(PlusOneHour()).failure, PhotoFailure::BigTiff);
    EXPECT_EQ(file(), big);
}

// A sink that records what it is handed, and answers as told.
class RecordingSink : public PhotoUndoSink {
public:
    KeepResult answer = KeepResult::Kept;
    std::vector<BytePatch> ranges;
    int files = 0;
    KeepResult KeepOriginalRange(const std::wstring&, uint64_t offset, const void* original,
                                 size_t size) override {
        const auto* p = static_cast<const uint8_t*>(original);
        ranges.push_back(BytePatch{offset, Bytes(p, p + size)});
        return answer;
    }
    KeepResult KeepOriginalFile(const std::wstring&) override {
        ++files;
        return answer;
    }
};

TEST_F(RawWrite, UndoKeepsTheOriginalBytesFirst) {
    const Bytes before = RawFile(RawKind::Arw, ByteOrder::Little).build();
    RecordingSink sink;
    services.undo = &sink;
    put(before);
    const PhotoWriteResult r = write(PlusOneHour());
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.withoutUndo);
    ASSERT_FALSE(sink.ranges.empty());
    // Putting the kept ranges back gives the original file.
    Bytes undone = file();
    for (const BytePatch& k : sink.ranges)
        std::copy(k.bytes.begin(), k.bytes.end(), undone.begin() + k.pos);
    EXPECT_EQ(undone, before);

    sink.answer = KeepResult::OverCap;
    put(before);
    EXPECT_TRUE(write(PlusOneHour()).withoutUndo);
    EXPECT_NE(file(), before);

    sink.answer = KeepResult::Failed;
    put(before);
    EXPECT_EQ(write(PlusOneHour()).failure, PhotoFailure::UndoJournal);
    EXPECT_EQ(file(), before);
}

// The common writer on a layout of the kind other containers give: a TIFF
// block in two extents with a checksum over the first, an XMP packet that
// may grow at the end of the file.
class ContainerWriter : public PhotoStoreTest {
protected:
    void SetUp() override {
        TiffBlock t;
        t.order = ByteOrder::Big;
        t.ifd0 = {Ascii(0x0132, kRawDate)};
        t.exif = DateExifEntries(ByteOrder::Big);
        tiff = t.build();
        // Cut the block in the middle of the first date text.
        cut = Find(tiff, kOld) + 7;
        photo = Bytes(10, 0xAA);
        photo.insert(photo.end(), tiff.begin(), tiff.begin() + static_cast<long>(cut));
        photo.insert(photo.end(), 8, 0xBB);  // 4 of them hold the CRC
        photo.insert(photo.end(), tiff.begin() + static_cast<long>(cut), tiff.end());
        layout.format = PhotoFormat::Bmff;
        MetadataBlock b;
        b.extents = {FileExtent{10, cut}, FileExtent{10 + cut + 8, tiff.size() - cut}};
        b.where = "Exif item";
        layout.blocks.push_back(b);
        layout.crcs.push_back(CrcFixup{10, 10 + cut, 10 + cut + 2});
    }
    PhotoWriteResult writeLayout(const PhotoDateMapping& m) {
        ErrorCode e = err::kSuccess;
        auto f = volume.openFile(path, FileAccess::ReadWrite, share::kRead,
                                 Disposition::OpenExisting, e);
        FileSource src(*f);
        return WriteContainerLayout(volume, path, f, src, layout, m, services);
    }
    Bytes tiff, photo;
    size_t cut = 0;
    PhotoLayout layout;
};

TEST_F(ContainerWriter, ADateAcrossTwoExtentsIsSplitAndTheChecksumFollows) {
    put(photo);
    ASSERT_TRUE(writeLayout(PlusOneHour()).ok());
    const Bytes& after = file();
    // Put the block together again and read its dates.
    Bytes joined(after.begin() + 10, after.begin() + 10 + static_cast<long>(cut));
    joined.insert(joined.end(), after.begin() + 10 + static_cast<long>(cut) + 8, after.end());
    MemorySource block(joined.data(), joined.size());
    const TiffBlockDates dates = LocateTiffDateSites(block);
    ASSERT_EQ(dates.fields.size(), 3u);
    for (const TiffDateField& f : dates.fields) {
        EXPECT_TRUE(f.valid) << f.where;
        EXPECT_EQ(Ms(f.current), Ms(DT(2015, 8, 13, 13, 34, 56, f.subSec ? 250 : 0))) << f.where;
    }
    const uint32_t crc = Crc32(after.data() + 10, cut);
    EXPECT_EQ(GetU32(after.data() + 10 + cut + 2, ByteOrder::Big), crc);
    EXPECT_EQ(after[10 + cut], 0xBB);  // the bytes around the checksum stay
    EXPECT_EQ(after[10 + cut + 7], 0xBB);
}

TEST_F(ContainerWriter, AGrowingPacketIsAppendedFirstThenPointedAt) {
    const std::string packet = CompactXmpPacket("exif:DateTimeOriginal=\"2015-08-13T12:34:56\"");
    const uint64_t packetAt = photo.size();
    photo.insert(photo.end(), packet.begin(), packet.end());
    MetadataBlock x;
    x.kind = MetadataBlock::Kind::Xmp;
    x.extents = {FileExtent{packetAt, packet.size()}};
    x.where = "XMP item";
    std::string grown;
    x.grow = [&](ByteSource& src, const std::string& newPacket) {
        grown = newPacket;
        XmpGrowthPlan g;
        g.append.assign(newPacket.begin(), newPacket.end());
        g.thenPatch.push_back(BytePatch{0, {0x01}});  // "the pointer"
        EXPECT_EQ(src.size(), packetAt + packet.size());
        return g;
    };
    layout.blocks.push_back(x);
    RecordingSink sink;
    services.undo = &sink;
    put(photo);
    ASSERT_TRUE(writeLayout(SetEveryPhotoDateTo(DT(2016, 1, 2, 3, 4, 5, 7))).ok());
    EXPECT_NE(grown.find("exif:DateTimeOriginal=\"2016-01-02T03:04:05.007\""), std::string::npos);
    const Bytes& after = file();
    ASSERT_EQ(after.size(), photo.size() + grown.size());
    EXPECT_EQ(Text(after, photo.size(), grown.size()), grown);
    EXPECT_EQ(after[0], 0x01);
    EXPECT_EQ(Text(after, static_cast<size_t>(packetAt), packet.size()), packet);
    EXPECT_EQ(sink.files, 1);  // the whole file is kept before it grows
    // The appended bytes reach the disk before anything points at them.
    EXPECT_EQ(volume.node(path).flushes, 2);
    EXPECT_EQ(volume.node(path).writes.front().pos, photo.size());
}

TEST_F(ContainerWriter, AGrowingPacketCanRebuildTheFileWithTheOtherPatchesCarried) {
    const std::string packet = CompactXmpPacket("exif:DateTimeOriginal=\"2015-08-13T12:34:56\"");
    const uint64_t packetAt = photo.size();
    photo.insert(photo.end(), packet.begin(), packet.end());
    MetadataBlock x;
    x.kind = MetadataBlock::Kind::Xmp;
    x.extents = {FileExtent{packetAt, packet.size()}};
    x.grow = [&](ByteSource&, const std::string& newPacket) {
        XmpGrowthPlan g;
        g.rebuild = {OutputPiece::Source(0, packetAt),
                     OutputPiece::Bytes(Bytes(newPacket.begin(), newPacket.end()))};
        return g;
    };
    layout.blocks.push_back(x);
    put(photo);
    ASSERT_TRUE(writeLayout(SetEveryPhotoDateTo(DT(2016, 1, 2, 3, 4, 5, 7))).ok());
    const Bytes& after = file();
    EXPECT_EQ(volume.fileCount(), 1u);  // the new file took the photo's place
    EXPECT_NE(Find(after, "exif:DateTimeOriginal=\"2016-01-02T03:04:05.007\""), std::string::npos);
    // The TIFF block's dates, in both extents, and its checksum came along.
    EXPECT_EQ(Count(after, "2016:01:02 03:04:05"), 2u);
    EXPECT_NE(Find(after, "2016:01:"), std::string::npos);
    EXPECT_EQ(GetU32(after.data() + 10 + cut + 2, ByteOrder::Big), Crc32(after.data() + 10, cut));
}

TEST(XmpDateText, Parses) {
    const struct {
        const char* text;
        bool ok;
        int h, mi, s, ms;
    } cases[] = {
        {"2015-08-13T12:34:56", true, 12, 34, 56, 0},
        {"2015-08-13T12:34:56.25", true, 12, 34, 56, 250},
        {"2015-08-13T12:34:56.1234+02:00", true, 12, 34, 56, 123},
        {"2015-08-13T12:34Z", true, 12, 34, 0, 0},
        {"2015-08-13", false, 0, 0, 0, 0},
        {"2015-08-13T25:00:00", false, 0, 0, 0, 0},
        {"2015-08-13T12:34:56.", false, 0, 0, 0, 0},
        {"2015-08-13T12:34:56 junk", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TDateTime v = 0;
        ASSERT_EQ(ParseXmpDateText(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(Ms(v), Ms(DT(2015, 8, 13, c.h, c.mi, c.s, c.ms)));
        }
    }
}

}  // namespace
}  // namespace korv::test
