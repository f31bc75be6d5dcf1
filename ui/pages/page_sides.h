// The twin pages and dialogs differ only in what their side type says:
// FileSide for the File Properties page and the file filter dialog,
// FolderSide for the folder ones. A difference between the twins is a
// member here, never an `if` in the shared code.
#pragma once

#include "core/data.h"
#include "core/options.h"
#include "lang/option_lists.h"
#include "ui/pages/date_row.h"

namespace korv::ui {

// A tab of a page's inner tab control: its name after the prefix, its caption.
struct InnerTab {
    const wchar_t* name;
    const wchar_t* caption;
};

// A check box bound to a record field: a two-state box to a bool, a
// three-state box to a TCheckBoxState (grayed: leave unchanged).
template <typename R>
struct CheckSpec {
    const wchar_t* name;  // after the prefix
    const wchar_t* caption;
    int x, y, width;
    bool R::*flag = nullptr;
    TCheckBoxState R::*state = nullptr;
};

struct FileSide {
    using Record = TFI;
    using Filter = TFIF;
    static constexpr wchar_t prefix[] = L"FI_";
    static Record& record(TData& data) { return data.F_FI; }
    static const OptionList& dateSources(const TOptionLists& lists) {
        return lists.FileDateSourceList;
    }

    static constexpr CheckSpec<TFI> checks[] = {
        {L"ReadOnly", L"Read-only", 12, 30, 110, nullptr, &TFI::F_ReadOnly},
        {L"Hidden", L"Hidden", 132, 30, 110, nullptr, &TFI::F_Hidden},
        {L"Archive", L"Archive", 252, 30, 110, nullptr, &TFI::F_Archive},
        {L"System", L"System", 12, 51, 110, nullptr, &TFI::F_System},
        {L"Compress", L"Compress", 132, 51, 110, nullptr, &TFI::F_Compress},
        {L"Index", L"Index", 252, 51, 110, nullptr, &TFI::F_Index},
        {L"DateTime", L"Modify date and time stamps", 12, 135, 250, &TFI::F_DateTime},
        {L"SubDir", L"Include sub-folders", 13, 346, 200, &TFI::F_SubDir},
    };
    static constexpr InnerTab tabs[] = {{L"TSGeneral", L"File"}, {L"TSPicture", L"Photo"}};
    static constexpr DateRowSpec<TFI> dateRows[] = {
        {L"Created", L"Created", 0, 10, 226, &TFI::F_CreatedValue, &TFI::F_CreatedDate,
         &TFI::F_CreatedTime, &TFI::F_CreatedList, &TFI::F_CreatedToggle},
        {L"Modified", L"Modified", 0, 38, 226, &TFI::F_ModifiedValue, &TFI::F_ModifiedDate,
         &TFI::F_ModifiedTime, &TFI::F_ModifiedList, &TFI::F_ModifiedToggle},
        {L"Accessed", L"Accessed", 0, 66, 226, &TFI::F_AccessedValue, &TFI::F_AccessedDate,
         &TFI::F_AccessedTime, &TFI::F_AccessedList, &TFI::F_AccessedToggle},
        {L"Photo", L"Date and time", 1, 10, 224, &TFI::F_PhotoValue, &TFI::F_PhotoDate,
         &TFI::F_PhotoTime, &TFI::F_PhotoList, &TFI::F_PhotoToggle},
    };
};

struct FolderSide {
    using Record = TFO;
    using Filter = TFOF;
    static constexpr wchar_t prefix[] = L"FO_";
    static Record& record(TData& data) { return data.F_FO; }
    static const OptionList& dateSources(const TOptionLists& lists) {
        return lists.FolderDateSourceList;
    }

    static constexpr CheckSpec<TFO> checks[] = {
        {L"ReadOnly", L"Read-only", 12, 30, 110, nullptr, &TFO::F_ReadOnly},
        {L"Hidden", L"Hidden", 132, 30, 110, nullptr, &TFO::F_Hidden},
        {L"Archive", L"Archive", 252, 30, 110, nullptr, &TFO::F_Archive},
        {L"System", L"System", 12, 51, 110, nullptr, &TFO::F_System},
        {L"Compress", L"Compress", 132, 51, 110, nullptr, &TFO::F_Compress},
        {L"Index", L"Index", 252, 51, 110, nullptr, &TFO::F_Index},
        {L"DateTime", L"Modify date and time stamps", 12, 135, 250, &TFO::F_DateTime},
        {L"SubDir", L"Include sub-folders", 13, 346, 200, &TFO::F_SubDir},
    };
    static constexpr InnerTab tabs[] = {{L"TSGeneral", L"Folder"}};
    static constexpr DateRowSpec<TFO> dateRows[] = {
        {L"Created", L"Created", 0, 10, 226, &TFO::F_CreatedValue, &TFO::F_CreatedDate,
         &TFO::F_CreatedTime, &TFO::F_CreatedList, &TFO::F_CreatedToggle},
        {L"Modified", L"Modified", 0, 38, 226, &TFO::F_ModifiedValue, &TFO::F_ModifiedDate,
         &TFO::F_ModifiedTime, &TFO::F_ModifiedList, &TFO::F_ModifiedToggle},
        {L"Accessed", L"Accessed", 0, 66, 226, &TFO::F_AccessedValue, &TFO::F_AccessedDate,
         &TFO::F_AccessedTime, &TFO::F_AccessedList, &TFO::F_AccessedToggle},
    };
};

}  // namespace korv::ui
