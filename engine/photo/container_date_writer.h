// Dates of the photo formats other than JPEG, read and written through one
// path: the format's locator lists the TIFF blocks and XMP packets of the
// file and the regions nothing may touch; every date site of every block is
// found and given its new text in the same number of bytes; the patches are
// checked against the regions, the originals handed to undo, and the
// patches written in place with one flush. Nothing moves, so no pointer or
// size changes and a crash part-way still leaves a valid file. Only an XMP
// packet that must grow takes another way, and only where its format allows
// it (the block's `grow`).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/photo/byte_source.h"
#include "engine/photo/file_replace.h"
#include "engine/photo/photo_date.h"
#include "engine/photo/photo_layout.h"

namespace korv {

// The format's locator.
PhotoLayout LocatePhotoLayout(ByteSource& src, PhotoFormat format);

// What a write would change, before anything is written.
struct ContainerDatePlan {
    PhotoFailure refused = PhotoFailure::None;
    uint32_t untouchedDates = 0;           // untouched:: flags
    std::vector<BytePatch> patches;        // same-size, sorted, not overlapping; CRCs included
    const MetadataBlock* grows = nullptr;  // the XMP packet that must grow, if any
    std::string grownPacket;
    bool changes() const { return !patches.empty() || grows; }
};

// Plans the new dates of `layout`'s blocks. Raises EPhotoError for metadata
// that cannot be read safely and for a new date outside the years 1..9999.
ContainerDatePlan PlanContainerDates(ByteSource& src, const PhotoLayout& layout,
                                     const PhotoDateMapping& newValueOf);

// The date as ReadPhotoDate gives it: the first TIFF block that holds a
// valid date tag, else the first XMP packet with a date twin.
PhotoDateResult ReadContainerPhotoDate(ByteSource& src, PhotoFormat format);

// Writes the dates of the open photo `file` (read through `src`).
PhotoWriteResult WriteContainerPhotoDate(FileSystem& fs, const std::wstring& path,
                                         std::unique_ptr<File>& file, ByteSource& src,
                                         PhotoFormat format, const PhotoDateMapping& newValueOf,
                                         const PhotoServices& services);

// The same for a layout at hand (the locator's, or a test's).
PhotoWriteResult WriteContainerLayout(FileSystem& fs, const std::wstring& path,
                                      std::unique_ptr<File>& file, ByteSource& src,
                                      const PhotoLayout& layout, const PhotoDateMapping& newValueOf,
                                      const PhotoServices& services);

// "YYYY-MM-DDTHH:MM[:SS[.fraction]]" with an optional zone designator
// (ignored: dates are local time), as XMP writes dates.
bool ParseXmpDateText(std::string_view text, TDateTime& out);

}  // namespace korv
