// The errors of the photo date store. They abort the current step; the public
// entry points (photo_date.h) turn them into results.
#pragma once

#include <stdexcept>
#include <string>

namespace korv {

enum class PhotoErrorKind {
    InvalidJPEGHeader,
    InvalidTiffData,
    IllegalEditOfExifData,
    InvalidXMPPacket,
    StreamRead,
    UnsupportedGraphicFormat,
    SegmentTooLarge,
    ThumbnailTooLarge,
    FileSystem,
    CannotKeep,  // the rewrite would lose or move something it does not know
    DateOutOfRange,
};

class EPhotoError : public std::runtime_error {
public:
    EPhotoError(PhotoErrorKind kind, const std::string& text, unsigned systemError = 0)
        : std::runtime_error(text), kind_(kind), systemError_(systemError) {}
    PhotoErrorKind kind() const { return kind_; }
    unsigned systemError() const { return systemError_; }

private:
    PhotoErrorKind kind_;
    unsigned systemError_;
};

// Raises the error with its standard text.
[[noreturn]] void ThrowPhotoError(PhotoErrorKind kind);
// "<path>" is not a valid JPEG file.
[[noreturn]] void ThrowNotAJpegFile(const std::wstring& path);
// A file-system failure with its Win32 error code.
[[noreturn]] void ThrowFileSystemError(unsigned code);

}  // namespace korv
