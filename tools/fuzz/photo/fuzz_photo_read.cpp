// Reading the photo date of arbitrary bytes: never crashes, hangs or leaks,
// and never touches the file.
#include <cstdlib>

#include "engine/photo/exif_data.h"
#include "engine/photo/photo_date.h"
#include "engine/photo/photo_error.h"
#include "tests/unit/photo/photo_volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace korv;
    test::PhotoVolume volume;
    const std::wstring path = L"C:\\a.jpg";
    std::vector<uint8_t> bytes(data, data + size);
    volume.put(path, bytes);
    const PhotoDateResult r = ReadPhotoDate(volume, path);
    if (r.accepted && !r.hasDate) std::abort();
    if (volume.bytes(path) != bytes || !volume.node(path).writes.empty()) std::abort();

    // The model and the TIFF writer on whatever loaded.
    try {
        TExifData d;
        if (d.LoadFromBytes(data, size)) (void)d.SaveToStream(nullptr);
    } catch (const EPhotoError&) {
    }
    return 0;
}
