/*
 * Plans and writes new photo dates for non-JPEG containers. A format's locator yields the metadata
 * blocks and protected regions; PlanContainerDates walks every TIFF block first, recording the
 * value each Exif date tag gets, then each XMP packet, giving its date twins those same values,
 * and turns each change into same-size byte patches. The patches are merged, checked against the
 * protected regions and extended with recomputed CRCs. WriteContainerLayout then joins nearby
 * patches, hands the originals to undo and writes in place, or grows one XMP packet by appending
 * or rebuilding where its block allows.
 */
#include "engine/photo/container_date_writer.h"

#include "engine/photo/crc32.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "core/fixed_dates.h"
#include "engine/photo/bmff_layout.h"
#include "engine/photo/custom_exif_data.h"
#include "engine/photo/date_text.h"
#include "engine/photo/extent_source.h"
#include "engine/photo/original_keeper.h"
#include "engine/photo/photo_error.h"
#include "engine/photo/png_layout.h"
#include "engine/photo/raf_layout.h"
#include "engine/photo/tiff_date_sites.h"
#include "engine/photo/tiff_file_layout.h"
#include "engine/photo/webp_layout.h"
#include "engine/photo/xmp_packet.h"
#include "engine/photo/xmp_text.h"

namespace korv {

// Dispatches to the format's locator; any other format gets an empty layout refused as NotAPhoto.
PhotoLayout LocatePhotoLayout(ByteSource& src, PhotoFormat format) {
    switch (format) {
        case PhotoFormat::Tiff: return LocateTiffFileLayout(src);
        case PhotoFormat::Raf: return LocateRafLayout(src);
        case PhotoFormat::Png: return LocatePngLayout(src);
        case PhotoFormat::WebP: return LocateWebPLayout(src);
        case PhotoFormat::Bmff: return LocateBmffLayout(src);
        default: break;
    }
    PhotoLayout none;
    none.format = format;
    none.refused = PhotoFailure::NotAPhoto;
    return none;
}

namespace {

// Larger packets are not edited: no camera or tool writes them.
constexpr uint64_t kMaxXmpPacket = 16 * 1024 * 1024;
// A checksummed range is read whole to recompute its CRC.
constexpr uint64_t kMaxCrcRange = 64 * 1024 * 1024;
// Patches closer than this are written as one, with the file's own bytes
// between them.
constexpr uint64_t kJoinGap = 512;

// Pairs an Exif date tag with an XMP property holding the same date, so that both receive one
// value.
struct XmpTwin {
    DateTag which;
    const char* ns;
    const char* name;
};
const XmpTwin kXmpTwins[] = {
    {DateTag::Original, xmpns::kExifUtf8, "DateTimeOriginal"},
    {DateTag::Digitized, xmpns::kExifUtf8, "DateTimeDigitized"},
    {DateTag::DateTime, xmpns::kTiffUtf8, "DateTime"},
    {DateTag::DateTime, xmpns::kTiffUtf8, "datetime"},  // the lower-case twin some tools write
};

// Makers whose maker notes hold dates of their own (Pentax encrypts its
// shutter count with them): the log says they stay as they were.
bool makerNoteHasDates(const std::string& make) {
    // Case-insensitive prefix match on Make: "Canon" becomes "CANON" and matches, as does "OM
    // Digital Solutions". A match only flags the dates as untouched; nothing is refused.
    std::string m;
    for (char c : make) m += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* vendor :
         {"PENTAX", "RICOH", "SONY", "OLYMPUS", "OM DIGITAL", "PANASONIC", "CANON"})
        if (m.rfind(vendor, 0) == 0) return true;
    return false;
}

std::string readText(ExtentSource& view) {
    // A view over 16 MiB is refused as an invalid packet before anything is allocated.
    if (view.size() > kMaxXmpPacket) ThrowPhotoError(PhotoErrorKind::InvalidXMPPacket);
    std::string text(static_cast<size_t>(view.size()), '\0');
    if (!text.empty()) view.readAt(0, text.data(), text.size());
    return text;
}

// The current value of the first simple `ns`/`name` property of a packet.
std::optional<TDateTime> xmpDate(const std::string& text, const std::vector<XmpValueSite>& sites,
                                 const char* ns, const char* name) {
    // Sites whose name matches but whose text is not a parseable date are passed over, so the
    // first parseable one wins.
    for (const XmpValueSite& s : sites) {
        if (s.ns != ns || s.name != name) continue;
        TDateTime v;
        if (ParseXmpDateText(std::string_view(text).substr(s.offset, s.length), v)) return v;
    }
    return std::nullopt;
}

void addPatches(std::vector<BytePatch>& into, std::vector<BytePatch> more) {
    for (auto& p : more) into.push_back(std::move(p));
}

// Sorted, with identical writes to the same bytes (a date text two tags
// share) made one. False when two patches disagree about a byte.
bool mergePatches(std::vector<BytePatch>& patches) {
    // Sorted by position so each patch is checked only against the last merged one. A patch
    // starting inside it must match the overlapping bytes and extends it past its end: "ab" at 10
    // and "bc" at 11 become "abc" at 10, while "xc" at 11 refuses.
    std::sort(patches.begin(), patches.end(),
              [](const BytePatch& a, const BytePatch& b) { return a.pos < b.pos; });
    std::vector<BytePatch> out;
    for (auto& p : patches) {
        if (!out.empty()) {
            BytePatch& last = out.back();
            const uint64_t end = last.pos + last.bytes.size();
            if (p.pos < end) {
                for (size_t i = 0; i < p.bytes.size(); ++i) {
                    const uint64_t at = p.pos + i;
                    if (at < end) {
                        if (last.bytes[static_cast<size_t>(at - last.pos)] != p.bytes[i])
                            return false;
                    } else {
                        last.bytes.push_back(p.bytes[i]);
                    }
                }
                continue;
            }
        }
        out.push_back(std::move(p));
    }
    patches = std::move(out);
    return true;
}

void planTiffBlock(ByteSource& src, const MetadataBlock& block, const PhotoDateMapping& newValueOf,
                   ContainerDatePlan& plan, std::array<std::optional<TDateTime>, 3>& twins) {
    // An overlap reported by the site scan refuses the whole plan.
    ExtentSource view(src, block.extents);
    const TiffBlockDates dates = LocateTiffDateSites(view, block.firstIfdIsExif);
    if (dates.overlap) {
        plan.refused = PhotoFailure::Overlap;
        return;
    }
    if (dates.hasMakerNote && makerNoteHasDates(dates.make))
        plan.untouchedDates |= untouched::kMakerNoteDates;
    for (const TiffDateField& f : dates.fields) {
        if (!f.valid) continue;
        // Every valid field must map and format; one date the mapping rejects, or that Exif text
        // cannot hold, aborts the plan as DateOutOfRange.
        const std::optional<TDateTime> value = newValueOf(f.current);
        std::string text;
        if (!value || !FormatExifDateText(*value, text))
            ThrowPhotoError(PhotoErrorKind::DateOutOfRange);
        auto& twin = twins[static_cast<size_t>(f.which)];
        // Only the first block holding a tag sets its twin value, since blocks are planned in
        // layout order.
        if (!twin) twin = *value;
        // The 19 characters; the tag's terminator and padding stay.
        const std::vector<uint8_t> now(text.begin(), text.end());
        if (!std::equal(now.begin(), now.end(), f.date.bytes.begin()))
            addPatches(plan.patches, view.patchesFor(f.date.offset, now));

        SystemTime was{}, will{};
        DecodeDateTime(f.current, was);
        DecodeDateTime(*value, will);
        // SubSecTime is rewritten only when the milliseconds change; the seconds are already in
        // the date text above.
        if (!f.subSec || was.milliseconds == will.milliseconds) continue;
        // As many digits as the tag holds, its terminator kept: a value with
        // fewer than three places keeps only the leading ones.
        const TiffDateSite& s = *f.subSec;
        // If FormatSubSecText gives "450": a 3-byte tag "12\0" has 2 digits and becomes "45\0"; a
        // 5-byte "1234\0" becomes "450\0\0", the rest zero-filled.
        size_t digits = s.length;
        if (s.bytes.back() == 0) --digits;
        digits = std::min<size_t>(digits, 3);
        if (digits == 0) continue;
        std::vector<uint8_t> sub = s.bytes;
        const std::string ms = FormatSubSecText(*value);
        std::copy(ms.begin(), ms.begin() + static_cast<long>(digits), sub.begin());
        std::fill(sub.begin() + static_cast<long>(digits), sub.end(), uint8_t{0});
        if (sub != s.bytes) addPatches(plan.patches, view.patchesFor(s.offset, sub));
    }
}

// The XMP date text of `value` in the shape of `old`: its fraction digits
// (three added only when the new value has milliseconds and `old` had no
// fraction, as for a JPEG), its seconds when it had none and none are
// needed, its time-zone designator.
std::string xmpDateInShape(std::string_view old, TDateTime value) {
    // Example: old "2020-05-01T10:30+02:00" with a new value on a whole minute keeps the minute
    // form, 16 characters plus the zone. Old "10:30:15.5" has one fraction digit, so the
    // milliseconds text is cut or zero-padded to one digit; no fraction, or exactly three digits,
    // keeps XmpDateTextLike's text.
    const std::string text = XmpDateTextLike(old, value);  // "YYYY-MM-DDTHH:MM:SS[.mmm][zone]"
    const size_t t = old.find('T');
    if (text.size() < 19 || t == std::string_view::npos) return text;
    const std::string_view time = old.substr(t + 1);
    const std::string_view clock = time.substr(0, std::min(time.find_first_of("Z+-"), time.size()));
    // The zone search starts at index 19 so the date's own hyphens are not taken for a negative
    // offset.
    const std::string zone = text.substr(std::min(text.find_first_of("Z+-", 19), text.size()));
    SystemTime st;
    DecodeDateTime(value, st);
    if (clock.size() == 5 && st.second == 0 && st.milliseconds == 0)
        return text.substr(0, 16) + zone;
    const size_t dot = clock.find('.');
    const size_t digits = dot == std::string_view::npos ? 0 : clock.size() - dot - 1;
    if (digits == 0 || digits == 3) return text;
    std::string ms = FormatSubSecText(value);
    ms.resize(digits, '0');
    return text.substr(0, 19) + "." + ms + zone;
}

void planXmpBlock(ByteSource& src, const MetadataBlock& block, const PhotoDateMapping& newValueOf,
                  ContainerDatePlan& plan, const std::array<std::optional<TDateTime>, 3>& twins) {
    ExtentSource view(src, block.extents);
    const std::string old = readText(view);
    std::vector<XmpValueSite> sites;
    if (!ScanXmpValues(old, sites)) ThrowPhotoError(PhotoErrorKind::InvalidXMPPacket);
    std::vector<XmpTextEdit> edits;
    for (const XmpTwin& t : kXmpTwins) {
        // The value the Exif tag got, as for a JPEG; without one, the
        // packet's own date mapped.
        std::optional<TDateTime> value = twins[static_cast<size_t>(t.which)];
        if (!value) {
            const std::optional<TDateTime> own = xmpDate(old, sites, t.ns, t.name);
            if (!own) continue;
            value = newValueOf(*own);
            if (!value) ThrowPhotoError(PhotoErrorKind::DateOutOfRange);
        }
        for (const XmpValueSite& s : sites) {
            if (s.ns != t.ns || s.name != t.name) continue;
            // Every matching site is edited, not only the first, so repeated properties in one
            // packet stay in agreement.
            const std::string_view was(old.data() + s.offset, s.length);
            TDateTime current;
            if (!ParseXmpDateText(was, current)) continue;  // not a date: left alone
            std::string text = xmpDateInShape(was, *value);
            if (text != was) edits.push_back(XmpTextEdit{s.offset, s.length, std::move(text)});
        }
    }
    if (edits.empty()) return;
    std::string now = ApplyXmpEdits(old, std::move(edits));
    // A shorter packet is padded with spaces to its old size, so it can still be patched in place.
    if (now.size() < old.size()) now.resize(old.size(), ' ');
    if (now.size() > old.size()) {
        // Growth needs a block that allows it, and only one packet per plan may grow; any other
        // growth refuses the write.
        if (!block.grow || plan.grows) {
            plan.refused = PhotoFailure::XmpCannotGrow;
            return;
        }
        // The grown packet becomes no patch here; its block's grow turns it into an append or a
        // rebuild in WriteContainerLayout.
        plan.grows = &block;
        plan.grownPacket = std::move(now);
        return;
    }
    // Only the characters that differ.
    size_t first = 0, last = now.size();
    while (first < last && now[first] == old[first]) ++first;
    while (last > first && now[last - 1] == old[last - 1]) --last;
    // Only the span between the first and last differing characters becomes a patch, at packet
    // offsets the view maps to the file.
    if (first < last)
        addPatches(
            plan.patches,
            view.patchesFor(first, std::vector<uint8_t>(now.begin() + static_cast<long>(first),
                                                        now.begin() + static_cast<long>(last))));
}

void addCrcFixups(ByteSource& src, const PhotoLayout& layout, ContainerDatePlan& plan) {
    std::vector<BytePatch> fixes;
    for (const CrcFixup& c : layout.crcs) {
        // A CRC range is recomputed only when some patch overlaps it; the test treats from as
        // inclusive and to as exclusive.
        const bool touched = std::any_of(
            plan.patches.begin(), plan.patches.end(),
            [&](const BytePatch& p) { return p.pos < c.to && c.from < p.pos + p.bytes.size(); });
        if (!touched) continue;
        // A reversed range or one over 64 MiB raises InvalidTiffData, which the writer reports as
        // Malformed.
        if (c.to < c.from || c.to - c.from > kMaxCrcRange)
            ThrowPhotoError(PhotoErrorKind::InvalidTiffData);
        std::vector<uint8_t> bytes = src.bytesAt(c.from, static_cast<size_t>(c.to - c.from));
        // The file's bytes are overlaid with every patch inside the range, so the CRC covers the
        // bytes as they will be written; it is stored most significant byte first at c.at.
        for (const BytePatch& p : plan.patches)
            for (size_t i = 0; i < p.bytes.size(); ++i)
                if (p.pos + i >= c.from && p.pos + i < c.to)
                    bytes[static_cast<size_t>(p.pos + i - c.from)] = p.bytes[i];
        const uint32_t crc = Crc32(bytes.data(), bytes.size());
        fixes.push_back(BytePatch{c.at,
                                  {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                                   static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)}});
    }
    addPatches(plan.patches, std::move(fixes));
    // Merging again sorts the appended CRC patches into place; one that disagrees with a date
    // patch refuses with Overlap.
    if (!mergePatches(plan.patches)) plan.refused = PhotoFailure::Overlap;
}

