// The twin filter dialogs differ only in what their side type says:
// FileFilterSide for "Configure File Filter", FolderFilterSide for
// "Configure Folder Filter". The size test exists on the file side only; it
// is a section of its own (ui/dialogs/size_section.h) that the folder side
// replaces by an empty one.
#pragma once

#include <string>

#include "core/data.h"
#include "core/options.h"
#include "engine/filters.h"
#include "lang/messages.h"
#include "ui/dialogs/exception_list.h"
#include "ui/dialogs/size_section.h"

namespace korv::ui {

// One tri-state attribute box of a filter.
template <typename F>
struct AttributeSpec {
    const wchar_t* name;  // after the prefix
    const wchar_t* caption;
    int x, row;  // row 0 or 1 below "Use attributes"
    TCheckBoxState F::*state;
    bool needsNTFS;  // only NTFS volumes have the bit
};

template <typename F>
inline constexpr AttributeSpec<F> kAttributeBoxes[] = {
    {L"ReadOnly", L"Read-only", 24, 0, &F::F_ReadOnly, false},
    {L"Hidden", L"Hidden", 154, 0, &F::F_Hidden, false},
    {L"Archive", L"Archive", 284, 0, &F::F_Archive, false},
    {L"System", L"System", 24, 1, &F::F_System, false},
    {L"Compress", L"Compress", 154, 1, &F::F_Compress, true},
    {L"Index", L"Index", 284, 1, &F::F_Index, true},
};

// Captions of the five list commands, as the action list shows them.
struct ListCommandCaptions {
    const wchar_t *add, *remove, *rename, *selectAll, *clearAll;
};

struct FileFilterSide {
    using Filter = TFIF;
    using SizeTest = SizeSection;
    using Exceptions = FileExceptionList;
    static constexpr wchar_t prefix[] = L"FIF_";
    static constexpr wchar_t formName[] = L"FIF_Form";
    static constexpr wchar_t className[] = L"TFIF_Form";
    static constexpr wchar_t caption[] = L"Configure File Filter";
    static constexpr wchar_t namesTab[] = L"Filenames";
    static constexpr wchar_t useNames[] = L"Use filenames";
    static constexpr wchar_t include[] = L"&Include all files, except";
    static constexpr wchar_t exclude[] = L"&Exclude all files, except";
    static constexpr ListCommandCaptions commands{L"&Add", L"&Delete", L"&Rename", L"&Select all",
                                                  L"C&lear all"};
    // Names of the two separators of the context menu.
    static constexpr const wchar_t* separators[2] = {L"PopupSeparator", L"PopupSeparator1"};
    static constexpr int attributesY = 150;  // below the size test
    static constexpr int listHeight = 172;   // leaves room for the grouping box
    static constexpr bool hasGroup = true;
    static constexpr bool TFIF::*group = &TFIF::F_NameGroup;
    static constexpr wchar_t groupCaption[] = L"Group file extensions (Drag and Drop)";
    static constexpr std::wstring TSettings::*position = &TSettings::F_PosFIF;
    static constexpr std::wstring TMessages::*excludeAll = &TMessages::MSG_FIExcludeAll;

    static Filter& filter(TData& data) { return data.F_FI.F_Filter; }
    static std::wstring dropEntry(const std::wstring& path, bool isFolder, bool group) {
        return FileDropEntry(path, isFolder, group);
    }
};

struct FolderFilterSide {
    using Filter = TFOF;
    using SizeTest = NoSizeSection;
    using Exceptions = FolderExceptionList;
    static constexpr wchar_t prefix[] = L"FOF_";
    static constexpr wchar_t formName[] = L"FOF_Form";
    static constexpr wchar_t className[] = L"TFOF_Form";
    static constexpr wchar_t caption[] = L"Configure Folder Filter";
    static constexpr wchar_t namesTab[] = L"Foldernames";
    static constexpr wchar_t useNames[] = L"Use foldernames";
    static constexpr wchar_t include[] = L"Include all folders, except";
    static constexpr wchar_t exclude[] = L"Exclude all folders, except";
    static constexpr ListCommandCaptions commands{L"Add", L"Delete", L"Rename", L"Select all",
                                                  L"Clear all"};
    static constexpr const wchar_t* separators[2] = {L"PopupSeparator1", L"PopupSeparator2"};
    static constexpr int attributesY = 92;
    static constexpr int listHeight = 202;
    static constexpr bool hasGroup = false;
    static constexpr bool TFOF::*group = nullptr;
    static constexpr wchar_t groupCaption[] = L"";
    static constexpr std::wstring TSettings::*position = &TSettings::F_PosFOF;
    static constexpr std::wstring TMessages::*excludeAll = &TMessages::MSG_FOExcludeAll;

    static Filter& filter(TData& data) { return data.F_FO.F_Filter; }
    static std::wstring dropEntry(const std::wstring& path, bool isFolder, bool) {
        return FolderDropEntry(path, isFolder);
    }
};

}  // namespace korv::ui
