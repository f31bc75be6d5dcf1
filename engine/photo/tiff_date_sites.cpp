/*
 * Finds the date texts of one TIFF block and what they hold now. LocateTiffDateSites reads the
 * header and IFD0, follows the Exif, GPS and Interoperability pointers and IFD0's next link, and
 * records each span that other structures occupy. It then looks up each wanted date tag with its
 * sub-second tag, parses it, and marks any overlap with those spans. FirstValidDate picks from the
 * result in the store's reading order.
 */
#include "engine/photo/tiff_date_sites.h"

#include <algorithm>

#include "engine/photo/date_text.h"
#include "engine/photo/exif_tag.h"
#include "engine/photo/photo_error.h"
#include "engine/photo/tiff_ifd.h"

namespace korv {

namespace {

// The date and sub-second values are kept out of the taken spans, so a date never counts as
// overlapping itself.
bool isDateOrSubSec(uint16_t tag) {
    return tag == tag::kDateTime || tag == tag::kDateTimeOriginal ||
           tag == tag::kDateTimeDigitized || tag == tag::kSubSecTime ||
           tag == tag::kSubSecTimeOriginal || tag == tag::kSubSecTimeDigitized;
}

struct Span {
    uint64_t from, to;
};

std::optional<TiffDateSite> siteOf(ByteSource& block, const IfdEntry* e) {
    // Only a non-empty ASCII entry whose value lies inside the block gives a site; its length is
    // the full count, terminating NUL included.
    if (!e || e->type != tiff::kAscii || e->count == 0 || !e->inside) return std::nullopt;
    TiffDateSite s;
    s.offset = e->valuePos;
    s.length = e->count;
    s.bytes = block.bytesAt(e->valuePos, e->count);
    return s;
}

TExifTag asciiTag(const TiffDateSite& s) {
    TExifTag t;
    t.type = tiff::kAscii;
    t.count = s.length;
    t.data = s.bytes;
    return t;
}

void pointerDirectory(ByteSource& block, const Ifd& from, uint16_t tag, ByteOrder order, Ifd& out,
                      bool& found, bool required) {
    // A missing pointer tag just leaves found false. An unreadable target throws only when
    // `required` is set, which only the Exif pointer passes.
    found = false;
    const IfdEntry* p = from.find(tag);
    uint32_t at = 0;
    if (!p) return;
    if (!ReadEntryNumber(block, *p, order, at) || !ReadIfd(block, 0, at, order, out)) {
        if (required) ThrowPhotoError(PhotoErrorKind::InvalidTiffData);
        return;
    }
    found = true;
}

}  // namespace

TiffBlockDates LocateTiffDateSites(ByteSource& block, bool firstIsExif) {
    TiffBlockDates d;
    TiffHeader h;
    // BigTIFF (magic 43) is not read here and counts as invalid TIFF data.
    if (!ReadTiffHeader(block, 0, h) || h.magic == 43)
        ThrowPhotoError(PhotoErrorKind::InvalidTiffData);
    d.order = h.order;
    Ifd ifd0, exif, ifd1, gps, interop;
    if (!ReadIfd(block, 0, h.ifd0, h.order, ifd0)) ThrowPhotoError(PhotoErrorKind::InvalidTiffData);
    bool hasExif = false, hasIfd1 = false, hasGps = false, hasInterop = false;
    pointerDirectory(block, ifd0, tag::kExifPointer, h.order, exif, hasExif, true);
    pointerDirectory(block, ifd0, tag::kGpsPointer, h.order, gps, hasGps, false);
    if (hasExif)
        pointerDirectory(block, exif, tag::kInteropPointer, h.order, interop, hasInterop, false);
    // IFD1 is read from IFD0's next link unless that link points back at IFD0; an unreadable IFD1
    // is skipped, not thrown.
    if (ifd0.next != 0 && ifd0.next != h.ifd0)
        hasIfd1 = ReadIfd(block, 0, ifd0.next, h.order, ifd1);

    // What else the directories occupy: a date written there would damage it.
    std::vector<Span> taken;
    for (const Ifd* dir : {&ifd0, hasExif ? &exif : nullptr, hasIfd1 ? &ifd1 : nullptr,
                           hasGps ? &gps : nullptr, hasInterop ? &interop : nullptr}) {
        if (!dir) continue;
        taken.push_back({dir->pos, dir->end()});
        for (const IfdEntry& e : dir->entries)
            if (!e.inlineValue() && e.inside && !isDateOrSubSec(e.tag))
                taken.push_back({e.valuePos, e.valuePos + e.byteCount});
    }
    if (hasIfd1) {
        const IfdEntry* at = ifd1.find(tag::kThumbnailOffset);
        const IfdEntry* len = ifd1.find(tag::kThumbnailLength);
        uint32_t a = 0, n = 0;
        if (at && len && ReadEntryNumber(block, *at, h.order, a) &&
            ReadEntryNumber(block, *len, h.order, n))
            taken.push_back({a, uint64_t{a} + n});
    }

    const Ifd empty;
    // With firstIsExif, IFD0 serves as the Exif directory and the two IFD0 rows search an empty
    // one. Without an Exif directory, the Exif rows search an empty one instead.
    const Ifd& sub = firstIsExif ? ifd0 : hasExif ? exif : empty;
    const Ifd& top = firstIsExif ? empty : ifd0;
    struct Wanted {
        const Ifd* dir;
        uint16_t tag, subSec;
        DateTag which;
        const char* where;
    };
    const Wanted wanted[] = {
        {&sub, tag::kDateTimeOriginal, tag::kSubSecTimeOriginal, DateTag::Original,
         "Exif DateTimeOriginal"},
        {&sub, tag::kDateTimeDigitized, tag::kSubSecTimeDigitized, DateTag::Digitized,
         "Exif DateTimeDigitized"},
        {&top, tag::kDateTime, tag::kSubSecTime, DateTag::DateTime, "IFD0 DateTime"},
        {&top, tag::kDateTimeOriginal, tag::kSubSecTimeOriginal, DateTag::Original,
         "IFD0 DateTimeOriginal"},
    };
    for (const Wanted& w : wanted) {
        std::optional<TiffDateSite> date = siteOf(block, w.dir->find(w.tag));
        if (!date) continue;
        TiffDateField f;
        f.which = w.which;
        f.where = w.where;
        f.date = std::move(*date);
        // The sub-second text is always looked up in the Exif directory, also for the IFD0 rows.
        f.subSec = siteOf(block, sub.find(w.subSec));
        const TExifTag dateTag = asciiTag(f.date);
        TExifTag subTag;
        if (f.subSec) subTag = asciiTag(*f.subSec);
        f.valid = ParseExifDate(&dateTag, f.subSec ? &subTag : nullptr, f.current);
        // Example: a 20-byte date at offset 200 overlaps a taken span [210, 230), since 200 < 230
        // and 210 < 220.
        for (const TiffDateSite* s : {&f.date, f.subSec ? &*f.subSec : nullptr}) {
            if (!s || s->length <= 4) continue;  // inside its own entry
            for (const Span& t : taken)
                if (s->offset < t.to && t.from < s->offset + s->length) d.overlap = true;
        }
        d.fields.push_back(std::move(f));
    }

    d.hasMakerNote = sub.find(tag::kMakerNote) != nullptr;
    // IFD0 tag 0x010F is read as text, capped at 64 bytes and cut at its first NUL.
    if (const IfdEntry* make = ifd0.find(0x010F);
        make && make->type == tiff::kAscii && make->inside && make->count > 0) {
        const std::vector<uint8_t> text = block.bytesAt(make->valuePos,
                                                        std::min<uint32_t>(make->count, 64));
        d.make.assign(text.begin(), std::find(text.begin(), text.end(), uint8_t{0}));
    }
    return d;
}

const TiffDateField* FirstValidDate(const TiffBlockDates& dates) {
    // The tag order decides first. Between two valid fields of the same tag, the Exif one, listed
    // earlier, wins over IFD0's.
    for (DateTag t : kDateTagsInReadOrder)
        for (const TiffDateField& f : dates.fields)
            if (f.which == t && f.valid) return &f;
    return nullptr;
}

}  // namespace korv
