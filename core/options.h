// The option records: everything a user can choose for a run. Plain data with
// public F_ fields; the pages and dialogs edit them, the configuration store
// loads and saves them, the engine only reads them. Lists store codes (the
// tables below), never the position of an entry in its list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "core/fixed_dates.h"
#include "lang/option_lists.h"

namespace korv {

// In an option: clear, set, leave unchanged. In a filter: must be clear, must
// be set, not tested.
enum TCheckBoxState : int { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };

// ---- Code tables ---------------------------------------------------------

// Date sources of the created, modified, accessed and photo stamps.
namespace date_source {
inline constexpr int NoChanges = 0;
inline constexpr int FICreatedGUI = 1;
inline constexpr int FIModifiedGUI = 2;
inline constexpr int FIAccessedGUI = 3;
inline constexpr int FIPhotoGUI = 4;
inline constexpr int FICreatedFile = 5;
inline constexpr int FIModifiedFile = 6;
inline constexpr int FIAccessedFile = 7;
inline constexpr int FIPhotoFile = 8;
inline constexpr int FOCreatedGUI = 9;
inline constexpr int FOModifiedGUI = 10;
inline constexpr int FOAccessedGUI = 11;
inline constexpr int FOCreatedFolder = 12;
inline constexpr int FOModifiedFolder = 13;
inline constexpr int FOAccessedFolder = 14;
inline constexpr int Offset = 15;
inline constexpr int Randomize = 16;
}  // namespace date_source

// Name case of files (all) and folders (0, 30 and 33 only).
namespace name_case {
inline constexpr int NoChanges = 0;
inline constexpr int NameUpper = 30;
inline constexpr int ExtUpper = 31;
inline constexpr int NameExtUpper = 32;
inline constexpr int NameLower = 33;
inline constexpr int ExtLower = 34;
inline constexpr int NameExtLower = 35;
}  // namespace name_case

// Date conditions of the filters.
namespace date_filter {
inline constexpr uint32_t CreatedBetween = 50;
inline constexpr uint32_t CreatedBefore = 51;
inline constexpr uint32_t CreatedAfter = 52;
inline constexpr uint32_t ModifiedBetween = 53;
inline constexpr uint32_t ModifiedBefore = 54;
inline constexpr uint32_t ModifiedAfter = 55;
inline constexpr uint32_t AccessedBetween = 56;
inline constexpr uint32_t AccessedBefore = 57;
inline constexpr uint32_t AccessedAfter = 58;
}  // namespace date_filter

// Size conditions of the file filter.
namespace size_filter {
inline constexpr uint32_t Between = 70;
inline constexpr uint32_t Smaller = 71;
inline constexpr uint32_t Greater = 72;
}  // namespace size_filter

// Units of the file filter's size bounds.
namespace size_unit {
inline constexpr uint32_t Bytes = 80;
inline constexpr uint32_t KBytes = 81;
inline constexpr uint32_t MBytes = 82;
}  // namespace size_unit

// Bytes per unit: 1, 1024, 1048576; 0 for a code that is no unit.
uint64_t SizeUnitMultiplier(uint32_t unitCode);

// One entry of an option list; the lists themselves (FileDateSourceList()
// and the others) are defined once, with their texts, in lang/option_lists.h.
using CodeEntry = OptionDef;

// ---- Records ---------------------------------------------------------------

// The file filter.
struct TFIF {
    bool F_DT = false;
    bool F_Attribute = false;
    TDateTime F_DTDateMin = StartTime();
    TDateTime F_DTDateMax = StartTime();
    TDateTime F_DTTimeMin = StartTime();
    TDateTime F_DTTimeMax = StartTime();
    uint32_t F_DTList = date_filter::CreatedBetween;
    TCheckBoxState F_ReadOnly = cbGrayed;
    TCheckBoxState F_Archive = cbGrayed;
    TCheckBoxState F_Hidden = cbGrayed;
    TCheckBoxState F_System = cbGrayed;
    TCheckBoxState F_Compress = cbGrayed;
    TCheckBoxState F_Index = cbGrayed;
    bool F_Size = false;
    uint32_t F_SizeMin = 0;
    uint32_t F_SizeMax = 0;
    uint32_t F_SizeList = size_filter::Between;
    uint32_t F_UnitList = size_unit::Bytes;
    bool F_Name = false;
    bool F_NameInclude = true;
    std::vector<std::wstring> F_NameList;
    bool F_NameGroup = false;  // a setting of the dialog only

    bool operator==(const TFIF&) const = default;
};

// The folder filter: the file filter without size condition and grouping.
struct TFOF {
    bool F_DT = false;
    bool F_Attribute = false;
    TDateTime F_DTDateMin = StartTime();
    TDateTime F_DTDateMax = StartTime();
    TDateTime F_DTTimeMin = StartTime();
    TDateTime F_DTTimeMax = StartTime();
    uint32_t F_DTList = date_filter::CreatedBetween;
    TCheckBoxState F_ReadOnly = cbGrayed;
    TCheckBoxState F_Archive = cbGrayed;
    TCheckBoxState F_Hidden = cbGrayed;
    TCheckBoxState F_System = cbGrayed;
    TCheckBoxState F_Compress = cbGrayed;
    TCheckBoxState F_Index = cbGrayed;
    bool F_Name = false;
    bool F_NameInclude = true;
    std::vector<std::wstring> F_NameList;  // folder masks, matched on the whole path

