// How the engine writes the photo date of a JPEG file. The photo store
// implements it; the composition root hands the real one in.
#pragma once

#include <string>

#include "core/datetime.h"

namespace korv {

class PhotoDateWriter {
public:
    virtual ~PhotoDateWriter() = default;
    // Writes `value` as the photo's date; false when the file was left as it
    // was (it must never be left damaged).
    virtual bool WritePhotoDate(const std::wstring& path, TDateTime value) = 0;
};

}  // namespace korv
