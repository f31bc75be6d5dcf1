/*
 * Adapts the photo date reader and writer to the store's two interfaces. Reading cuts
 * PhotoDateResult down to a PhotoDateReading. Writing passes the file system, the thumbnail scaler
 * and the current undo sink, which is null outside a journaled run.
 */
#include "engine/photo_store.h"

#include "engine/photo/photo_date.h"

namespace korv {

PhotoStore::PhotoStore(FileSystem& fs) : fs_(fs), thumbnails_(NewPlatformThumbnailScaler()) {}

PhotoStore::~PhotoStore() = default;

PhotoDateReading PhotoStore::ReadPhotoDate(const std::wstring& path) {
    const PhotoDateResult result = korv::ReadPhotoDate(fs_, path);
    return PhotoDateReading{result.hasDate, result.accepted, result.value};
}

PhotoWriteResult PhotoStore::WritePhotoDate(const std::wstring& path,
                                            const PhotoDateMapping& newValueOf) {
    return korv::WritePhotoDate(fs_, path, newValueOf, PhotoServices{thumbnails_.get(), undo_});
}

}  // namespace korv
