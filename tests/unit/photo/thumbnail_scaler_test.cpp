/*
 * Checks the platform thumbnail scaler through shrinkJpeg. The output frame must fit the requested
 * box with the source's aspect ratio and must never be larger than the source. Input that is not a
 * decodable JPEG must fail and leave the output buffer as it was. FrameSize reads the result's
 * dimensions from its first start-of-frame segment.
 */
#include <gtest/gtest.h>

#include "engine/photo/byte_source.h"
#include "engine/photo/jpeg_segments.h"
#include "photo_fixtures.h"
#include "sys/thumbnail_scaler.h"

namespace korv::test {
namespace {

// Returns {width, height}, the reverse of the frame header, which stores height first. If no frame
// is found it stays {0, 0}.
std::pair<uint32_t, uint32_t> FrameSize(const Bytes& jpegBytes) {
    MemorySource src(jpegBytes.data(), jpegBytes.size());
    std::pair<uint32_t, uint32_t> size{0, 0};
    ScanJpegSegments(src, 0, [&](const JpegSegment& s) {
        if (!jpeg::IsStartOfFrame(s.marker)) return true;
        const Bytes f = src.bytesAt(s.dataOffset, 5);
        size = {static_cast<uint32_t>((f[3] << 8) | f[4]),
                static_cast<uint32_t>((f[1] << 8) | f[2])};
        return false;
    });
    return size;
}

TEST(ThumbnailScaler, FitsTheBoxKeepingTheAspectRatioAndNeverEnlarges) {
    auto scaler = NewPlatformThumbnailScaler();
    // Worked example: fitting 240 x 180 into 100 x 100, width is the tighter limit (100/240), so
    // the height becomes 180 * 100 / 240 = 75. At 24 x 16, TinyImage already fits 160 x 120 and
    // keeps its size.
    const struct {
        Bytes image;
        int w, h;
        std::pair<uint32_t, uint32_t> expected;
    } cases[] = {
        {LargeThumbnail(), 160, 120, {160, 120}},  // 240 x 180
        {LargeThumbnail(), 100, 100, {100, 75}},
        {TinyImage(), 160, 120, {24, 16}},  // already small: re-encoded only
    };
    for (const auto& c : cases) {
        Bytes out;
        ASSERT_TRUE(scaler->shrinkJpeg(c.image.data(), c.image.size(), c.w, c.h, 90, out));
        EXPECT_EQ(FrameSize(out), c.expected);
    }
}

TEST(ThumbnailScaler, RefusesWhatIsNotAJpeg) {
    auto scaler = NewPlatformThumbnailScaler();
    const Bytes garbage(500, 0x5A);
    Bytes noFrame = {0xFF, 0xD8, 0xFF, 0xD9};
    Bytes out = {1, 2, 3};
    EXPECT_FALSE(scaler->shrinkJpeg(garbage.data(), garbage.size(), 160, 120, 90, out));
    EXPECT_FALSE(scaler->shrinkJpeg(noFrame.data(), noFrame.size(), 160, 120, 90, out));
    // A null pointer with zero length is refused in the same way as the other inputs.
    EXPECT_FALSE(scaler->shrinkJpeg(nullptr, 0, 160, 120, 90, out));
    EXPECT_EQ(out, (Bytes{1, 2, 3}));  // untouched on failure
}

}  // namespace
}  // namespace korv::test
