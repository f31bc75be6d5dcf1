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
#include "tests/support/test_dates.h"

namespace korv::test {

// A photo with the given metadata blocks in the in-memory volume.
class PhotoStoreTest : public ::testing::Test {
protected:
    // services.thumbnails borrows the scaler's pointer. scaler is declared before services, so it
    // is constructed first and destroyed after it.
    PhotoStoreTest() : xml(NewPlatformXmlReader()), scaler(NewPlatformThumbnailScaler()) {
        services.thumbnails = scaler.get();
    }

    const std::wstring path = L"C:\\photos\\a.jpg";
    PhotoVolume volume;
    std::unique_ptr<XmlReader> xml;
    std::unique_ptr<ThumbnailScaler> scaler;
    PhotoServices services;

    // Replaces any file at `path` with a fresh node. The returned reference points into the volume
    // and is valid until the path is replaced again.
    const Bytes& put(Bytes b) {
        volume.put(path, std::move(b));
        return volume.bytes(path);
    }
    const Bytes& file() { return volume.bytes(path); }
    PhotoDateResult read() { return ReadPhotoDate(volume, path); }
    // Keeps only the success flag; the overload taking a mapping returns the whole result.
    bool write(TDateTime v) { return WritePhotoDate(volume, path, v, services).ok(); }
    PhotoWriteResult write(const PhotoDateMapping& m) {
        return WritePhotoDate(volume, path, m, services);
    }
};

}  // namespace korv::test
