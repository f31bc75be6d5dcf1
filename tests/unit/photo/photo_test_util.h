// Shared helpers of the photo store's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/datetime.h"
#include "engine/photo/photo_date.h"
#include "photo_fixtures.h"
#include "photo_volume.h"
#include "sys/thumbnail_scaler.h"
#include "sys/xml_reader.h"

namespace korv::test {

inline TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    TDateTime v = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, ms, v));
    return v;
}

inline int64_t Ms(TDateTime v) {
    int64_t ms = -1;
    DateTimeToMs(v, ms);
    return ms;
}

// A photo with the given metadata blocks in the in-memory volume.
class PhotoStoreTest : public ::testing::Test {
protected:
    PhotoStoreTest() : xml(NewPlatformXmlReader()), scaler(NewPlatformThumbnailScaler()) {
        services.thumbnails = scaler.get();
    }

    const std::wstring path = L"C:\\photos\\a.jpg";
    PhotoVolume volume;
    std::unique_ptr<XmlReader> xml;
    std::unique_ptr<ThumbnailScaler> scaler;
    PhotoServices services;

    const Bytes& put(Bytes b) {
        volume.put(path, std::move(b));
        return volume.bytes(path);
    }
    const Bytes& file() { return volume.bytes(path); }
    PhotoDateResult read() { return ReadPhotoDate(volume, path); }
    bool write(TDateTime v) { return WritePhotoDate(volume, path, v, services).ok(); }
    PhotoWriteResult write(const PhotoDateMapping& m) {
        return WritePhotoDate(volume, path, m, services);
    }
};

}  // namespace korv::test
