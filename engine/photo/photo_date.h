// The photo date store's entry points: the date a photo was taken, as its
// EXIF metadata holds it, read and written. JPEG files have their own path;
// TIFF-based RAW, RAF and the other containers go through the container
// writer (container_date_writer.h). The content decides the format.
#pragma once

#include <string>

#include "core/datetime.h"
#include "engine/photo_date_writer.h"
#include "engine/photo_undo_sink.h"
#include "sys/file_system.h"
#include "sys/thumbnail_scaler.h"

namespace korv {

struct PhotoDateResult {
    // A date tag (DateTimeOriginal, else DateTimeDigitized, else DateTime)
    // is present and holds a valid date.
    bool hasDate = false;
    // That date lies strictly between 1601-01-01 00:00:00 and
    // 9999-12-31 23:59:00; only then is `value` meaningful.
    bool accepted = false;
    TDateTime value = 0;
};

// What writing needs besides the file system: a scaler for thumbnails too
// large to keep, should the rewrite be needed. (XMP packets are edited as
// text; no XML reader is needed.)
struct PhotoServices {
    ThumbnailScaler* thumbnails = nullptr;
    // Keeps the original bytes before a write, for undo; none in a run
    // without a journal.
    PhotoUndoSink* undo = nullptr;
};

// Reads the photo date of a photo, reading a JPEG file only up to its Exif
// segment and other formats only where their metadata lies. Never fails: any error (missing, locked, truncated, malformed, not
// a JPEG) gives hasDate = false.
PhotoDateResult ReadPhotoDate(FileSystem& fs, const std::wstring& path);

// Gives every valid date tag of the photo (with its sub-second tag and XMP
// twins) the value `newValueOf` maps its own value to. The photo is opened
// once; what changes is patched in place where it fits, otherwise the file
// is rebuilt beside the old one with the new values appended to the metadata
// and replaces it in one step. A photo without date tags is processed
// unchanged. On failure the file is as it was, and the result says why.
PhotoWriteResult WritePhotoDate(FileSystem& fs, const std::wstring& path,
                                const PhotoDateMapping& newValueOf, const PhotoServices& services);
// Every valid date tag gets `value`.
PhotoWriteResult WritePhotoDate(FileSystem& fs, const std::wstring& path, TDateTime value,
                                const PhotoServices& services);

}  // namespace korv
