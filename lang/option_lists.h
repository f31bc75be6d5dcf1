// The seven drop-down lists whose entries carry item codes. Windows fill their
// lists from these and store the code of the chosen entry, never its position.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lang/catalogue.h"

namespace korv {

// One entry of an option list as the program defines it: its item code,
// the key of its text in the catalogue and the English default.
struct OptionDef {
    int32_t code;
    const wchar_t* key;
    const wchar_t* defaultText;
};

// The seven lists as defined, in the order they are shown. The records,
// the registry and the engine hold these codes; the windows show the texts.
std::span<const OptionDef> FileDateSourceList();    // 0..8, 15, 16
std::span<const OptionDef> FolderDateSourceList();  // 0, 9..16
std::span<const OptionDef> FileNameCaseList();      // 0, 30..35
std::span<const OptionDef> FolderNameCaseList();    // 0, 30, 33
std::span<const OptionDef> DateFilterList();        // 50..58
std::span<const OptionDef> SizeFilterList();        // 70..72
std::span<const OptionDef> SizeUnitList();          // 80..82

// One entry of a list as shown: its text (translated) and its code.
struct OptionEntry {
    std::wstring text;
    int32_t code = 0;
};

using OptionList = std::vector<OptionEntry>;

// The position of `code` in `list`, if the list holds it.
std::optional<size_t> IndexOfCode(const OptionList& list, int32_t code);

struct TOptionLists {
    OptionList FileDateSourceList;    // 0..8, 15, 16
    OptionList FolderDateSourceList;  // 0, 9..16
    OptionList FileNameCaseList;      // 0, 30..35
    OptionList FolderNameCaseList;    // 0, 30, 33
    OptionList DateFilterList;        // 50..58
    OptionList SizeFilterList;        // 70..72
    OptionList SizeUnitList;          // 80..82
};

// Builds the lists in the order above, each entry's text through ReadMessage.
TOptionLists BuildOptionLists(const Catalogue* catalogue);

}  // namespace korv
