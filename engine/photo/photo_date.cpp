/*
 * Reads and writes the date a photo was taken. Reading opens the file for reading only, hands
 * containers other than JPEG to the container reader, and returns the first date tag found in read
 * order. Writing opens one read-write handle, loads the metadata into a TExifDataPatcher, maps
 * every date and turns the changes into a plan. The plan is applied in place or through a
 * replacement file. When the Exif segment would grow too large, the file is loaded again into
 * TExifData and rebuilt whole. Exceptions become PhotoWriteResult values rather than escaping.
 */
#include "engine/photo/photo_date.h"

#include <exception>

#include "core/fixed_dates.h"
#include "engine/photo/container_date_writer.h"
#include "engine/photo/date_text.h"
#include "engine/photo/exif_data.h"
#include "engine/photo/exif_patcher.h"
#include "engine/photo/photo_error.h"
#include "engine/photo/photo_format.h"

namespace korv {

namespace {

void setValidDates(TCustomExifData& data, const PhotoDateMapping& newValueOf) {
    // A mapping without a value aborts the whole write before anything is written, so no photo
    // ends up with only some of its dates changed.
    for (DateTag t : kDateTagsInReadOrder) {
        TDateTime current;
        if (!data.getDate(t, current)) continue;
        const std::optional<TDateTime> value = newValueOf(current);
        if (!value) ThrowPhotoError(PhotoErrorKind::DateOutOfRange);
        data.setDate(t, *value, current);
    }
}

PhotoWriteResult failed(PhotoFailure f, uint32_t code = 0) { return PhotoWriteResult{f, code}; }

// Why the photo could not be opened for writing. The open itself refuses a
// read-only file or a folder (access denied); only then are the attributes
// asked for, to tell which.
PhotoWriteResult openFailure(FileSystem& fs, const std::wstring& path, ErrorCode e) {
    // A lock held elsewhere is reported as Locked, with the system code kept.
    if (e == err::kSharingViolation || e == err::kLockViolation)
        return failed(PhotoFailure::Locked, e);
    uint32_t attributes = 0;
    // Attributes are only asked for on access denied; if that query fails, the generic file system
    // failure is returned.
    if (e == err::kAccessDenied && fs.getAttributes(path, attributes) == err::kSuccess) {
        if (attributes & attr::kDirectory) return failed(PhotoFailure::NotAPhoto, e);
        if (attributes & attr::kReadOnly) return failed(PhotoFailure::ReadOnly, e);
    }
    return failed(PhotoFailure::FileSystem, e);
}

PhotoWriteResult failureOf(const EPhotoError& e) {
    switch (e.kind()) {
        case PhotoErrorKind::UnsupportedGraphicFormat: return failed(PhotoFailure::NotAPhoto);
        case PhotoErrorKind::SegmentTooLarge:
        case PhotoErrorKind::ThumbnailTooLarge: return failed(PhotoFailure::SegmentTooLarge);
        case PhotoErrorKind::CannotKeep: return failed(PhotoFailure::CannotKeep);
        case PhotoErrorKind::DateOutOfRange: return failed(PhotoFailure::OutOfRange);
        case PhotoErrorKind::FileSystem: return failed(PhotoFailure::FileSystem, e.systemError());
        // Every other kind, such as a stream read error, counts as malformed metadata.
        default: return failed(PhotoFailure::Malformed);
    }
}

}  // namespace

PhotoDateResult ReadPhotoDate(FileSystem& fs, const std::wstring& path) {
    PhotoDateResult r;
    try {
        ErrorCode e = err::kSuccess;
        auto file = fs.openFile(path, FileAccess::Read, share::kRead, Disposition::OpenExisting, e);
        // A file that cannot be opened gives the empty result.
        if (!file) return r;
        FileSource src(*file);
        const PhotoFormat format = PhotoFormatOf(src, path);
        // Unknown formats are tried as JPEG, and loadFromJpeg decides.
        if (format != PhotoFormat::Jpeg && format != PhotoFormat::Unknown)
            return ReadContainerPhotoDate(src, format);
        TExifData data;
        if (!data.loadFromJpeg(src, /*exifOnly=*/true)) return r;
        for (DateTag t : kDateTagsInReadOrder) {
            TDateTime v;
            if (!data.getDate(t, v)) continue;
            r.hasDate = true;
            if (IsAcceptedPhotoDate(v)) {
                r.accepted = true;
                r.value = v;
            }
            // The first tag holding a date decides even when its date is not accepted; later tags
            // are not consulted.
            break;
        }
    } catch (const std::exception&) {
        return PhotoDateResult{};
    }
    return r;
}

PhotoWriteResult WritePhotoDate(FileSystem& fs, const std::wstring& path,
                                const PhotoDateMapping& newValueOf, const PhotoServices& services) {
    try {
        // One handle for reading, checking and patching; nothing else is
        // asked of the file system on the way.
        ErrorCode e = err::kSuccess;
        // share::kRead lets others read the photo but not write it while it is patched.
        auto file = fs.openFile(path, FileAccess::ReadWrite, share::kRead,
                                Disposition::OpenExisting, e);
        if (!file) return openFailure(fs, path, e);

        PhotoWritePlan plan;
        {
            // Scoped so the FileSource is gone before Apply may close or replace the handle it
            // reads.
            FileSource src(*file);
            const PhotoFormat format = PhotoFormatOf(src, path);
            if (format != PhotoFormat::Jpeg && format != PhotoFormat::Unknown)
                return WriteContainerPhotoDate(fs, path, file, src, format, newValueOf, services);
            TExifDataPatcher patcher;
            try {
                patcher.Load(src, path);
            } catch (const EPhotoError& error) {
                // Only a bad header means "not a photo"; other load errors go through failureOf.
                if (error.kind() == PhotoErrorKind::InvalidJPEGHeader)
                    return failed(PhotoFailure::NotAPhoto);
                throw;
            }
            setValidDates(patcher, newValueOf);
            // With no date changed, for instance no date tags at all, nothing is written and
            // success is returned.
            if (!patcher.modified) return {};
            plan = patcher.MakePlan();
            // Each write is a system call: the Exif dates of a photo mostly
            // lie within a few hundred bytes of each other.
            if (plan.inPlace()) TExifDataPatcher::JoinPatches(plan.patches, src.head(), 512);
        }
        if (!plan.exifTooLarge) {
            TExifDataPatcher::Apply(fs, path, file, plan);
            return {};
        }

        // The grown Exif segment would pass 64 KB: only a new block, without
        // padding, can take the change, and only if it keeps everything.
        FileSource src(*file);
        TExifData data;
        data.loadFromJpeg(src);
        setValidDates(data, newValueOf);
        const std::vector<OutputPiece> pieces = data.BuildRewrite(src, services.thumbnails);
        // This closes file and replaces the photo in one step.
        WriteBesideAndReplace(fs, path, file, pieces);
        return {};
    } catch (const EPhotoError& e) {
        return failureOf(e);
    } catch (const std::exception&) {
        // Any other standard exception is reported as malformed.
        return failed(PhotoFailure::Malformed);
    }
}

PhotoWriteResult WritePhotoDate(FileSystem& fs, const std::wstring& path, TDateTime value,
                                const PhotoServices& services) {
    return WritePhotoDate(fs, path, SetEveryPhotoDateTo(value), services);
}

}  // namespace korv
