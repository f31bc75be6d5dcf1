// How the item snapshot reads the photo date of a JPEG file. The photo store
// implements it; tests hand in a double.
#pragma once

#include <string>

#include "core/datetime.h"

namespace korv {

struct PhotoDateReading {
    // One of the date tags (DateTimeOriginal, DateTimeDigitized, DateTime,
    // first found in this order) is present and holds a valid date.
    bool hasDate = false;
    // That date lies strictly after MinDateValue and strictly before
    // MaxDateValue; only then does `value` hold it.
    bool accepted = false;
    TDateTime value = 0;
};

class PhotoDateSource {
public:
    virtual ~PhotoDateSource() = default;
    // Reads the photo date of the file at `path`. A file whose metadata cannot
    // be loaded gives a reading without a date; nothing is thrown.
    virtual PhotoDateReading ReadPhotoDate(const std::wstring& path) = 0;
};

}  // namespace korv