// Patches within a short gap of each other become one write.
void joinPatches(ByteSource& src, std::vector<BytePatch>& patches) {
    std::vector<BytePatch> out;
    for (auto& p : patches) {
        if (!out.empty()) {
            BytePatch& last = out.back();
            const uint64_t end = last.pos + last.bytes.size();
            // Expects sorted, non-overlapping patches. Example: 4 bytes at 100 and 2 at 300 leave
            // a 196-byte gap, under 512, so they become one 202-byte write at 100 carrying the
            // file's current bytes between.
            if (p.pos >= end && p.pos - end <= kJoinGap) {
                const std::vector<uint8_t> gap = src.bytesAt(end, static_cast<size_t>(p.pos - end));
                last.bytes.insert(last.bytes.end(), gap.begin(), gap.end());
                last.bytes.insert(last.bytes.end(), p.bytes.begin(), p.bytes.end());
                continue;
            }
        }
        out.push_back(std::move(p));
    }
    patches = std::move(out);
}

// Each patch is one seek and one write; the first failing call raises a file-system error and the
// remaining patches stay unwritten.
void writePatches(File& file, const std::vector<BytePatch>& patches) {
    for (const auto& p : patches) {
        if (const ErrorCode e = file.seek(p.pos)) ThrowFileSystemError(e);
        if (const ErrorCode e = file.write(p.bytes.data(), p.bytes.size())) ThrowFileSystemError(e);
    }
}

