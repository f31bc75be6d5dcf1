/*
 * Defines the seven option lists as constant tables of item code, catalogue key and English
 * default, exposes each table as a span, and builds the shown lists from them. Each shown entry
 * pairs the text ReadMessage returns for the entry's default and key with the entry's code.
 * Entries used by several lists are single constants, so one code carries the same key and text
 * wherever it appears. IndexOfCode maps a stored code back to its position in one built list.
 */
#include "lang/option_lists.h"

namespace korv {

namespace {

// Code 0 heads the two date-source lists and the two name-case lists; the filter and unit lists
// have no such entry.
constexpr OptionDef kNoChanges{0, L"MSG_GLNoChanges", L"No changes"};
// Offset and randomize close both date-source lists; after the folder codes 9..14 they make the
// folder list run 0, 9..16 without a gap.
constexpr OptionDef kOffset{15, L"MSG_GLOffsetGUI", L"Add/Subtract offset values"};
constexpr OptionDef kRandomize{16, L"MSG_GLRandomizeGUI", L"Randomize date and time"};
// The upper and lower name entries are shared with the folder name-case list, which therefore
// holds codes 0, 30, 33.
constexpr OptionDef kNameUpper{30, L"MSG_GLNameUpper", L"Name UPPERCASE"};
constexpr OptionDef kNameLower{33, L"MSG_GLNameLower", L"Name LOWERCASE"};

// Positions and codes differ: position 9 of this list holds code 15 and position 10 holds code 16,
// so a stored code must go through IndexOfCode, not be used as an index.
constexpr OptionDef kFileDateSources[] = {
    kNoChanges,
    {1, L"MSG_FICreatedGUI", L"Created value from File tab"},
    {2, L"MSG_FIModifiedGUI", L"Modified value from File tab"},
    {3, L"MSG_FIAccessedGUI", L"Accessed value from File tab"},
    {4, L"MSG_FIPhotoGUI", L"Picture value from Photo tab"},
    {5, L"MSG_FICreatedFile", L"Created date and time from file"},
    {6, L"MSG_FIModifiedFile", L"Modified date and time from file"},
    {7, L"MSG_FIAccessedFile", L"Accessed date and time from file"},
    {8, L"MSG_FIPhotoFile", L"Picture date and time from JPEG"},
    kOffset,
    kRandomize,
};

constexpr OptionDef kFolderDateSources[] = {
    kNoChanges,
    {9, L"MSG_FOCreatedGUI", L"Created value from Folder tab"},
    {10, L"MSG_FOModifiedGUI", L"Modified value from Folder tab"},
    {11, L"MSG_FOAccessedGUI", L"Accessed value from Folder tab"},
    {12, L"MSG_FOCreatedFolder", L"Created date and time from folder"},
    {13, L"MSG_FOModifiedFolder", L"Modified date and time from folder"},
    {14, L"MSG_FOAccessedFolder", L"Accessed date and time from folder"},
    kOffset,
    kRandomize,
};

constexpr OptionDef kFileNameCases[] = {
    kNoChanges,
    kNameUpper,
    {31, L"MSG_GLExtUpper", L"Extension UPPERCASE"},
    {32, L"MSG_GLNameExtUpper", L"Name and extension UPPERCASE"},
    kNameLower,
    {34, L"MSG_GLExtLower", L"Extension LOWERCASE"},
    {35, L"MSG_GLNameExtLower", L"Name and extension LOWERCASE"},
};

// Only the name cases apply to folders; a code from 31, 32, 34 or 35 has no position in this list.
constexpr OptionDef kFolderNameCases[] = {kNoChanges, kNameUpper, kNameLower};

// Filters start at 50 and units at 80, so the first position of these lists holds a nonzero code.
constexpr OptionDef kDateFilters[] = {
    {50, L"MSG_GLCreatedBetween", L"Created between"},
    {51, L"MSG_GLCreatedBefore", L"Created before"},
    {52, L"MSG_GLCreatedAfter", L"Created after"},
    {53, L"MSG_GLModifiedBetween", L"Modified between"},
    {54, L"MSG_GLModifiedBefore", L"Modified before"},
    {55, L"MSG_GLModifiedAfter", L"Modified after"},
    {56, L"MSG_GLAccessedBetween", L"Accessed between"},
    {57, L"MSG_GLAccessedBefore", L"Accessed before"},
    {58, L"MSG_GLAccessedAfter", L"Accessed after"},
};

constexpr OptionDef kSizeFilters[] = {
    {70, L"MSG_GLSizeBetween", L"Size between"},
    {71, L"MSG_GLSizeSmaller", L"Size smaller"},
    {72, L"MSG_GLSizeGreater", L"Size greater"},
};

constexpr OptionDef kSizeUnits[] = {
    {80, L"MSG_GLUnitBytes", L"Bytes"},
    {81, L"MSG_GLUnitKBytes", L"KBytes"},
    {82, L"MSG_GLUnitMBytes", L"MBytes"},
};

// Produces one entry per definition, in table order, so a built list's positions match the table's
// positions.
OptionList build(const Catalogue* catalogue, std::span<const OptionDef> defs) {
    OptionList list;
    // The size is known in advance, so the vector allocates once.
    list.reserve(defs.size());
    for (const OptionDef& d : defs)
        list.push_back({ReadMessage(catalogue, d.defaultText, d.key), d.code});
    return list;
}

}  // namespace

// The spans view namespace-scope constexpr arrays with static storage, so they stay valid for the
// whole program.
std::span<const OptionDef> FileDateSourceList() { return kFileDateSources; }
std::span<const OptionDef> FolderDateSourceList() { return kFolderDateSources; }
std::span<const OptionDef> FileNameCaseList() { return kFileNameCases; }
std::span<const OptionDef> FolderNameCaseList() { return kFolderNameCases; }
std::span<const OptionDef> DateFilterList() { return kDateFilters; }
std::span<const OptionDef> SizeFilterList() { return kSizeFilters; }
std::span<const OptionDef> SizeUnitList() { return kSizeUnits; }

// Linear scan that returns the first match. In a built folder name-case list, code 33 gives 2 and
// code 31 gives nullopt.
std::optional<size_t> IndexOfCode(const OptionList& list, int32_t code) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].code == code) return i;
    return std::nullopt;
}

// Each list is built on its own from its table; the catalogue pointer is only passed on to
// ReadMessage.
TOptionLists BuildOptionLists(const Catalogue* c) {
    TOptionLists lists;
    lists.FileDateSourceList = build(c, FileDateSourceList());
    lists.FolderDateSourceList = build(c, FolderDateSourceList());
    lists.FileNameCaseList = build(c, FileNameCaseList());
    lists.FolderNameCaseList = build(c, FolderNameCaseList());
    lists.DateFilterList = build(c, DateFilterList());
    lists.SizeFilterList = build(c, SizeFilterList());
    lists.SizeUnitList = build(c, SizeUnitList());
    return lists;
}

}  // namespace korv
