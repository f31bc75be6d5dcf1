/*
 * Decides a photo's format from its first bytes and checks that result against the family its file
 * extension names. The byte tests run in a fixed order (JPEG, TIFF family, RAF, ISO base media,
 * PNG, WebP), and the first match wins. PhotoFormatOf then accepts JPEG content under any name,
 * and any other content only when the extension's family agrees with it.
 */
#include "engine/photo/photo_format.h"

#include <algorithm>
#include <cstring>

#include "core/path_parts.h"

namespace korv {

namespace {

// True when `n` bytes at `at` match `text`. A head too short to hold them never matches, so the
// memcmp stays within `size`.
bool startsWith(const uint8_t* p, size_t size, const char* text, size_t n, size_t at = 0) {
    return size >= at + n && std::memcmp(p + at, text, n) == 0;
}

// The brands of an ISO base media file whose items carry photo metadata.
bool isPhotoBrand(const uint8_t* b) {
    static const char* const kBrands[] = {"heic", "heix", "mif1", "avif", "crx "};
    for (const char* brand : kBrands)
        if (std::memcmp(b, brand, 4) == 0) return true;
    return false;
}

bool isPhotoFtyp(const uint8_t* p, size_t size) {
    // Bytes 0 to 3 hold the box size big-endian and bytes 8 to 11 the major brand. From byte 16
    // on, after the 4-byte minor version, come compatible brands, up to the box's end or the bytes
    // at hand, whichever is less. Example: a 24-byte box has compatible brands at 16 and 20.
    if (!startsWith(p, size, "ftyp", 4, 4) || size < 12) return false;
    const uint32_t boxSize = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) |
                             (uint32_t{p[2]} << 8) | p[3];
    if (boxSize < 16) return false;
    if (isPhotoBrand(p + 8)) return true;
    // The compatible brands after the major brand and its version.
    const size_t end = std::min<size_t>(boxSize, size);
    for (size_t at = 16; at + 4 <= end; at += 4)
        if (isPhotoBrand(p + at)) return true;
    return false;
}

}  // namespace

bool IsTiffFamilyHeader(const uint8_t* p, size_t size) {
    if (size < 4) return false;
    if (p[0] == 'I' && p[1] == 'I') {
        if ((p[2] == 42 || p[2] == 43) && p[3] == 0) return true;
        if (p[2] == 'R' && (p[3] == 'O' || p[3] == 'S')) return true;
        // An RW2 header is accepted only with its 16-byte signature at offset 8, so at least 24
        // bytes are needed.
        if (p[2] == 'U' && p[3] == 0)
            return size >= 24 && std::memcmp(p + 8, kRw2Signature, sizeof kRw2Signature) == 0;
        return false;
    }
    if (p[0] == 'M' && p[1] == 'M')
        return (p[2] == 0 && (p[3] == 42 || p[3] == 43)) || (p[2] == 'O' && p[3] == 'R');
    return false;
}

PhotoFormat SniffPhotoFormat(const uint8_t* p, size_t size) {
    if (size >= 2 && p[0] == 0xFF && p[1] == 0xD8) return PhotoFormat::Jpeg;
    if (IsTiffFamilyHeader(p, size)) return PhotoFormat::Tiff;
    if (startsWith(p, size, "FUJIFILMCCD-RAW", 15)) return PhotoFormat::Raf;
    if (isPhotoFtyp(p, size)) return PhotoFormat::Bmff;
    if (startsWith(p, size, "\x89PNG\r\n\x1a\n", 8)) return PhotoFormat::Png;
    if (startsWith(p, size, "RIFF", 4) && startsWith(p, size, "WEBP", 4, 8))
        return PhotoFormat::WebP;
    return PhotoFormat::Unknown;
}

PhotoFormat SniffPhotoFormat(ByteSource& src) {
    uint8_t head[64];
    // Reads at most 64 bytes. A shorter source is sniffed on what it has, and an empty one yields
    // Unknown because every test needs some bytes.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(src.size(), sizeof head));
    src.readAt(0, head, n);
    return SniffPhotoFormat(head, n);
}

PhotoFormat PhotoFormatOfName(const std::wstring& path) {
    std::wstring ext = ExtensionPart(path);
    for (auto& c : ext)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    static const struct {
        const wchar_t* ext;
        PhotoFormat format;
    } kFamilies[] = {
        {L".jpg", PhotoFormat::Jpeg},  {L".jpeg", PhotoFormat::Jpeg}, {L".jpe", PhotoFormat::Jpeg},
        {L".dng", PhotoFormat::Tiff},  {L".cr2", PhotoFormat::Tiff},  {L".nef", PhotoFormat::Tiff},
        {L".nrw", PhotoFormat::Tiff},  {L".arw", PhotoFormat::Tiff},  {L".orf", PhotoFormat::Tiff},
        {L".rw2", PhotoFormat::Tiff},  {L".pef", PhotoFormat::Tiff},  {L".raf", PhotoFormat::Raf},
        {L".cr3", PhotoFormat::Bmff},  {L".heic", PhotoFormat::Bmff}, {L".heif", PhotoFormat::Bmff},
        {L".hif", PhotoFormat::Bmff},  {L".avif", PhotoFormat::Bmff}, {L".png", PhotoFormat::Png},
        {L".webp", PhotoFormat::WebP},
    };
    for (const auto& f : kFamilies)
        if (ext == f.ext) return f.format;
    return PhotoFormat::Unknown;
}

PhotoFormat PhotoFormatOf(ByteSource& src, const std::wstring& path) {
    const PhotoFormat content = SniffPhotoFormat(src);
    if (content == PhotoFormat::Jpeg) return content;
    // Example: TIFF content named ".cr2" stays Tiff, but the same content named ".png" or ".jpg"
    // gives Unknown.
    return content == PhotoFormatOfName(path) ? content : PhotoFormat::Unknown;
}

}  // namespace korv
