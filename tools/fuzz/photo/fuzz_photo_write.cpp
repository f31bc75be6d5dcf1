// Writing a photo date into arbitrary bytes, on an in-memory copy: never
// crashes, hangs or leaks; a failed write leaves the bytes exactly as they
// were; a successful one is read back as written (to the second: without a
// sub-second tag the milliseconds are not stored).
#include <cstdlib>
#include <memory>

#include "core/datetime.h"
#include "engine/photo/photo_date.h"
#include "sys/thumbnail_scaler.h"
#include "sys/xml_reader.h"
#include "tests/unit/photo/photo_volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korv;
    static std::unique_ptr<XmlReader> xml = NewPlatformXmlReader();
    static std::unique_ptr<ThumbnailScaler> scaler = NewPlatformThumbnailScaler();
    test::PhotoVolume volume;
    const std::wstring path = L"C:\\a.jpg";
    const std::vector<uint8_t> bytes(data, data + size);
    volume.put(path, bytes);

    const PhotoDateResult before = ReadPhotoDate(volume, path);
    TDateTime value = 0;
    TryEncodeDateTime(2016, 1, 2, 3, 4, 5, size % 1000, value);
    const bool ok = WritePhotoDate(volume, path, value, PhotoServices{xml.get(), scaler.get()});
    if (volume.fileCount() != 1) std::abort();  // no temporary file left behind
    if (!ok) {
        if (volume.bytes(path) != bytes) std::abort();
        return 0;
    }
    const PhotoDateResult after = ReadPhotoDate(volume, path);
    if (before.hasDate) {
        int64_t want = 0, got = 0;
        if (!after.accepted || !DateTimeToMs(value, want) || !DateTimeToMs(after.value, got) ||
            want / 1000 != got / 1000)
            std::abort();
    }
    return 0;
}