void flush(File& file) {
    if (const ErrorCode e = file.flush()) ThrowFileSystemError(e);
}

// Date-range and file-system errors keep their kind; every other photo error counts as Malformed.
PhotoFailure failureKind(const EPhotoError& e) {
    switch (e.kind()) {
        case PhotoErrorKind::DateOutOfRange: return PhotoFailure::OutOfRange;
        case PhotoErrorKind::FileSystem: return PhotoFailure::FileSystem;
        default: return PhotoFailure::Malformed;
    }
}

}  // namespace

ContainerDatePlan PlanContainerDates(ByteSource& src, const PhotoLayout& layout,
                                     const PhotoDateMapping& newValueOf) {
    ContainerDatePlan plan;
    plan.untouchedDates = layout.untouchedDates;
    plan.refused = layout.refused;
    // A layout the locator already refused comes back as a plan with its failure and flags and no
    // patches.
    if (plan.refused != PhotoFailure::None) return plan;
    // The value each Exif date got in the first block that has it: its XMP
    // twins take the same.
    std::array<std::optional<TDateTime>, 3> twins;
    // All TIFF blocks are planned before any XMP packet, whatever their order in the layout, so
    // twins is complete when the packets read it.
    for (const MetadataBlock& b : layout.blocks)
        if (b.kind == MetadataBlock::Kind::Tiff) {
            planTiffBlock(src, b, newValueOf, plan, twins);
            if (plan.refused != PhotoFailure::None) return plan;
        }
    for (const MetadataBlock& b : layout.blocks)
        if (b.kind == MetadataBlock::Kind::Xmp) {
            planXmpBlock(src, b, newValueOf, plan, twins);
            if (plan.refused != PhotoFailure::None) return plan;
        }
    if (!mergePatches(plan.patches)) {
        plan.refused = PhotoFailure::Overlap;
        return plan;
    }
    // A patch touching any protected region, even by one byte, refuses the whole plan.
    for (const BytePatch& p : plan.patches)
        for (const ProtectedRegion& r : layout.regions)
            if (p.pos < r.to && r.from < p.pos + p.bytes.size()) {
                plan.refused = PhotoFailure::Overlap;
                return plan;
            }
    // CRCs come last so that they cover the final patched bytes.
    addCrcFixups(src, layout, plan);
    return plan;
}

