#include "engine/item_writer.h"

#include "core/path_parts.h"
#include "engine/attributes.h"
#include "engine/failure_reason.h"

namespace korv {

namespace {
bool FoundName(FileSystem& fs, const std::wstring& path, std::wstring& name) {
    FindData entry;
    ErrorCode error = err::kSuccess;
    if (!fs.findFirst(path, entry, error)) return false;
    name = entry.name;
    return true;
}

bool Exists(FileSystem& fs, const std::wstring& path) {
    std::wstring name;
    return FoundName(fs, path, name);
}
}  // namespace

bool SetTimes(ItemHandle& handle, TimeZone& zone, TDateTime created, TDateTime modified,
              TDateTime accessed, ErrorCode& error) {
    FileTime c, m, a;
    if (!LocalDateTimeToFileTime(zone, created, c) || !LocalDateTimeToFileTime(zone, modified, m) ||
        !LocalDateTimeToFileTime(zone, accessed, a)) {
        error = err::kInvalidParameter;
        return false;
    }
    error = handle.setTimes(&c, &a, &m);
    return error == err::kSuccess;
}

bool SetCompression(ItemHandle& handle, TCheckBoxState state, ErrorCode& error) {
    error = handle.setCompression(state == cbChecked);
    return error == err::kSuccess;
}

ErrorCode RenameCase(FileSystem& fs, const std::wstring& from, const std::wstring& to) {
    ErrorCode error = fs.moveFile(from, to);
    if (error != err::kSuccess) return error;
    const std::wstring wanted = NamePart(to);
    std::wstring stored;
    if (!FoundName(fs, to, stored)) return err::kFileNotFound;
    if (stored == wanted) return err::kSuccess;

    // The file system reported success and kept the old case: go through a
    // temporary name in the same folder, which no file system can ignore.
    std::wstring temporary;
    for (int i = 0; i < 100 && temporary.empty(); ++i) {
        std::wstring candidate = from + L".kvcase" + std::to_wstring(i);
        if (!Exists(fs, candidate)) temporary = candidate;
    }
    if (temporary.empty()) return err::kFileExists;
    error = fs.moveFile(from, temporary);
    if (error != err::kSuccess) return error;
    error = fs.moveFile(temporary, to);
    if (error != err::kSuccess) {
        fs.moveFile(temporary, from);  // the original name comes back
        return error;
    }
    if (!FoundName(fs, to, stored)) return err::kFileNotFound;
    return stored == wanted ? err::kSuccess : err::kNotSupported;
}

WriteResult WriteItemChanges(FileSystem& fs, TimeZone& zone, PhotoDateWriter* photos,
                             const ItemChanges& c, const BeforeWrites& beforeWrites) {
    WriteResult result;
    std::wstring path = c.diskPath;
    bool readOnlyCleared = false;
    std::unique_ptr<ItemHandle> handle;
    ErrorCode error = err::kSuccess;

    auto failWith = [&](const TFailReason& reason) {
        // A file must not stay writable because its write failed halfway.
        handle.reset();
        if (readOnlyCleared) fs.setAttributes(path, c.currentWord);
        result.success = false;
        result.finalPath = path;
        result.reason = reason;
        return result;
    };
    auto fail = [&](FailStep step, ErrorCode code) {
        TFailReason reason;
        reason.step = step;
        reason.systemError = code;
        return failWith(reason);
    };
    // A read-only file cannot be opened for writing.
    auto clearReadOnly = [&] {
        if (!c.isFile || readOnlyCleared || (c.currentWord & attr::kReadOnly) == 0) return;
        if (fs.setAttributes(path, c.currentWord & ~attr::kReadOnly) == err::kSuccess)
            readOnlyCleared = true;
    };
    auto open = [&]() -> bool {
        if (handle) return true;
        handle = fs.openItem(path, share::kNone, error);
        return handle != nullptr;
    };
    bool announced = false;
    auto announce = [&](ItemHandle* opened) -> ErrorCode {
        if (announced || !beforeWrites) return err::kSuccess;
        announced = true;
        return beforeWrites(opened);
    };
    // Opens the item for the handle's writes, announcing it first if a
    // read-only bit has to be cleared before the open.
    auto openAnnounced = [&](FailStep step, TFailReason& reason) -> bool {
        reason.step = step;
        if (!handle && !readOnlyCleared && c.isFile && (c.currentWord & attr::kReadOnly)) {
            if ((reason.systemError = announce(nullptr)) != err::kSuccess) {
                reason.step = FailStep::UndoJournal;
                return false;
            }
        }
        clearReadOnly();
        if (!open()) {
            // Nothing changed, yet the item is recorded as the writes found it.
            announce(nullptr);
            reason.systemError = error;
            return false;
        }
        if ((reason.systemError = announce(handle.get())) != err::kSuccess) {
            reason.step = FailStep::UndoJournal;
            return false;
        }
        return true;
    };

    const bool compression = c.ntfs && ((c.currentWord ^ c.newWord) & attr::kCompressed) != 0;
    if (c.writePhoto) {
        // As before the handle's writes: a read-only photo is written when
        // its stamps or compression are to change as well.
        if (const ErrorCode e = announce(nullptr)) return fail(FailStep::UndoJournal, e);
        if (compression || c.writeTimes) clearReadOnly();
        result.folderTouched = true;  // a rewrite replaces the file beside it
        if (!photos) return failWith(PhotoFailReason(PhotoWriteResult{}));
        const PhotoWriteResult photo = photos->WritePhotoDate(
            path, c.photoDates ? c.photoDates : SetEveryPhotoDateTo(c.stamps.photo));
        result.photoUntouched = photo.untouchedDates;
        if (!photo.ok()) return failWith(PhotoFailReason(photo));
        result.photoWithoutUndo = photo.withoutUndo;
    }
    TFailReason openFailure;
    if (compression) {
        if (!openAnnounced(FailStep::Compression, openFailure)) return failWith(openFailure);
        if (c.compress != cbGrayed && !SetCompression(*handle, c.compress, error))
            return fail(FailStep::Compression, error);
    }
    if (c.writeTimes) {
        if (!openAnnounced(FailStep::TimeStamps, openFailure)) return failWith(openFailure);
        if (!SetTimes(*handle, zone, c.stamps.created, c.stamps.modified, c.stamps.accessed, error))
            return fail(FailStep::TimeStamps, error);
    }
    handle.reset();
    // The rename and the attribute write go by path: nothing opened to share.
    if (const ErrorCode e = announce(nullptr)) return fail(FailStep::UndoJournal, e);

    if (!c.casePath.empty()) {
        const std::wstring to = FolderPart(path) + NamePart(c.casePath);
        result.folderTouched = true;
        error = RenameCase(fs, path, to);
        if (error != err::kSuccess) return fail(FailStep::NameCase, error);
        path = to;
    }

    // SetFileAttributesW ignores the compressed bit. A word that changes
    // nothing is not written, unless the read-only bit has to come back or
    // the photo write may have set the archive bit. Word 0 is an item the
    // snapshot did not find (every item found has a bit set): its write is
    // what tells that it is gone.
    const bool unchanged = ((c.currentWord ^ c.newWord) & ~attr::kCompressed) == 0;
    if (!unchanged || readOnlyCleared || c.writePhoto || c.currentWord == 0) {
        error = fs.setAttributes(path, c.newWord);
        if (error != err::kSuccess) return fail(FailStep::Attributes, error);
    }

    result.success = true;
    result.finalPath = path;
    return result;
}

}  // namespace korv
