// TExifDataPatcher: changes the metadata of a photo inside the open file,
// without moving anything. Its sections cannot gain tags and a tag's data
// cannot outgrow the room it had.
#pragma once

#include <memory>
#include <string>

#include "engine/photo/custom_exif_data.h"
#include "engine/photo/file_replace.h"
#include "sys/file_system.h"

namespace korv {

class TExifDataPatcher : public TCustomExifData {
public:
    explicit TExifDataPatcher(XmlReader* xml = nullptr) : TCustomExifData(xml) {}
    ~TExifDataPatcher() override { CloseFile(false); }

    // Opens the file for reading and writing (others may read) and loads its
    // metadata. "\"<path>\" is not a valid JPEG file" without FF D8.
    void OpenFile(FileSystem& fs, const std::wstring& path);
    // With `save`, writes the changes: same-size changes in place; an XMP
    // segment that must grow, or one that must be inserted, through a new
    // file that replaces the old one. Then (and on failure) closes the file.
    void CloseFile(bool save);

    // The writes an in-place save would make (positions in the file), and the
    // new XMP segment data when the packet changed. Raises when the changes
    // cannot be saved. Exposed for tests.
    std::vector<BytePatch> PlanPatches(std::vector<uint8_t>& newXmpData, bool& xmpChanged) const;

protected:
    void checkEdit(const TExifTag* existing, uint32_t newSize) const override;

private:
    void save();
    void checkDataRegion(const TExifTag& t, uint64_t size) const;

    FileSystem* fs_ = nullptr;
    std::wstring path_;
    std::unique_ptr<File> file_;
    uint64_t thumbnailOffset_ = 0;
};

}  // namespace korv
