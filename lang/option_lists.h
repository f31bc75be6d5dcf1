// The seven drop-down lists whose entries carry item codes. Windows fill their
// lists from these and store the code of the chosen entry, never its position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lang/catalogue.h"

namespace korv {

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
