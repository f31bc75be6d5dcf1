/*
 * Turns each error kind into an EPhotoError and throws it. ThrowPhotoError picks a fixed message
 * for each kind; the other two build the message from a file path or from a numeric code.
 */
#include "engine/photo/photo_error.h"

#include "engine/photo/byte_order.h"

namespace korv {

void ThrowPhotoError(PhotoErrorKind kind) {
    const char* text = "";
    // Kinds with no case here, such as CannotKeep and DateOutOfRange, are thrown with the empty
    // text.
    switch (kind) {
        case PhotoErrorKind::InvalidJPEGHeader: text = "JPEG header is not valid"; break;
        case PhotoErrorKind::InvalidTiffData: text = "Invalid TIFF data"; break;
        case PhotoErrorKind::IllegalEditOfExifData:
            text =
                "Illegal attempt to edit the Exif data in such a way that it would change the "
                "file structure";
            break;
        case PhotoErrorKind::InvalidXMPPacket: text = "XMP packet is not valid"; break;
        case PhotoErrorKind::StreamRead: text = "Stream read error"; break;
        case PhotoErrorKind::UnsupportedGraphicFormat: text = "Unsupported graphic format"; break;
        case PhotoErrorKind::SegmentTooLarge: text = "Metadata segment too large"; break;
        case PhotoErrorKind::ThumbnailTooLarge: text = "Thumbnail too large"; break;
        case PhotoErrorKind::FileSystem: text = "File system error"; break;
    }
    throw EPhotoError(kind, text);
}

void ThrowNotAJpegFile(const std::wstring& path) {
    throw EPhotoError(PhotoErrorKind::InvalidJPEGHeader,
                      "\"" + WideToUtf8(path) + "\" is not a valid JPEG file");
}

// The code appears only in the message text; the exception's systemError() keeps its default of 0.
void ThrowFileSystemError(unsigned code) {
    throw EPhotoError(PhotoErrorKind::FileSystem, "File system error " + std::to_string(code));
}

}  // namespace korv
