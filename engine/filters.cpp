/*
 * Decides whether one item takes part in a run, from a snapshot of its path, stamps, size and
 * attribute word. Exception lists are compiled once from wildcard text and matched against the
 * path. FileIncluded and FolderIncluded check the list first, then each date, size and attribute
 * condition that is switched on, stopping at the first that fails. The date and attribute tests
 * are templates shared by the file and folder filter types; the folder filter has no size test.
 */
#include "engine/filters.h"

#include "core/path_parts.h"
#include "engine/attributes.h"
#include "engine/date_stamps.h"

namespace korv {

namespace {
bool IsDelimiter(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring WithoutTrailingDelimiter(std::wstring folder) {
    // Only one trailing delimiter is removed, so "C:\A\\" keeps one.
    if (!folder.empty() && IsDelimiter(folder.back())) folder.pop_back();
    return folder;
}

template <class Filter>
bool DatePasses(const Filter& f, const FilterFacts& item) {
    // Each bound joins its date field with its time field.
    const TDateTime low = JoinDateTime(f.F_DTDateMin, f.F_DTTimeMin);
    const TDateTime high = JoinDateTime(f.F_DTDateMax, f.F_DTTimeMax);
    TDateTime stamp;
    switch (f.F_DTList) {
        case date_filter::CreatedBetween:
        case date_filter::CreatedBefore:
        case date_filter::CreatedAfter: stamp = item.created; break;
        case date_filter::ModifiedBetween:
        case date_filter::ModifiedBefore:
        case date_filter::ModifiedAfter: stamp = item.modified; break;
        case date_filter::AccessedBetween:
        case date_filter::AccessedBefore:
        case date_filter::AccessedAfter: stamp = item.accessed; break;
        // A code outside the nine date filters lets every item pass.
        default: return true;
    }
    // The offset from CreatedBetween, modulo 3, picks the test. Before and after compare only with
    // the lower bound, and strictly. A stamp with no place on the scale fails all three.
    switch ((f.F_DTList - date_filter::CreatedBetween) % 3) {
        case 0:  // between, both bounds included
            return DateTimeLessEqual(low, stamp) && DateTimeLessEqual(stamp, high);
        case 1:  // before the first bound
            return DateTimeLess(stamp, low);
        default:  // after the first bound
            return DateTimeLess(low, stamp);
    }
}

template <class Filter>
bool AttributesPass(const Filter& f, const FilterFacts& item) {
    const struct {
        int index;
        TCheckBoxState state;
    } tests[] = {
        {kAttrReadOnly, f.F_ReadOnly}, {kAttrArchive, f.F_Archive},     {kAttrHidden, f.F_Hidden},
        {kAttrSystem, f.F_System},     {kAttrCompressed, f.F_Compress}, {kAttrIndex, f.F_Index},
    };
    for (const auto& t : tests) {
        // Grayed ignores the bit; checked requires it set and unchecked requires it clear.
        if (t.state == cbGrayed) continue;
        if (AttributeBitSet(t.index, item.attributes) != (t.state == cbChecked)) return false;
    }
    return true;
}

bool SizePasses(const TFIF& f, const FilterFacts& item) {
    uint64_t unit = SizeUnitMultiplier(f.F_UnitList);
    if (unit == 0) unit = 1;  // only a damaged configuration holds another code: take bytes
    // Both bounds are scaled by the unit. Smaller and Greater compare only with min, and Between
    // includes both ends.
    const uint64_t min = static_cast<uint64_t>(f.F_SizeMin) * unit;
    const uint64_t max = static_cast<uint64_t>(f.F_SizeMax) * unit;
    switch (f.F_SizeList) {
        case size_filter::Between: return min <= item.size && item.size <= max;
        case size_filter::Smaller: return item.size < min;
        case size_filter::Greater: return item.size > min;
        default: return true;
    }
}
}  // namespace

bool FileExceptionList::Compile(const std::vector<std::wstring>& entries, MaskError& error) {
    entries_.clear();
    for (const auto& text : entries) {
        std::wstring folder = WithoutTrailingDelimiter(FolderPart(text));
        // An entry without a folder part gets "*" so that it applies in every folder.
        if (folder.empty()) folder = L"*";
        Entry entry;
        bool ok = WildcardMask::TryCompile(folder, entry.folder, error);
        if (ok && !WildcardMask::TryCompile(NamePart(text), entry.name, error)) {
            // The name starts after the folder part, so that part's length is added: with a
            // 10-character folder part, a fault at 2 in the name is reported at 12.
            error.position += FolderPart(text).size();  // a position in the whole entry
            ok = false;
        }
        if (!ok) {
            error.mask = text;
            // A bad entry empties the whole list, so a half-compiled list is never left behind.
            entries_.clear();
            return false;
        }
        entries_.push_back(std::move(entry));
    }
    return true;
}

bool FileExceptionList::Matches(const std::wstring& path) const {
    const std::wstring name = NamePart(path);
    // The trailing delimiter is removed here as it was at Compile, so folder masks see the same
    // form of the folder.
    const std::wstring folder = WithoutTrailingDelimiter(FolderPart(path));
    for (const auto& entry : entries_)
        if (entry.name.Matches(name) && entry.folder.Matches(folder)) return true;
    return false;
}

bool FolderExceptionList::Compile(const std::vector<std::wstring>& entries, MaskError& error) {
    masks_.clear();
    for (const auto& text : entries) {
        WildcardMask mask;
        if (!WildcardMask::TryCompile(text, mask, error)) {
            masks_.clear();
            return false;
        }
        masks_.push_back(std::move(mask));
    }
    return true;
}

bool FolderExceptionList::Matches(const std::wstring& path) const {
    for (const auto& mask : masks_)
        if (mask.Matches(path)) return true;
    return false;
}

bool FileFilterPasses(const TFIF& filter, const FilterFacts& item) {
    if (filter.F_DT && !DatePasses(filter, item)) return false;
    if (filter.F_Size && !SizePasses(filter, item)) return false;
    if (filter.F_Attribute && !AttributesPass(filter, item)) return false;
    return true;
}

bool FolderFilterPasses(const TFOF& filter, const FilterFacts& item) {
    if (filter.F_DT && !DatePasses(filter, item)) return false;
    if (filter.F_Attribute && !AttributesPass(filter, item)) return false;
    return true;
}

bool FileIncluded(const TFIF& filter, const FileExceptionList& exceptions,
                  const FilterFacts& item) {
    // With F_NameInclude true, an item matched by any entry is rejected. With it false, an item no
    // entry matches is rejected. With F_Name off, the list is not read at all.
    if (filter.F_Name && exceptions.Matches(item.name) != !filter.F_NameInclude) return false;
    return FileFilterPasses(filter, item);
}

bool FolderIncluded(const TFOF& filter, const FolderExceptionList& exceptions,
                    const FilterFacts& item) {
    if (filter.F_Name && exceptions.Matches(item.name) != !filter.F_NameInclude) return false;
    return FolderFilterPasses(filter, item);
}

}  // namespace korv
