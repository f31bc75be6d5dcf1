// The twin pages and dialogs differ only in what their side type says:
// FileSide for the File Properties page and the file filter dialog,
// FolderSide for the folder ones. A difference between the twins is a
// member here, never an `if` in the shared code.
#pragma once

#include <string>

#include "core/data.h"
#include "core/options.h"
#include "lang/messages.h"
#include "lang/option_lists.h"
#include "ui/pages/date_row.h"

namespace korv::ui {

// A tab of a page's inner tab control: its name after the prefix, its caption.
struct InnerTab {
    const wchar_t* name;
    const wchar_t* caption;
};

// A word-wrapped hint label on one of the side's date tabs.
struct TabHint {
    const wchar_t* name;  // after the prefix
    int tab;              // index into the side's date tabs
    int y;
};

struct FileSide {
    using Record = TFI;
    using Filter = TFIF;
    static constexpr wchar_t prefix[] = L"FI_";
    static Record& record(TData& data) { return data.F_FI; }
    static const std::wstring& selection(const TEnv& env) { return env.F_IntFIRoot; }
    static const OptionList& dateSources(const TOptionLists& lists) {
        return lists.FileDateSourceList;
    }
    static const OptionList& nameCases(const TOptionLists& lists) { return lists.FileNameCaseList; }
    static constexpr std::wstring TMessages::*copyAttributesHint =
        &TMessages::MSG_FICopyAttributeHint;
    static constexpr std::wstring TMessages::*copyDateTimeHint = &TMessages::MSG_FICopyDateTimeHint;
    // The selection label hints the total size of the selected files.
    static constexpr bool sizeHint = true;
    // The copy buttons and "Include sub-folders" need folders in the selection.
    static constexpr bool needsFolders = true;
    // The lines below the name list and between the offset columns.
    static constexpr wchar_t nameLine[] = L"Bevel3";
    static constexpr wchar_t offsetLine[] = L"Bevel1";
    static bool filterActive(const Filter& f) {
        return f.F_DT || f.F_Size || f.F_Attribute || f.F_Name;
    }

    static constexpr InnerTab tabs[] = {{L"TSGeneral", L"File"}, {L"TSPicture", L"Photo"}};
    static constexpr TabHint hints[] = {{L"LFileHint", 0, 96}, {L"LPhotoHint", 1, 40}};
    static constexpr DateRowSpec<TFI> dateRows[] = {
        {L"Created", L"Created", 0, 10, 226, &TFI::F_CreatedValue, &TFI::F_CreatedDate,
         &TFI::F_CreatedTime, &TFI::F_CreatedList, &TFI::F_CreatedToggle, date_source::FICreatedGUI,
         date_source::FICreatedFile},
        {L"Modified", L"Modified", 0, 38, 226, &TFI::F_ModifiedValue, &TFI::F_ModifiedDate,
         &TFI::F_ModifiedTime, &TFI::F_ModifiedList, &TFI::F_ModifiedToggle,
         date_source::FIModifiedGUI, date_source::FIModifiedFile},
        {L"Accessed", L"Accessed", 0, 66, 226, &TFI::F_AccessedValue, &TFI::F_AccessedDate,
         &TFI::F_AccessedTime, &TFI::F_AccessedList, &TFI::F_AccessedToggle,
         date_source::FIAccessedGUI, date_source::FIAccessedFile},
        {L"Photo", L"Date and time", 1, 10, 224, &TFI::F_PhotoValue, &TFI::F_PhotoDate,
         &TFI::F_PhotoTime, &TFI::F_PhotoList, &TFI::F_PhotoToggle, date_source::FIPhotoGUI,
         date_source::FIPhotoFile},
    };
};

struct FolderSide {
    using Record = TFO;
    using Filter = TFOF;
    static constexpr wchar_t prefix[] = L"FO_";
    static Record& record(TData& data) { return data.F_FO; }
    static const std::wstring& selection(const TEnv& env) { return env.F_IntFORoot; }
    static const OptionList& dateSources(const TOptionLists& lists) {
        return lists.FolderDateSourceList;
    }
    static const OptionList& nameCases(const TOptionLists& lists) {
        return lists.FolderNameCaseList;
    }
    static constexpr std::wstring TMessages::*copyAttributesHint =
        &TMessages::MSG_FOCopyAttributeHint;
    static constexpr std::wstring TMessages::*copyDateTimeHint = &TMessages::MSG_FOCopyDateTimeHint;
    static constexpr bool sizeHint = false;
    static constexpr bool needsFolders = false;
    static constexpr wchar_t nameLine[] = L"FO_Separator2";
    static constexpr wchar_t offsetLine[] = L"Bevel2";
    // A folder filter has no size condition.
    static bool filterActive(const Filter& f) { return f.F_DT || f.F_Attribute || f.F_Name; }

    static constexpr InnerTab tabs[] = {{L"TSGeneral", L"Folder"}};
    static constexpr TabHint hints[] = {{L"LFolderHint", 0, 96}};
    static constexpr DateRowSpec<TFO> dateRows[] = {
        {L"Created", L"Created", 0, 10, 226, &TFO::F_CreatedValue, &TFO::F_CreatedDate,
         &TFO::F_CreatedTime, &TFO::F_CreatedList, &TFO::F_CreatedToggle, date_source::FOCreatedGUI,
         date_source::FOCreatedFolder},
        {L"Modified", L"Modified", 0, 38, 226, &TFO::F_ModifiedValue, &TFO::F_ModifiedDate,
         &TFO::F_ModifiedTime, &TFO::F_ModifiedList, &TFO::F_ModifiedToggle,
         date_source::FOModifiedGUI, date_source::FOModifiedFolder},
        {L"Accessed", L"Accessed", 0, 66, 226, &TFO::F_AccessedValue, &TFO::F_AccessedDate,
         &TFO::F_AccessedTime, &TFO::F_AccessedList, &TFO::F_AccessedToggle,
         date_source::FOAccessedGUI, date_source::FOAccessedFolder},
    };
};

}  // namespace korv::ui