PhotoDateResult ReadContainerPhotoDate(ByteSource& src, PhotoFormat format) {
    PhotoDateResult r;
    // hasDate is set for any date found but value only for an accepted one, so the caller can tell
    // an unaccepted date from none.
    auto give = [&r](TDateTime v) {
        r.hasDate = true;
        r.accepted = IsAcceptedPhotoDate(v);
        if (r.accepted) r.value = v;
    };
    const PhotoLayout layout = LocatePhotoLayout(src, format);
    if (layout.refused == PhotoFailure::BigTiff) {
        // Not written, but the run must know it holds a date to say why.
        TDateTime v;
        if (ReadBigTiffDate(src, v)) give(v);
        return r;
    }
    // The first TIFF block with a valid date wins; XMP packets are consulted only when no TIFF
    // block gives one.
    for (const MetadataBlock& b : layout.blocks) {
        if (b.kind != MetadataBlock::Kind::Tiff) continue;
        try {
            ExtentSource view(src, b.extents);
            const TiffBlockDates dates = LocateTiffDateSites(view, b.firstIfdIsExif);
            if (const TiffDateField* f = FirstValidDate(dates)) {
                give(f->current);
                return r;
            }
        } catch (const EPhotoError&) {
            // An unreadable block gives no date; another one may.
        }
    }
    for (const MetadataBlock& b : layout.blocks) {
        if (b.kind != MetadataBlock::Kind::Xmp) continue;
        try {
            ExtentSource view(src, b.extents);
            const std::string text = readText(view);
            std::vector<XmpValueSite> sites;
            if (!ScanXmpValues(text, sites)) continue;
            // Within a packet the twins are tried in table order: DateTimeOriginal,
            // DateTimeDigitized, then the tiff DateTime and its lower-case form.
            for (const XmpTwin& t : kXmpTwins)
                if (const std::optional<TDateTime> v = xmpDate(text, sites, t.ns, t.name)) {
                    give(*v);
                    return r;
                }
        } catch (const EPhotoError&) {
        }
    }
    return r;
}

