// Sniffing a file's format, and the TIFF-family and RAF locators: which
// blocks they list, which regions they protect, what they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/path_parts.h"
#include "engine/photo/photo_format.h"
#include "engine/photo/raf_layout.h"
#include "engine/photo/tiff_file_layout.h"
#include "raw_fixtures.h"

namespace korv::test {
namespace {

// Pads the text with zeros to at least size bytes, 64 by default, so each case differs only in its
// leading signature. Text longer than size is kept whole.
Bytes Head(const std::string& text, size_t size = 64) {
    Bytes b(text.begin(), text.end());
    b.resize(std::max(size, b.size()), 0);
    return b;
}

TEST(PhotoFormatSniff, TheContentDecides) {
    // The RW2 case copies kRw2Signature over bytes 8..23 after an IIU header. The same header
    // without the signature must sniff as Unknown, so the first bytes alone do not decide.
    Bytes rw2 = Head(std::string("IIU\0\x18\0\0\0", 8));
    std::memcpy(rw2.data() + 8, kRw2Signature, 16);
    Bytes rw2Unsigned = Head(std::string("IIU\0\x18\0\0\0", 8));
    // Each ftyp box is 24 bytes: a size, the type, a major brand, a minor version and one
    // compatible brand. AVIF counts as a photo even when it appears only as the compatible brand,
    // while an mp42 box with isom does not.
    const Bytes ftypHeic = Head(
        std::string("\0\0\0\x18"
                    "ftypheic\0\0\0\0mif1heic",
                    24));
    const Bytes ftypCompatible = Head(
        std::string("\0\0\0\x18"
                    "ftypmsf1\0\0\0\0msf1avif",
                    24));
    const Bytes ftypCr3 = Head(
        std::string("\0\0\0\x18"
                    "ftypcrx \0\0\0\x01"
                    "crx isom",
                    24));
    const Bytes ftypVideo = Head(
        std::string("\0\0\0\x18"
                    "ftypmp42\0\0\0\0mp42isom",
                    24));
    // BigTIFF sniffs as Tiff here, and the layout locator refuses it in Refusals. Two bytes of II
    // and an empty source must both give Unknown rather than fail.
    const struct {
        const char* what;
        Bytes head;
        PhotoFormat format;
    } cases[] = {
        {"JPEG", Head("\xFF\xD8\xFF\xE1"), PhotoFormat::Jpeg},
        {"TIFF II", Head(std::string("II*\0", 4)), PhotoFormat::Tiff},
        {"TIFF MM", Head(std::string("MM\0*", 4)), PhotoFormat::Tiff},
        {"BigTIFF (refused later)", Head(std::string("II+\0", 4)), PhotoFormat::Tiff},
        {"ORF IIRO", Head("IIRO"), PhotoFormat::Tiff},
        {"ORF IIRS", Head("IIRS"), PhotoFormat::Tiff},
        {"ORF MMOR", Head("MMOR"), PhotoFormat::Tiff},
        {"RW2", rw2, PhotoFormat::Tiff},
        {"IIU without the RW2 signature", rw2Unsigned, PhotoFormat::Unknown},
        {"CR2",
         Head(std::string("II*\0\x10\0\0\0"
                          "CR\2\0",
                          12)),
         PhotoFormat::Tiff},
        {"RAF", Head("FUJIFILMCCD-RAW 0201"), PhotoFormat::Raf},
        {"HEIC", ftypHeic, PhotoFormat::Bmff},
        {"AVIF as compatible brand", ftypCompatible, PhotoFormat::Bmff},
        {"CR3", ftypCr3, PhotoFormat::Bmff},
        {"MP4 video", ftypVideo, PhotoFormat::Unknown},
        {"PNG", Head("\x89PNG\r\n\x1a\n"), PhotoFormat::Png},
        {"WebP", Head(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)), PhotoFormat::WebP},
        {"RIFF WAVE", Head(std::string("RIFF\x10\0\0\0WAVEfmt ", 16)), PhotoFormat::Unknown},
        {"GIF", Head("GIF89a"), PhotoFormat::Unknown},
        {"two bytes of TIFF", Bytes{'I', 'I'}, PhotoFormat::Unknown},
        {"empty", Bytes{}, PhotoFormat::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySource src(c.head.data(), c.head.size());
        EXPECT_EQ(SniffPhotoFormat(src), c.format);
    }
}

// Names match regardless of case, as .JPEG, .Cr2 and .HIF show, while .tif maps to no family by
// name.
TEST(PhotoFormatSniff, EveryPhotoExtensionNamesAFamily) {
    for (const wchar_t* ext :
         {L".jpg", L".JPEG", L".jpe", L".dng", L".Cr2", L".nef", L".nrw", L".arw", L".orf", L".rw2",
          L".pef", L".raf", L".cr3", L".heic", L".heif", L".hif", L".avif", L".png", L".webp"}) {
        const std::wstring name = std::wstring(L"C:\\p\\a") + ext;
        EXPECT_TRUE(HasPhotoExtension(name));
        EXPECT_NE(PhotoFormatOfName(name), PhotoFormat::Unknown);
    }
    EXPECT_EQ(PhotoFormatOfName(L"a.HIF"), PhotoFormat::Bmff);
    EXPECT_EQ(PhotoFormatOfName(L"a.tif"), PhotoFormat::Unknown);
}

// True only when a single region holds all of [from, from + length), with to exclusive. A range
// split across two adjacent regions does not count.
bool Covers(const PhotoLayout& l, uint64_t from, uint64_t length) {
    return std::any_of(l.regions.begin(), l.regions.end(), [&](const ProtectedRegion& r) {
        return r.from <= from && from + length <= r.to;
    });
}

// Returns the first block with this where label, or null.
const MetadataBlock* Block(const PhotoLayout& l, const std::string& where) {
    for (const auto& b : l.blocks)
        if (b.where == where) return &b;
    return nullptr;
}

// For both byte orders, the IFD0 block's first extent is as long as the whole file, and the XMP
// block starts at '<' and is fixed-size. blobs 0 to 2 and the directory at dirAt[2] must be
// protected, while IFD0's own directory at dirAt[0] must not be.
TEST(TiffFileLayout, DngInBothByteOrders) {
    for (ByteOrder o : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(o == ByteOrder::Little ? "II" : "MM");
        const RawTiff t = RawFile(RawKind::Dng, o);
        const Bytes b = t.build();
        MemorySource src(b.data(), b.size());
        const PhotoLayout l = LocateTiffFileLayout(src);
        EXPECT_EQ(l.refused, PhotoFailure::None);
        ASSERT_NE(Block(l, "IFD0"), nullptr);
        EXPECT_EQ(Block(l, "IFD0")->extents[0].length, b.size());
        const MetadataBlock* xmp = Block(l, "IFD0 XMP");
        ASSERT_NE(xmp, nullptr);
        EXPECT_EQ(b[xmp->extents[0].pos], '<');
        EXPECT_FALSE(xmp->grow);  // a TIFF packet never grows
        // Tiles of the SubIFD, the preview strip, the maker note, the raw
        // directory itself.
        EXPECT_TRUE(Covers(l, t.blobAt[0], t.blobs[0].size()));
        EXPECT_TRUE(Covers(l, t.blobAt[1], t.blobs[1].size()));
        EXPECT_TRUE(Covers(l, t.blobAt[2], t.blobs[2].size()));
        EXPECT_TRUE(Covers(l, t.dirAt[2], 2));
        EXPECT_FALSE(Covers(l, t.dirAt[0], 2));
        EXPECT_EQ(l.untouchedDates, untouched::kDngPreviewDates);
    }
}

// blob 3 is the preview JPEG, and its Exif TIFF, starting with II, is the block. The preview's
// bytes before it (exifAt - jpegAt of them) and after it (from exifEnd to the preview's end) are
// protected, and the block's first byte is not.
TEST(TiffFileLayout, Rw2JpgFromRawIsABlockAndTheRestOfThePreviewIsProtected) {
    const RawTiff t = RawFile(RawKind::Rw2, ByteOrder::Little);
    const Bytes b = t.build();
    MemorySource src(b.data(), b.size());
    const PhotoLayout l = LocateTiffFileLayout(src);
    EXPECT_EQ(l.refused, PhotoFailure::None);
    const MetadataBlock* j = Block(l, "JpgFromRaw");
    ASSERT_NE(j, nullptr);
    const uint64_t jpegAt = t.blobAt[3], exifAt = j->extents[0].pos,
                   exifEnd = exifAt + j->extents[0].length;
    EXPECT_EQ(Text(b, static_cast<size_t>(exifAt), 2), "II");
    EXPECT_TRUE(Covers(l, jpegAt, exifAt - jpegAt));
    EXPECT_TRUE(Covers(l, exifEnd, jpegAt + t.blobs[3].size() - exifEnd));
    EXPECT_FALSE(Covers(l, exifAt, 1));
}

// IFD0's next leads to directory 2 and back to IFD0. Directory 2 also gains a SubIFD pointer
// naming itself and an Exif pointer with no value. The locator must still finish without refusing
// and still protect blob 0.
TEST(TiffFileLayout, LoopsEndAndEveryDirectoryIsReadOnce) {
    RawTiff t = RawFile(RawKind::Nef, ByteOrder::Big);
    t.dirs[0].next = 2;  // IFD0 -> raw -> IFD0 -> ...
    t.dirs[2].next = 0;
    t.dirs[2].entries.push_back(DirPointer(0x014A, {2, 0}));  // and a SubIFD naming itself
    t.dirs[2].entries.push_back(DirPointer(0x8769, {}));      // an Exif pointer without a value
    const Bytes b = t.build();
    MemorySource src(b.data(), b.size());
    const PhotoLayout l = LocateTiffFileLayout(src);
    EXPECT_EQ(l.refused, PhotoFailure::None);
    EXPECT_TRUE(Covers(l, t.blobAt[0], t.blobs[0].size()));
}

// A 40-byte 0xCD41 entry makes the ARW count as signed, and magic 43 makes a BigTIFF. The IFD0
// offset in bytes 4..7 is set 100 bytes past the end of the file, which is refused as Malformed.
TEST(TiffFileLayout, Refusals) {
    RawTiff signedFile = RawFile(RawKind::Arw, ByteOrder::Little);
    signedFile.dirs[0].entries.push_back(Plain(Undefined(0xCD41, Bytes(40, 'j'))));
    RawTiff big = RawFile(RawKind::Dng, ByteOrder::Little);
    big.magic = 43;
    RawTiff badIfd0 = RawFile(RawKind::Pef, ByteOrder::Big);
    Bytes broken = badIfd0.build();
    PutU32(&broken[4], static_cast<uint32_t>(broken.size() + 100), ByteOrder::Big);
    const struct {
        const char* what;
        Bytes file;
        PhotoFailure refused;
    } cases[] = {
        {"C2PA manifest", signedFile.build(), PhotoFailure::Signed},
        {"BigTIFF", big.build(), PhotoFailure::BigTiff},
        {"IFD0 outside the file", broken, PhotoFailure::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySource src(c.file.data(), c.file.size());
        EXPECT_EQ(LocateTiffFileLayout(src).refused, c.refused);
    }
}

// The only block is the Exif of the preview JPEG, beginning with an MM TIFF header. The first 108
// bytes and the last 4096 must be protected.
TEST(RafLayout, TheJpegPreviewsExifIsTheBlock) {
    const Bytes b = RafFile();
    MemorySource src(b.data(), b.size());
    const PhotoLayout l = LocateRafLayout(src);
    EXPECT_EQ(l.refused, PhotoFailure::None);
    ASSERT_EQ(l.blocks.size(), 1u);
    EXPECT_EQ(l.blocks[0].where, "RAF JPEG");
    EXPECT_EQ(Text(b, static_cast<size_t>(l.blocks[0].extents[0].pos), 4), std::string("MM\0*", 4));
    EXPECT_TRUE(Covers(l, 0, 108));
    EXPECT_TRUE(Covers(l, b.size() - 4096, 4096));

    // Cut to 200 bytes, the file ends before the preview's recorded extent, and the locator
    // refuses it as Malformed.
    Bytes truncated = b;
    truncated.resize(200);  // the preview runs past the end
    MemorySource cut(truncated.data(), truncated.size());
    EXPECT_EQ(LocateRafLayout(cut).refused, PhotoFailure::Malformed);
}

}  // namespace
}  // namespace korv::test
