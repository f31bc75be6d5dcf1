// The photo store as the item snapshot (PhotoDateSource) and the engine
// (PhotoDateWriter) see it: the photo date reader and writer over one file
// system, with the platform's thumbnail scaler.
#pragma once

#include <memory>
#include <string>

#include "core/photo_date_source.h"
#include "engine/photo_date_writer.h"
#include "engine/photo_undo_sink.h"
#include "sys/file_system.h"
#include "sys/thumbnail_scaler.h"

namespace korv {

class PhotoStore final : public PhotoDateSource, public PhotoDateWriter {
public:
    explicit PhotoStore(FileSystem& fs);
    ~PhotoStore() override;
    PhotoStore(const PhotoStore&) = delete;
    PhotoStore& operator=(const PhotoStore&) = delete;

    PhotoDateReading ReadPhotoDate(const std::wstring& path) override;
    PhotoWriteResult WritePhotoDate(const std::wstring& path,
                                    const PhotoDateMapping& newValueOf) override;

    // Where the writes of a journaled run keep the photos' originals (the
    // journal knows the item it has just recorded); null between runs.
    void SetUndoSink(PhotoUndoSink* sink) { undo_ = sink; }

private:
    FileSystem& fs_;
    std::unique_ptr<ThumbnailScaler> thumbnails_;
    PhotoUndoSink* undo_ = nullptr;
};

}  // namespace korv
