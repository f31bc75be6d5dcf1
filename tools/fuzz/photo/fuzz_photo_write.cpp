// Writing photo dates into arbitrary bytes, on an in-memory copy: never
// crashes, hangs or leaks; a failed write leaves the bytes exactly as they
// were; a successful one keeps the image data (from the start-of-scan marker
// on) byte for byte and is read back as written: one value for every tag, or
// each tag shifted from its own value.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/datetime.h"
#include "engine/photo/byte_source.h"
#include "engine/photo/jpeg_segments.h"
#include "engine/photo/photo_date.h"
#include "engine/photo/photo_error.h"
#include "sys/thumbnail_scaler.h"
#include "tests/unit/photo/photo_volume.h"

namespace {

// Where the image data starts, or npos when the scan does not reach it.
size_t ScanStart(const std::vector<uint8_t>& b) {
    size_t at = std::string::npos;
    try {
        korv::MemorySource src(b.data(), b.size());
        korv::ScanJpegSegments(src, 0, [&](const korv::JpegSegment& s) {
            if (s.marker == korv::jpeg::kSOS) at = static_cast<size_t>(s.offset);
            return true;
        });
    } catch (const korv::EPhotoError&) {
    }
    return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korv;
    static std::unique_ptr<ThumbnailScaler> scaler = NewPlatformThumbnailScaler();
    test::PhotoVolume volume;
    const std::wstring path = L"C:\\a.jpg";
    const std::vector<uint8_t> bytes(data, data + size);
    volume.put(path, bytes);

    const PhotoDateResult before = ReadPhotoDate(volume, path);
    const bool shift = size % 2 == 1;
    const int64_t shiftMs = 3600 * 1000 + static_cast<int64_t>(size % 1000);
    TDateTime value = 0;
    TryEncodeDateTime(2016, 1, 2, 3, 4, 5, size % 1000, value);
    const PhotoDateMapping mapping = shift
                                         ? PhotoDateMapping(
                                               [shiftMs](TDateTime v) -> std::optional<TDateTime> {
                                                   int64_t ms = 0;
                                                   if (!DateTimeToMs(v, ms)) return std::nullopt;
                                                   return MsToDateTime(ms + shiftMs);
                                               })
                                         : SetEveryPhotoDateTo(value);
    const bool ok = WritePhotoDate(volume, path, mapping, PhotoServices{scaler.get()}).ok();
    if (volume.fileCount() != 1) std::abort();  // no temporary file left behind
    const std::vector<uint8_t>& now = volume.bytes(path);
    if (!ok) {
        if (now != bytes) std::abort();
        return 0;
    }
    const size_t was = ScanStart(bytes), is = ScanStart(now);
    if (was != std::string::npos &&
        (is == std::string::npos || bytes.size() - was != now.size() - is ||
         !std::equal(bytes.begin() + static_cast<long>(was), bytes.end(),
                     now.begin() + static_cast<long>(is))))
        std::abort();
    const PhotoDateResult after = ReadPhotoDate(volume, path);
    if (before.hasDate && !after.hasDate) std::abort();
    int64_t want = 0, got = 0;
    if (!shift && before.hasDate &&
        (!after.accepted || !DateTimeToMs(value, want) || !DateTimeToMs(after.value, got) ||
         want / 1000 != got / 1000))
        std::abort();
    // A shifted date keeps its own sub-seconds (without a sub-second tag the
    // milliseconds of the shift are not stored).
    if (shift && before.accepted && after.accepted && DateTimeToMs(before.value, want) &&
        DateTimeToMs(after.value, got) && got != want + shiftMs &&
        got != (want + shiftMs) / 1000 * 1000) {
        fprintf(stderr,
                "shifted date read back wrong: before %lld ms, after %lld ms, shift %lld ms\n",
                (long long)want, (long long)got, (long long)shiftMs);
        std::abort();
    }
    return 0;
}