    bool operator==(const TFOF&) const = default;
};

// The options of the "File Properties" page.
struct TFI {
    TCheckBoxState F_Archive = cbGrayed;
    TCheckBoxState F_System = cbGrayed;
    TCheckBoxState F_Hidden = cbGrayed;
    TCheckBoxState F_ReadOnly = cbGrayed;
    TCheckBoxState F_Compress = cbGrayed;
    TCheckBoxState F_Index = cbGrayed;  // the not-content-indexed bit
    bool F_DateTime = false;
    bool F_CreatedDate = true;
    bool F_CreatedTime = true;
    TDateTime F_CreatedValue = StartTime();
    int32_t F_CreatedList = date_source::NoChanges;
    bool F_CreatedToggle = false;
    bool F_ModifiedDate = true;
    bool F_ModifiedTime = true;
    TDateTime F_ModifiedValue = StartTime();
    int32_t F_ModifiedList = date_source::NoChanges;
    bool F_ModifiedToggle = false;
    bool F_AccessedDate = true;
    bool F_AccessedTime = true;
    TDateTime F_AccessedValue = StartTime();
    int32_t F_AccessedList = date_source::NoChanges;
    bool F_AccessedToggle = false;
    bool F_PhotoDate = false;
    bool F_PhotoTime = false;
    TDateTime F_PhotoValue = StartTime();
    int32_t F_PhotoList = date_source::NoChanges;
    bool F_PhotoToggle = false;
    TDateTime F_RandomDateMin = DefaultRangeMin;
    TDateTime F_RandomDateMax = StartTime();
    TDateTime F_RandomTimeMin = DefaultRangeMin;
    TDateTime F_RandomTimeMax = StartTime();
    int32_t F_NameList = name_case::NoChanges;
    int32_t F_OffsetYear = 0;
    int32_t F_OffsetMonth = 0;
    int32_t F_OffsetDay = 0;
    int32_t F_OffsetHour = 0;
    int32_t F_OffsetMinute = 0;
    int32_t F_OffsetSecond = 0;
    bool F_Limit = false;
    TDateTime F_LimitDateMin = DefaultRangeMin;
    TDateTime F_LimitDateMax = StartTime();
    TDateTime F_LimitTimeMin = DefaultRangeMin;
    TDateTime F_LimitTimeMax = StartTime();
    bool F_LimitMinForce = false;
    bool F_LimitMaxForce = false;
    bool F_MaskDay = true;
    bool F_MaskMonth = true;
    bool F_MaskYear = true;
    bool F_MaskHour = true;
    bool F_MaskMinute = true;
    bool F_MaskSecond = true;
    bool F_SubDir = false;
    TFIF F_Filter;

    bool operator==(const TFI&) const = default;
};

// The options of the "Folder Properties" page. Folders have no photo date.
struct TFO {
    TCheckBoxState F_Archive = cbGrayed;
    TCheckBoxState F_System = cbGrayed;
    TCheckBoxState F_Hidden = cbGrayed;
    TCheckBoxState F_ReadOnly = cbGrayed;
    TCheckBoxState F_Compress = cbGrayed;
    TCheckBoxState F_Index = cbGrayed;
    bool F_SubDir = false;
    TFOF F_Filter;
    bool F_DateTime = false;
    bool F_Offset = false;  // saved and loaded only
    bool F_CreatedDate = true;
    bool F_ModifiedDate = true;
    bool F_AccessedDate = true;
    bool F_CreatedTime = true;
    bool F_ModifiedTime = true;
    bool F_AccessedTime = true;
    bool F_MaskYear = true;
    bool F_MaskMonth = true;
    bool F_MaskDay = true;
    bool F_MaskHour = true;
    bool F_MaskMinute = true;
    bool F_MaskSecond = true;
    TDateTime F_CreatedValue = StartTime();
    TDateTime F_ModifiedValue = StartTime();
    TDateTime F_AccessedValue = StartTime();
    int32_t F_CreatedList = date_source::NoChanges;
    int32_t F_ModifiedList = date_source::NoChanges;
    int32_t F_AccessedList = date_source::NoChanges;
    bool F_CreatedToggle = false;
    bool F_ModifiedToggle = false;
    bool F_AccessedToggle = false;
    TDateTime F_RandomDateMin = DefaultRangeMin;
    TDateTime F_RandomDateMax = StartTime();
    TDateTime F_RandomTimeMin = DefaultRangeMin;
    TDateTime F_RandomTimeMax = StartTime();
    int32_t F_NameList = name_case::NoChanges;
    bool F_Limit = false;
    TDateTime F_LimitDateMin = DefaultRangeMin;
    TDateTime F_LimitDateMax = StartTime();
    TDateTime F_LimitTimeMin = DefaultRangeMin;
    TDateTime F_LimitTimeMax = StartTime();
    bool F_LimitMinForce = false;
    bool F_LimitMaxForce = false;
    int32_t F_OffsetYear = 0;
    int32_t F_OffsetMonth = 0;
    int32_t F_OffsetDay = 0;
    int32_t F_OffsetHour = 0;
    int32_t F_OffsetMinute = 0;
    int32_t F_OffsetSecond = 0;

    bool operator==(const TFO&) const = default;
};

// The global settings and the saved window positions.
struct TSettings {
    bool F_FileSave = true;
    bool F_FolderSave = true;
    bool F_OtherIcon = true;
    bool F_OtherDetail = true;
    bool F_OtherOK = true;
    bool F_OtherShow = true;
    std::wstring F_PosMN;
    std::wstring F_PosFIF;
    std::wstring F_PosFOF;
    std::wstring F_PosREP;
    // The room, in MB, that one run's undo copies of photos may take.
    int32_t F_UndoCapMB = 1024;

    bool operator==(const TSettings&) const = default;
};

}  // namespace korv
