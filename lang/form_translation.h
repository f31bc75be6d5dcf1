// What the language file changes in a window. Kept free of windows: the
// window describes its components, this computes the new texts, and the
// window applies them (TranslateForms). Only entries that exist are
// translated; nothing is added.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lang/catalogue.h"

namespace korv {

enum class ComponentKind {
    Other,       // only Caption and Hint, when it has them
    MultiLine,   // memo or rich edit: lines[i]
    DropDown,    // combo box: items[i]
    ReportList,  // list view in report style: Column[i].Caption
};

struct ComponentTexts {
    std::wstring name;
    ComponentKind kind = ComponentKind::Other;
    bool hasCaption = false;
    bool hasHint = false;
    size_t entryCount = 0;  // lines, items or columns that exist now
};

struct TextChange {
    enum class Target { FormCaption, Caption, Hint, Line, Item, ColumnCaption };
    Target target;
    size_t component = 0;  // index into the components handed in (not for FormCaption)
    size_t entry = 0;      // line, item or column index
    std::wstring text;
    bool operator==(const TextChange&) const = default;
};

// The changes for one window named `formName` (its section in the file),
// whose components are given in component order. Keys are "<form>.Caption"
// and "<form>.<component>.Caption", ".Hint", ".lines[i]", ".items[i]",
// ".Column[i].Caption". Empty values change nothing, except for lines, where
// only the marker "fsdef" (the read fallback) leaves the line as it is.
std::vector<TextChange> TranslateFormTexts(const Catalogue& catalogue, const std::wstring& formName,
                                           const std::vector<ComponentTexts>& components);

}  // namespace korv