PhotoWriteResult WriteContainerPhotoDate(FileSystem& fs, const std::wstring& path,
                                         std::unique_ptr<File>& file, ByteSource& src,
                                         PhotoFormat format, const PhotoDateMapping& newValueOf,
                                         const PhotoServices& services) {
    PhotoLayout layout;
    try {
        // Locator errors become a failure result rather than propagating; a system error code is
        // kept only for file-system failures.
        layout = LocatePhotoLayout(src, format);
    } catch (const EPhotoError& e) {
        PhotoWriteResult result;
        result.failure = failureKind(e);
        if (result.failure == PhotoFailure::FileSystem) result.systemError = e.systemError();
        return result;
    }
    return WriteContainerLayout(fs, path, file, src, layout, newValueOf, services);
}

PhotoWriteResult WriteContainerLayout(FileSystem& fs, const std::wstring& path,
                                      std::unique_ptr<File>& file, ByteSource& src,
                                      const PhotoLayout& layout, const PhotoDateMapping& newValueOf,
                                      const PhotoServices& services) {
    PhotoWriteResult result;
    try {
        result.untouchedDates = layout.untouchedDates;
        ContainerDatePlan plan = PlanContainerDates(src, layout, newValueOf);
        result.untouchedDates = plan.untouchedDates;
        if (plan.refused != PhotoFailure::None) {
            result.failure = plan.refused;
            return result;
        }
        // Nothing to change is success, with nothing written and nothing handed to undo.
        if (!plan.changes()) return result;

        XmpGrowthPlan growth;
        // The growth is built before joining and before undo, from the packet text the plan
        // produced.
        if (plan.grows) growth = plan.grows->grow(src, plan.grownPacket);
        // Joined before the originals are kept, so undo records the gap bytes that the joined
        // writes also rewrite.
        joinPatches(src, plan.patches);
        // A growing packet goes through KeepOriginalFile; every other plan keeps only the ranges
        // of the joined patches.
        const KeepOutcome kept = plan.grows
                                     ? KeepOriginalFile(services.undo, path)
                                     : KeepOriginalRanges(services.undo, path, src, plan.patches);
        // Undo that cannot be kept leaves the file unchanged and reports UndoJournal; WithoutUndo
        // goes ahead but is flagged in the result.
        if (kept == KeepOutcome::LeaveUnchanged) {
            result.failure = PhotoFailure::UndoJournal;
            return result;
        }
        result.withoutUndo = kept == KeepOutcome::WithoutUndo;

        // A rebuild is handed to WriteBesideAndReplace together with the patches, and nothing is
        // written in place here.
        if (plan.grows && !growth.rebuild.empty()) {
            WriteBesideAndReplace(fs, path, file, growth.rebuild, plan.patches);
            return result;
        }
        if (plan.grows && !growth.append.empty()) {
            // The new bytes are safe on disk before anything points at them.
            uint64_t size = 0;
            if (const ErrorCode e = file->size(size)) ThrowFileSystemError(e);
            writePatches(*file, {BytePatch{size, growth.append}});
            flush(*file);
            // Only after the appended bytes are flushed do the patches pointing at them join the
            // in-place writes.
            addPatches(plan.patches, growth.thenPatch);
        }
        writePatches(*file, plan.patches);
        flush(*file);
        return result;
    } catch (const EPhotoError& e) {
        result.failure = failureKind(e);
        if (result.failure == PhotoFailure::FileSystem) result.systemError = e.systemError();
        return result;
    }
}

