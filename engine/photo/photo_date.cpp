#include "engine/photo/photo_date.h"

#include <exception>

#include "core/fixed_dates.h"
#include "engine/photo/date_text.h"
#include "engine/photo/exif_data.h"
#include "engine/photo/exif_patcher.h"

namespace korv {

namespace {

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
            if (IsAcceptedPhotoDate(v)) {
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

bool WritePhotoDate(FileSystem& fs, const std::wstring& path, TDateTime value,
                    const PhotoServices& services) {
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
