// TExifDataPatcher: changes the metadata of a photo without moving anything
// in it. A write is a plan (which bytes of the file change, which bytes are
// added where), applied afterwards: in place on the open file when nothing
// is added, otherwise through a new file beside it that replaces it.
//
// A value that no longer fits where it was (a date text without terminator,
// an XMP packet in IFD0 without room, data that overlaps other structures)
// is appended after the last byte of the TIFF block, word-aligned, and its
// entry points there; every other byte of the block keeps its offset, so
// maker notes, previews and directories the store does not know stay valid.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/photo/custom_exif_data.h"
#include "engine/photo/file_replace.h"
#include "sys/file_system.h"

namespace korv {

// Source bytes [from, to) replaced by `bytes` (an insertion when from == to).
struct Splice {
    uint64_t from = 0, to = 0;
    std::vector<uint8_t> bytes;
};

struct PhotoWritePlan {
    std::vector<BytePatch> patches;  // same-size changes, positions in the file
    std::vector<Splice> splices;     // changes of size; sorted, not overlapping
    // The Exif segment would outgrow 65,533 bytes: only the rewrite can help.
    bool exifTooLarge = false;
    bool inPlace() const { return splices.empty(); }
};

class TExifDataPatcher : public TCustomExifData {
public:
    // Loads the metadata from the open file. "\"<path>\" is not a valid JPEG
    // file" without FF D8.
    void Load(ByteSource& src, const std::wstring& path);

    // The plan of the changes made so far. "Metadata segment too large" when
    // the XMP segment would outgrow its 64 KB.
    PhotoWritePlan MakePlan();

    // Carries the plan out on `file` (the open photo, read and write): in
    // place, or through a new file that replaces `path` (`file` is closed
    // then). Raises EPhotoError; the photo stays as it was on failure.
    static void Apply(FileSystem& fs, const std::wstring& path, std::unique_ptr<File>& file,
                      const PhotoWritePlan& plan);

    // Joins patches that lie within `maxGap` bytes of each other, or on the
    // same 4 KiB page, into one, filling the gaps with the file's own bytes
    // from `head` (the file's first bytes), so that an in-place save makes
    // few writes.
    static void JoinPatches(std::vector<BytePatch>& patches, const std::vector<uint8_t>& head,
                            size_t maxGap);

protected:
    void checkEdit(const TExifTag* existing, uint32_t newSize) const override;

private:
    struct Region {
        uint64_t from, to;
        const TExifTag* owner;
    };
    std::vector<Region> occupiedRegions() const;
    uint64_t appendStart(uint64_t blockSize, bool& pointsPastEnd) const;
    bool dataFitsInPlace(const TExifTag& t, const std::vector<Region>& regions) const;
    uint64_t thumbnailOffset_ = 0;
};

}  // namespace korv
