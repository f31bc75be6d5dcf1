// Shrinks a JPEG image: decode, scale to fit a box, encode again. Used for
// EXIF thumbnails that are too large to carry over into a rewritten photo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace korv {

class ThumbnailScaler {
public:
    virtual ~ThumbnailScaler() = default;
    // Decodes the JPEG `data`, scales it (keeping its aspect ratio) to fit
    // maxWidth x maxHeight when it is larger, and encodes it as a baseline
    // JPEG of the given quality (1..100) into `out`. False when the image
    // cannot be decoded or encoded.
    virtual bool shrinkJpeg(const uint8_t* data, size_t size, int maxWidth, int maxHeight,
                            int quality, std::vector<uint8_t>& out) = 0;
};

// The platform's scaler: WIC on Windows, libjpeg elsewhere.
std::unique_ptr<ThumbnailScaler> NewPlatformThumbnailScaler();

}  // namespace korv
