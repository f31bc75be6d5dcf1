#include "engine/photo/photo_date.h"

#include <exception>

#include "engine/photo/date_text.h"
#include "engine/photo/exif_data.h"
#include "engine/photo/exif_patcher.h"

namespace korv {

namespace {

// The bounds of accepted dates (the shared MinDateValue and MaxDateValue):
// 1601-01-01 00:00:00 and 9999-12-31 23:59:00.
constexpr TDateTime kMinDateValue = -109205.0;
constexpr TDateTime kMaxDateValue = 2958465.0 + 1439.0 / 1440.0;

void setValidDates(TCustomExifData& data, TDateTime value) {
    for (DateTag t : kDateTagsInReadOrder) {
        TDateTime current;
        if (data.getDate(t, current)) data.setDate(t, value);
    }
}

}  // namespace

PhotoDateResult ReadPhotoDate(FileSystem& fs, const std::wstring& path) {
    PhotoDateResult r;
    try {
        TExifData data;
        if (!data.LoadFromGraphic(fs, path)) return r;
        for (DateTag t : kDateTagsInReadOrder) {
            TDateTime v;
            if (!data.getDate(t, v)) continue;
            r.hasDate = true;
            if (v > kMinDateValue && v < kMaxDateValue) {
                r.accepted = true;
                r.value = v;
            }
            break;
        }
    } catch (const std::exception&) {
        return PhotoDateResult{};
    }
    return r;
}

bool WritePhotoDate(FileSystem& fs, const std::wstring& path, TDateTime value, const PhotoServices& services) {
    try {
        std::string probe;
        if (!FormatExifDateText(value, probe)) return false;
        uint32_t attributes = 0;
        if (fs.getAttributes(path, attributes) != err::kSuccess) return false;
        // Checked here rather than left to the open: some systems let a
        // privileged process write read-only files.
        if (attributes & (attr::kReadOnly | attr::kDirectory)) return false;

        try {
            TExifDataPatcher patcher(services.xml);
            patcher.OpenFile(fs, path);
            setValidDates(patcher, value);
            patcher.CloseFile(true);
            return true;
        } catch (const std::exception&) {
            // Fall through to the rewrite.
        }

        TExifData data(services.xml);
        if (!data.LoadFromGraphic(fs, path)) return false;
        setValidDates(data, value);
        data.SaveToGraphic(fs, path, services.thumbnails);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace korv
