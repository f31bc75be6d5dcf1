// TExifData: the metadata of a photo loaded from its file, editable without
// limits, and saved by rewriting the whole JPEG with a newly built EXIF block.
#pragma once

#include <string>
#include <vector>

#include "engine/photo/custom_exif_data.h"
#include "sys/file_system.h"
#include "sys/thumbnail_scaler.h"

namespace korv {

// Thumbnails above this size are shrunk before they are written.
inline constexpr size_t kMaxThumbnailBytes = 61440;

class TExifData : public TCustomExifData {
public:
    // Loads the metadata of a JPEG file. False (nothing loaded) for content
    // that is not JPEG; raises the store's errors for a damaged file.
    bool LoadFromGraphic(FileSystem& fs, const std::wstring& path);
    // Loads from bytes in memory (same rules).
    bool LoadFromBytes(const uint8_t* data, size_t size);

    // Rewrites the photo: a new file is built beside it and replaces it.
    void SaveToGraphic(FileSystem& fs, const std::wstring& path, ThumbnailScaler* scaler);

    // The JPEG rewrite of `source` (a whole file) as pieces of a new file.
    // "The rewrite cannot keep the metadata" (CannotKeep) when the new block
    // would lose or displace something of the old one.
    std::vector<struct OutputPiece> BuildRewrite(ByteSource& source, ThumbnailScaler* scaler);

    // The new TIFF block ("II"/"MM" header first).
    std::vector<uint8_t> SaveToStream(ThumbnailScaler* scaler) const;

private:
    void checkRewriteKeepsEverything() const;
};

}  // namespace korv