bool ParseXmpDateText(std::string_view t, TDateTime& out) {
    auto num = [&t](size_t at, size_t n, int& v) {
        if (t.size() < at + n) return false;
        v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            v = v * 10 + (t[i] - '0');
        }
        return true;
    };
    // Seconds and fraction are optional: "2020-05-01T10:30" parses with 0 seconds. The fraction is
    // read to milliseconds from its first three digits: ".5" gives 500, ".12345" gives 123.
    int y, mo, d, h, mi, s = 0, ms = 0;
    if (!num(0, 4, y) || t.size() < 16 || t[4] != '-' || !num(5, 2, mo) || t[7] != '-' ||
        !num(8, 2, d) || t[10] != 'T' || !num(11, 2, h) || t[13] != ':' || !num(14, 2, mi))
        return false;
    size_t at = 16;
    if (at < t.size() && t[at] == ':') {
        if (!num(at + 1, 2, s)) return false;
        at += 3;
        if (at < t.size() && t[at] == '.') {
            size_t digits = 0;
            for (++at; at < t.size() && t[at] >= '0' && t[at] <= '9'; ++at, ++digits)
                if (digits < 3) ms = ms * 10 + (t[at] - '0');
            if (digits == 0) return false;
            for (; digits < 3; ++digits) ms *= 10;
        }
    }
    const std::string_view zone = t.substr(at);
    // The zone is checked only for shape, "Z" or six characters with a sign first and a colon
    // fourth; anything else, such as "+0200", fails the parse.
    const bool zoneOk = zone.empty() || zone == "Z" ||
                        (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':');
    return zoneOk && TryEncodeDateTime(y, mo, d, h, mi, s, ms, out);
}

}  // namespace korv
