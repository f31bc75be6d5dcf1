// The photo date store's entry points: the date a JPEG photo was taken, as
// its EXIF metadata holds it, read and written.
#pragma once

#include <string>

#include "core/datetime.h"
#include "sys/file_system.h"
#include "sys/thumbnail_scaler.h"
#include "sys/xml_reader.h"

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

// What writing needs besides the file system: an XML reader for XMP packets
// and a scaler for thumbnails too large to keep.
struct PhotoServices {
    XmlReader* xml = nullptr;
    ThumbnailScaler* thumbnails = nullptr;
};

// Reads the photo date of a JPEG file. Never fails: any error (missing,
// locked, truncated, malformed, not a JPEG) gives hasDate = false.
PhotoDateResult ReadPhotoDate(FileSystem& fs, const std::wstring& path);

// Sets every valid date tag of the photo (with its sub-second tag and XMP
// twin) to `value`, in place when the file's layout allows, otherwise by
// rewriting the file through a new file that replaces it. True when the file
// was processed (also when it held no date tag and nothing changed); false
// when it could not be, in which case the file is unchanged: read-only,
// locked, not a JPEG, damaged, or a metadata segment that would outgrow 64 KB.
bool WritePhotoDate(FileSystem& fs, const std::wstring& path, TDateTime value,
                    const PhotoServices& services);

}  // namespace korv
