// The write sequence that puts the changes of one item on disk, in this
// order: compression, time stamps, photo date, name case, attributes.
#pragma once

#include <functional>
#include <string>

#include "core/env.h"
#include "core/options.h"
#include "engine/photo_date_writer.h"
#include "engine/stamp_computation.h"
#include "sys/file_system.h"
#include "sys/time_zone.h"

namespace korv {

struct ItemChanges {
    bool isFile = true;
    std::wstring diskPath;  // the item as the snapshot found it on disk
    // The name in its new case; only the last component is renamed on disk.
    // Empty when no case option is set.
    std::wstring casePath;
    uint32_t currentWord = 0, newWord = 0;
    bool ntfs = false;
    TCheckBoxState compress = cbGrayed;
    bool writeTimes = false;
    StampValues stamps;
    bool writePhoto = false;
    // The new value of each photo date tag; without one, every tag gets
    // stamps.photo.
    PhotoDateMapping photoDates;
};

struct WriteResult {
    bool success = false;
    std::wstring finalPath;  // where the item is now
    TFailReason reason;      // for a failure: the step and the system's error code
    // A rename or a photo write was tried: the entries of the item's folder
    // may have changed, and with them the folder's modified time.
    bool folderTouched = false;
    uint32_t photoUntouched = 0;  // untouched:: flags of the photo write
    // The photo was written without keeping its original for undo.
    bool photoWithoutUndo = false;
};

// SetTimes: the three stamps converted to UTC file times and written in one
// call. False when a value cannot be converted or the write is refused.
bool SetTimes(ItemHandle& handle, TimeZone& zone, TDateTime created, TDateTime modified,
              TDateTime accessed, ErrorCode& error);
// FSCTL_SET_COMPRESSION with the format of `state` (checked or unchecked).
bool SetCompression(ItemHandle& handle, TCheckBoxState state, ErrorCode& error);

// Renames the item at `from` to `to`, which differ in the case of the last
// component only. The result is verified on disk; a file system that ignores
// a case-only rename is worked around through a temporary name in the same
// folder. On failure the original name stays.
ErrorCode RenameCase(FileSystem& fs, const std::wstring& from, const std::wstring& to);

// Writes in this order: photo date, compression, time stamps, name case,
// attributes. The photo comes first because writing it moves the modified
// time: the stamps are then written once, after it, through the one handle
// that compression uses too. An attribute word that would not change the
// item is not written.
// A refused compression or time write fails the item, as does a failed open,
// photo write, rename or attribute write. A file whose read-only bit was
// cleared for the writes gets its original word back when it fails.
// `beforeWrites`, if set, is called once before anything about the item
// changes (the undo journal's record of it): with the handle the writes
// have opened by then, so that it can be asked about the item rather than
// opening it again, else null. Its error fails the item untouched.
using BeforeWrites = std::function<ErrorCode(ItemHandle* opened)>;
WriteResult WriteItemChanges(FileSystem& fs, TimeZone& zone, PhotoDateWriter* photos,
                             const ItemChanges& changes, const BeforeWrites& beforeWrites = {});

}  // namespace korv
