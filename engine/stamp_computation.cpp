/*
 * Computes one item's new created, modified, accessed and photo stamps from the options of a File
 * or Folder page. StampOptionsOf copies a page into a StampOptions, and ComputeStamps then fills
 * the stamps in three passes: picked values first, then date-source codes resolved by SourceOf,
 * then random draws chained so the stamps stay in order. If any pass cannot build a value, the
 * whole computation returns nothing, so the caller gets either every stamp or none.
 */
#include "engine/stamp_computation.h"

namespace korv {

namespace {
// These values are the indices into the rows, cur and out arrays of ComputeStamps, and SourceOf
// compares a code's named stamp against them.
enum Stamp { kCreated = 0, kModified = 1, kAccessed = 2, kPhoto = 3 };

// Where a date-source code takes a stamp's new value from.
enum class Source {
    None,
    PageCreated,
    PageModified,
    PageAccessed,
    PagePhoto,
    OwnCreated,
    OwnModified,
    OwnAccessed,
    OwnPhoto,
    Offset
};

// Maps a row's date-source code to a Source, using the file code table for files and the folder
// table for folders; the folder table has no photo codes. Codes found in neither table, Randomize
// among them, give None and are left to pass 3.
Source SourceOf(bool folder, int stamp, int code) {
    using namespace date_source;
    Source source = Source::None;
    // -1 matches no stamp index, so Offset, which names no stamp, is never cancelled by the final
    // test.
    int names = -1;  // the stamp that the code itself names
    if (!folder) {
        switch (code) {
            case FICreatedGUI:
                source = Source::PageCreated;
                names = kCreated;
                break;
            case FIModifiedGUI:
                source = Source::PageModified;
                names = kModified;
                break;
            case FIAccessedGUI:
                source = Source::PageAccessed;
                names = kAccessed;
                break;
            case FIPhotoGUI:
                source = Source::PagePhoto;
                names = kPhoto;
                break;
            case FICreatedFile:
                source = Source::OwnCreated;
                names = kCreated;
                break;
            case FIModifiedFile:
                source = Source::OwnModified;
                names = kModified;
                break;
            case FIAccessedFile:
                source = Source::OwnAccessed;
                names = kAccessed;
                break;
            case FIPhotoFile:
                source = Source::OwnPhoto;
                names = kPhoto;
                break;
            case Offset: source = Source::Offset; break;
            default: break;
        }
    } else {
        switch (code) {
            case FOCreatedGUI:
                source = Source::PageCreated;
                names = kCreated;
                break;
            case FOModifiedGUI:
                source = Source::PageModified;
                names = kModified;
                break;
            case FOAccessedGUI:
                source = Source::PageAccessed;
                names = kAccessed;
                break;
            case FOCreatedFolder:
                source = Source::OwnCreated;
                names = kCreated;
                break;
            case FOModifiedFolder:
                source = Source::OwnModified;
                names = kModified;
                break;
            case FOAccessedFolder:
                source = Source::OwnAccessed;
                names = kAccessed;
                break;
            case Offset: source = Source::Offset; break;
            default: break;
        }
    }
    // A code naming the stamp it is applied to gives None, so the stamp keeps its value instead of
    // copying itself. Example: stamp kModified (1) with FIModifiedFile sets names to 1, which
    // equals stamp, so the result is None.
    return names == stamp ? Source::None : source;
}

// Works for both page types because they share these field names. Each row is filled in StampRow's
// order: date, time, value, list, toggle.
template <class Page>
StampOptions CommonOptionsOf(const Page& o) {
    StampOptions s;
    s.dateTime = o.F_DateTime;
    s.created = {o.F_CreatedDate, o.F_CreatedTime, o.F_CreatedValue, o.F_CreatedList,
                 o.F_CreatedToggle};
    s.modified = {o.F_ModifiedDate, o.F_ModifiedTime, o.F_ModifiedValue, o.F_ModifiedList,
                  o.F_ModifiedToggle};
    s.accessed = {o.F_AccessedDate, o.F_AccessedTime, o.F_AccessedValue, o.F_AccessedList,
                  o.F_AccessedToggle};
    s.mask = {o.F_MaskDay,  o.F_MaskMonth,  o.F_MaskYear,
              o.F_MaskHour, o.F_MaskMinute, o.F_MaskSecond};
    s.offset = {o.F_OffsetDay,  o.F_OffsetMonth,  o.F_OffsetYear,
                o.F_OffsetHour, o.F_OffsetMinute, o.F_OffsetSecond};
    s.limit = o.F_Limit;
    s.limitMinForce = o.F_LimitMinForce;
    s.limitMaxForce = o.F_LimitMaxForce;
    s.limitLow = JoinDateTime(o.F_LimitDateMin, o.F_LimitTimeMin);
    s.limitHigh = JoinDateTime(o.F_LimitDateMax, o.F_LimitTimeMax);
    s.randomLow = JoinDateTime(o.F_RandomDateMin, o.F_RandomTimeMin);
    s.randomHigh = JoinDateTime(o.F_RandomDateMax, o.F_RandomTimeMax);
    return s;
}
}  // namespace

StampOptions StampOptionsOf(const TFI& options) {
    StampOptions s = CommonOptionsOf(options);
    s.photo = {options.F_PhotoDate, options.F_PhotoTime, options.F_PhotoValue, options.F_PhotoList,
               options.F_PhotoToggle};
    return s;
}

// Folder pages have no photo row, so the photo row is switched off here. The folder flag also
// makes ComputeStamps stop after three stamps.
StampOptions StampOptionsOf(const TFO& options) {
    StampOptions s = CommonOptionsOf(options);
    s.folder = true;
    s.photo.toggle = false;
    s.photo.date = s.photo.time = false;
    return s;
}

std::optional<StampValues> ComputeStamps(const StampOptions& o, const StampValues& current,
                                         bool photoKnown, Random& random) {
    // Starting from a copy of the current values lets any stamp no pass touches carry through,
    // including the photo of a folder or of an unaccepted photo.
    StampValues result = current;
    if (!o.dateTime) return result;

    const StampRow* rows[4] = {&o.created, &o.modified, &o.accessed, &o.photo};
    const TDateTime cur[4] = {current.created, current.modified, current.accessed, current.photo};
    TDateTime* out[4] = {&result.created, &result.modified, &result.accessed, &result.photo};
    // A folder has no photo; a photo whose date was not accepted keeps it.
    const int stamps = o.folder || !photoKnown ? 3 : 4;

    // Pass 1: picked values.
    for (int s = 0; s < stamps; ++s) {
        // Rows in code mode are skipped here and handled in pass 2.
        if (rows[s]->toggle) continue;
        auto v = MaskDateTime(rows[s]->date, rows[s]->time, o.mask, cur[s], rows[s]->value);
        // One value that cannot be built ends the whole computation, not just this stamp.
        if (!v) return std::nullopt;
        *out[s] = *v;
    }

    // Pass 2: date-source codes; copies read the current values only.
    for (int s = 0; s < stamps; ++s) {
        // Only rows in code mode reach this pass.
        if (!rows[s]->toggle) continue;
        std::optional<TDateTime> v;
        auto page = [&](const StampRow& row) {
            // Takes another row's picked value through that row's own date and time boxes, but
            // masks it against this stamp's current value.
            return MaskDateTime(row.date, row.time, o.mask, cur[s], row.value);
        };
        // Copies a current value whole, with both boxes on, under the mask.
        auto own = [&](TDateTime value) { return MaskDateTime(true, true, o.mask, cur[s], value); };
        switch (SourceOf(o.folder, s, rows[s]->list)) {
            case Source::None: continue;
            case Source::PageCreated: v = page(o.created); break;
            case Source::PageModified: v = page(o.modified); break;
            case Source::PageAccessed: v = page(o.accessed); break;
            case Source::PagePhoto: v = page(o.photo); break;
            // Reads current rather than result, so a stamp that pass 1 just changed is still
            // copied with its old value.
            case Source::OwnCreated: v = own(current.created); break;
            case Source::OwnModified: v = own(current.modified); break;
            case Source::OwnAccessed: v = own(current.accessed); break;
            case Source::OwnPhoto:
                // A photo whose date was not accepted leaves this stamp as it is instead of
                // failing the run.
                if (!photoKnown) continue;
                v = own(current.photo);
                break;
            case Source::Offset:
                // Moves this stamp from its own current value. The limit then clamps the moved
                // value, with the force flags and the current value passed along.
                v = OffsetDateTime(cur[s], o.offset);
                if (v && o.limit)
                    v = LimitDateTime(o.limitMinForce, o.limitMaxForce, cur[s], *v, o.limitLow,
                                      o.limitHigh);
                break;
        }
        if (!v) return std::nullopt;
        *out[s] = *v;
    }

    // Pass 3: random stamps, each bounded by its neighbours so that
    // created <= modified <= accessed holds.
    auto isRandom = [](const StampRow& row) { return row.list == date_source::Randomize; };
    // Fails only when RandomDateTime gives nothing for the low and high bounds.
    auto draw = [&](TDateTime low, TDateTime high, TDateTime& target) {
        auto v = RandomDateTime(random, low, high);
        if (!v) return false;
        target = *v;
        return true;
    };
    // The created stamp's upper bound moves outward past each random neighbour. Example: with
    // created and modified random and accessed fixed at X, created is drawn in [randomLow, X],
    // then modified in [created, X]. The neighbour tests look only at the code, not the toggle.
    if (o.created.toggle && isRandom(o.created)) {
        TDateTime high = result.modified;
        if (isRandom(o.modified)) high = result.accessed;
        if (isRandom(o.accessed)) high = o.randomHigh;
        if (!draw(o.randomLow, high, result.created)) return std::nullopt;
    }
    // The lower bound is the created result, whether it was drawn just above or set by an earlier
    // pass.
    if (o.modified.toggle && isRandom(o.modified)) {
        const TDateTime high = isRandom(o.accessed) ? o.randomHigh : result.accessed;
        if (!draw(result.created, high, result.modified)) return std::nullopt;
    }
    if (o.accessed.toggle && isRandom(o.accessed)) {
        // The accessed stamp is drawn from the modified result up to randomHigh.
        if (!draw(result.modified, o.randomHigh, result.accessed)) return std::nullopt;
    }
    // A photo stamp is drawn between the created and accessed results, and only for a photo whose
    // date was accepted.
    if (stamps == 4 && o.photo.toggle && isRandom(o.photo)) {
        if (!draw(result.created, result.accessed, result.photo)) return std::nullopt;
    }
    return result;
}

}  // namespace korv
