// How the engine writes the photo date of a JPEG file. The photo store
// implements it; the composition root hands the real one in.
#pragma once

#include <cstdint>
#include <string>

#include "core/datetime.h"

namespace korv {

// Why a photo was left as it was. The run log and the detailed report show
// the kind (a keyed message each) after the item's failure line.
enum class PhotoFailure : uint8_t {
    None,
    ReadOnly,         // the file's read-only attribute is set
    Locked,           // another program holds the file open
    NotAPhoto,        // the content is not of a photo format the store writes
    Malformed,        // the metadata cannot be read safely
    SegmentTooLarge,  // the new metadata would outgrow its 64 KB segment
    CannotKeep,       // a structure the rewrite could not carry over unchanged
    FileSystem,       // a read, write or replace failed; systemError holds the code
};

struct PhotoWriteResult {
    PhotoFailure failure = PhotoFailure::None;
    uint32_t systemError = 0;  // the Win32 error behind Locked or FileSystem
    bool ok() const { return failure == PhotoFailure::None; }
};

class PhotoDateWriter {
public:
    virtual ~PhotoDateWriter() = default;
    // Writes `value` as the photo's date; false when the file was left as it
    // was (it must never be left damaged).
    virtual bool WritePhotoDate(const std::wstring& path, TDateTime value) = 0;
};

}  // namespace korv
