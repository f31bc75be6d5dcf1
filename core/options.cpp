#include "core/options.h"

namespace korv {

uint64_t SizeUnitMultiplier(uint32_t unitCode) {
    switch (unitCode) {
        case size_unit::Bytes: return 1;
        case size_unit::KBytes: return 1024;
        case size_unit::MBytes: return 1024 * 1024;
        default: return 0;
    }
}

namespace {
using namespace date_source;

constexpr CodeEntry kFileDateSources[] = {
    {NoChanges, L"MSG_GLNoChanges"},         {FICreatedGUI, L"MSG_FICreatedGUI"},
    {FIModifiedGUI, L"MSG_FIModifiedGUI"},   {FIAccessedGUI, L"MSG_FIAccessedGUI"},
    {FIPhotoGUI, L"MSG_FIPhotoGUI"},         {FICreatedFile, L"MSG_FICreatedFile"},
    {FIModifiedFile, L"MSG_FIModifiedFile"}, {FIAccessedFile, L"MSG_FIAccessedFile"},
    {FIPhotoFile, L"MSG_FIPhotoFile"},       {Offset, L"MSG_GLOffsetGUI"},
    {Randomize, L"MSG_GLRandomizeGUI"},
};

constexpr CodeEntry kFolderDateSources[] = {
    {NoChanges, L"MSG_GLNoChanges"},
    {FOCreatedGUI, L"MSG_FOCreatedGUI"},
    {FOModifiedGUI, L"MSG_FOModifiedGUI"},
    {FOAccessedGUI, L"MSG_FOAccessedGUI"},
    {FOCreatedFolder, L"MSG_FOCreatedFolder"},
    {FOModifiedFolder, L"MSG_FOModifiedFolder"},
    {FOAccessedFolder, L"MSG_FOAccessedFolder"},
    {Offset, L"MSG_GLOffsetGUI"},
    {Randomize, L"MSG_GLRandomizeGUI"},
};

constexpr CodeEntry kFileNameCases[] = {
    {name_case::NoChanges, L"MSG_GLNoChanges"},
    {name_case::NameUpper, L"MSG_GLNameUpper"},
    {name_case::ExtUpper, L"MSG_GLExtUpper"},
    {name_case::NameExtUpper, L"MSG_GLNameExtUpper"},
    {name_case::NameLower, L"MSG_GLNameLower"},
    {name_case::ExtLower, L"MSG_GLExtLower"},
    {name_case::NameExtLower, L"MSG_GLNameExtLower"},
};

constexpr CodeEntry kFolderNameCases[] = {
    {name_case::NoChanges, L"MSG_GLNoChanges"},
    {name_case::NameUpper, L"MSG_GLNameUpper"},
    {name_case::NameLower, L"MSG_GLNameLower"},
};

constexpr CodeEntry kDateFilters[] = {
    {50, L"MSG_GLCreatedBetween"},  {51, L"MSG_GLCreatedBefore"},  {52, L"MSG_GLCreatedAfter"},
    {53, L"MSG_GLModifiedBetween"}, {54, L"MSG_GLModifiedBefore"}, {55, L"MSG_GLModifiedAfter"},
    {56, L"MSG_GLAccessedBetween"}, {57, L"MSG_GLAccessedBefore"}, {58, L"MSG_GLAccessedAfter"},
};

constexpr CodeEntry kSizeFilters[] = {
    {70, L"MSG_GLSizeBetween"},
    {71, L"MSG_GLSizeSmaller"},
    {72, L"MSG_GLSizeGreater"},
};

constexpr CodeEntry kSizeUnits[] = {
    {80, L"MSG_GLUnitBytes"},
    {81, L"MSG_GLUnitKBytes"},
    {82, L"MSG_GLUnitMBytes"},
};
}  // namespace

std::span<const CodeEntry> FileDateSourceList() { return kFileDateSources; }
std::span<const CodeEntry> FolderDateSourceList() { return kFolderDateSources; }
std::span<const CodeEntry> FileNameCaseList() { return kFileNameCases; }
std::span<const CodeEntry> FolderNameCaseList() { return kFolderNameCases; }
std::span<const CodeEntry> DateFilterList() { return kDateFilters; }
std::span<const CodeEntry> SizeFilterList() { return kSizeFilters; }
std::span<const CodeEntry> SizeUnitList() { return kSizeUnits; }

}  // namespace korv
