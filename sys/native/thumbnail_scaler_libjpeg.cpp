// ThumbnailScaler on libjpeg: decode (letting the decoder pre-scale by 1/2,
// 1/4 or 1/8), area-average down to the box, encode again.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "sys/thumbnail_scaler.h"

namespace korv {
namespace {

// Images larger than this are not thumbnails; refusing them bounds memory.
constexpr unsigned long kMaxPixels = 16UL * 1024 * 1024;

// mgr must be the first member, because onError casts cinfo->err back to the whole struct to reach
// the jump target.
struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default exit on fatal errors. Control jumps back to the setjmp in decode or
// encode, which destroys the codec state and reports failure.
void onError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorJump*>(cinfo->err);
    std::longjmp(e->jump, 1);
}

// Warnings and trace messages are dropped instead of printed.
void onMessage(j_common_ptr) {}

// Decodes into `pixels` (rows of width * components bytes). No C++ objects
// with destructors live across the setjmp.
bool decode(const uint8_t* data, size_t size, int maxW, int maxH, std::vector<uint8_t>& pixels,
            int& width, int& height, int& components) {
    jpeg_decompress_struct cinfo;
    ErrorJump err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.mgr.output_message = onMessage;
    // setjmp returns nonzero only when onError jumps back from a libjpeg call below. Everything it
    // needs, cinfo and err, are plain structs in this frame.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Empty images, and images above kMaxPixels, are refused before any pixel memory is allocated;
    // 4096 x 4096 equals the limit exactly and passes.
    if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
        static_cast<unsigned long>(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // One-component images decode as grey and all others are converted to RGB, so components comes
    // out as 1 or 3.
    cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Largest decoder pre-scale that still leaves at least the box.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    // Tries 1/8, then 1/4, then 1/2. A 4000 x 3000 image for a 160 x 120 box gives 500 >= 160 and
    // 375 >= 120, so it decodes at 1/8.
    for (unsigned d = 8; d > 1; d /= 2) {
        if (cinfo.image_width / d >= static_cast<unsigned>(maxW) &&
            cinfo.image_height / d >= static_cast<unsigned>(maxH)) {
            cinfo.scale_denom = d;
            break;
        }
    }
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    components = cinfo.output_components;
    pixels.resize(static_cast<size_t>(width) * height * components);
    // Each call writes one scanline straight into its row of pixels, and output_scanline advances
    // past it.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() +
                       static_cast<size_t>(cinfo.output_scanline) * width * components;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool encode(const std::vector<uint8_t>& pixels, int width, int height, int components, int quality,
            std::vector<uint8_t>& out) {
    jpeg_compress_struct cinfo;
    ErrorJump err;
    // jpeg_mem_dest allocates this buffer. It is copied into out and then freed with std::free,
    // and it is also freed on the error path.
    unsigned char* buffer = nullptr;
    unsigned long bufferSize = 0;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onError;
    err.mgr.output_message = onMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &bufferSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.write_JFIF_header = FALSE;  // an EXIF thumbnail carries no JFIF header
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The const_cast only fits the row type the API asks for; compressing reads the rows
        // without writing them.
        JSAMPROW row = const_cast<JSAMPROW>(
            pixels.data() + static_cast<size_t>(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(buffer, buffer + bufferSize);
    std::free(buffer);
    return true;
}

// Area-average resampling to exactly w x h.
std::vector<uint8_t> resample(const std::vector<uint8_t>& src, int sw, int sh, int comps, int w,
                              int h) {
    std::vector<uint8_t> dst(static_cast<size_t>(w) * h * comps);
    for (int y = 0; y < h; ++y) {
        // Output row y averages source rows y0 up to but not including y1. With sh = 300 and h =
        // 120, row 0 takes rows 0 and 1, and row 1 takes rows 2 to 4.
        const int y0 = static_cast<int>(static_cast<int64_t>(y) * sh / h);
        int y1 = static_cast<int>(static_cast<int64_t>(y + 1) * sh / h);
        // Makes the span at least one source row, so n below is never zero.
        if (y1 <= y0) y1 = y0 + 1;
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(static_cast<int64_t>(x) * sw / w);
            int x1 = static_cast<int>(static_cast<int64_t>(x + 1) * sw / w);
            if (x1 <= x0) x1 = x0 + 1;
            for (int c = 0; c < comps; ++c) {
                uint64_t sum = 0;
                for (int yy = y0; yy < y1; ++yy)
                    for (int xx = x0; xx < x1; ++xx)
                        sum += src[(static_cast<size_t>(yy) * sw + xx) * comps + c];
                // Adding n / 2 before dividing rounds to the nearest value: a sum of 5 over n = 2
                // gives 3.
                const uint64_t n = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
                dst[(static_cast<size_t>(y) * w + x) * comps + c] = static_cast<uint8_t>(
                    (sum + n / 2) / n);
            }
        }
    }
    return dst;
}

class LibjpegThumbnailScaler final : public ThumbnailScaler {
public:
    bool shrinkJpeg(const uint8_t* data, size_t size, int maxWidth, int maxHeight, int quality,
                    std::vector<uint8_t>& out) override {
        // Null data, empty input or a non-positive box fails at once, before any decoding.
        if (!data || size == 0 || maxWidth <= 0 || maxHeight <= 0) return false;
        std::vector<uint8_t> pixels;
        int w = 0, h = 0, comps = 0;
        if (!decode(data, size, maxWidth, maxHeight, pixels, w, h, comps)) return false;
        int tw = w, th = h;
        // An image that already fits the box after decoding is re-encoded at that size without
        // resampling.
        if (w > maxWidth || h > maxHeight) {
            // Fit the box, keeping the aspect ratio.
            if (static_cast<int64_t>(w) * maxHeight > static_cast<int64_t>(h) * maxWidth) {
                tw = maxWidth;
                th = static_cast<int>(static_cast<int64_t>(h) * maxWidth / w);
            } else {
                th = maxHeight;
                tw = static_cast<int>(static_cast<int64_t>(w) * maxHeight / h);
            }
            // Integer division can bring a very thin image's short side down to 0, so each side is
            // kept at 1 or more.
            if (tw < 1) tw = 1;
            if (th < 1) th = 1;
            pixels = resample(pixels, w, h, comps, tw, th);
        }
        // Quality is clamped to the range 1 to 100 before encoding.
        return encode(pixels, tw, th, comps, quality < 1 ? 1 : quality > 100 ? 100 : quality, out);
    }
};

}  // namespace

// The libjpeg scaler is this platform's ThumbnailScaler.
std::unique_ptr<ThumbnailScaler> NewPlatformThumbnailScaler() {
    return std::make_unique<LibjpegThumbnailScaler>();
}

}  // namespace korv
