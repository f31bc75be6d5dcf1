// How the engine writes the date inside a photo. The photo store
// implements it; the composition root hands the real one in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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
    OutOfRange,       // a new date lies outside the years 1 to 9999
    Signed,           // a content signature (C2PA) that any changed byte would break
    BigTiff,          // a 64-bit TIFF file, not written
    Overlap,          // a date lies inside another structure of the file
    XmpCannotGrow,    // the XMP must grow and the format allows no growth here
    ItemNotWritable,  // a HEIF metadata item built from other items, or protected
    UndoJournal,      // the undo journal could not keep the original bytes
};

// Dates a photo holds that the store finds and leaves as they are, on
// purpose; the log names them after the item's line.
namespace untouched {
constexpr uint32_t kMakerNoteDates = 1u << 0;   // vendor maker-note dates
constexpr uint32_t kMovieTimes = 1u << 1;       // CR3 movie/track/media header times, CTMD
constexpr uint32_t kDngPreviewDates = 1u << 2;  // DNG PreviewDateTime, OriginalRawFileData
constexpr uint32_t kCompressedXmp = 1u << 3;    // deflated XMP (HEIF, PNG zTXt)
}  // namespace untouched

struct PhotoWriteResult {
    PhotoFailure failure = PhotoFailure::None;
    uint32_t systemError = 0;     // the Win32 error behind Locked or FileSystem
    uint32_t untouchedDates = 0;  // untouched:: flags, on success and failure
    // The photo was changed without keeping its original for undo (the
    // copies' cap was reached).
    bool withoutUndo = false;
    bool ok() const { return failure == PhotoFailure::None; }
};

// The new value of one date tag of a photo, given the value it holds now
// (its sub-seconds included). Nothing when the new value cannot be built; the
// photo is then left as it was.
using PhotoDateMapping = std::function<std::optional<TDateTime>(TDateTime current)>;

// Every date tag gets the one value.
inline PhotoDateMapping SetEveryPhotoDateTo(TDateTime value) {
    return [value](TDateTime) -> std::optional<TDateTime> { return value; };
}

class PhotoDateWriter {
public:
    virtual ~PhotoDateWriter() = default;
    // Gives each valid date tag of the photo the value `newValueOf` maps its
    // own value to. A failed write leaves the file as it was, never damaged.
    virtual PhotoWriteResult WritePhotoDate(const std::wstring& path,
                                            const PhotoDateMapping& newValueOf) = 0;
};

}  // namespace korv
