// Writing photo dates into arbitrary bytes under a RAW name, on an in-memory
// copy: never crashes, hangs or leaks; a refused or failed write leaves the
// bytes exactly as they were; a successful one keeps the size, changes only
// bytes inside the metadata blocks the locator named and outside every
// protected region, and the date reads back shifted.
#include <cstdio>
#include <cstdlib>

#include "core/datetime.h"
#include "engine/photo/byte_source.h"
#include "engine/photo/container_date_writer.h"
#include "engine/photo/photo_date.h"
#include "engine/photo/photo_error.h"
#include "engine/photo/photo_format.h"
#include "tests/unit/photo/photo_volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korv;
    const std::vector<uint8_t> bytes(data, data + size);
    MemorySource src(bytes.data(), bytes.size());
    const PhotoFormat format = SniffPhotoFormat(src);
    PhotoLayout layout;
    try {
        layout = LocatePhotoLayout(src, format);
    } catch (const EPhotoError&) {
    }
    // JPEG content takes the JPEG path, which its own targets fuzz.
    if (format != PhotoFormat::Tiff && format != PhotoFormat::Raf) return 0;

    test::PhotoVolume volume;
    const std::wstring path = format == PhotoFormat::Raf ? L"C:\\a.raf" : L"C:\\a.dng";
    volume.put(path, bytes);
    const PhotoDateResult before = ReadPhotoDate(volume, path);
    const int64_t shiftMs = 3600 * 1000 + static_cast<int64_t>(size % 1000);
    const PhotoDateMapping mapping = [shiftMs](TDateTime v) -> std::optional<TDateTime> {
        int64_t ms = 0;
        if (!DateTimeToMs(v, ms)) return std::nullopt;
        return MsToDateTime(ms + shiftMs);
    };
    const bool ok = WritePhotoDate(volume, path, mapping, PhotoServices{}).ok();
    const std::vector<uint8_t>& now = volume.bytes(path);
    if (!ok) {
        if (now != bytes) std::abort();
        return 0;
    }
    if (now.size() != bytes.size()) std::abort();
    for (size_t i = 0; i < size; ++i) {
        if (now[i] == bytes[i]) continue;
        bool inBlock = false;
        for (const MetadataBlock& b : layout.blocks)
            for (const FileExtent& e : b.extents)
                if (i >= e.pos && i - e.pos < e.length) inBlock = true;
        for (const ProtectedRegion& r : layout.regions)
            if (i >= r.from && i < r.to) inBlock = false;
        if (!inBlock) {
            fprintf(stderr, "byte %zu changed outside the metadata\n", i);
            std::abort();
        }
    }
    const PhotoDateResult after = ReadPhotoDate(volume, path);
    if (before.hasDate != after.hasDate) std::abort();
    int64_t want = 0, got = 0;
    // Whole seconds: a short sub-second tag keeps fewer digits.
    if (before.accepted && after.accepted && DateTimeToMs(before.value, want) &&
        DateTimeToMs(after.value, got) && got / 1000 != (want + shiftMs) / 1000) {
        fprintf(stderr, "shifted date read back wrong: before %lld ms, after %lld ms\n",
                (long long)want, (long long)got);
        std::abort();
    }
    return 0;
}
