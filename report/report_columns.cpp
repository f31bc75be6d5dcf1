/*
 * Defines the report's column layout: how many columns each page has, its design captions, which
 * columns hold old values and when the folder page is shown.
 */
#include "report/report_columns.h"

namespace korv {

int ColumnCount(ItemKind kind) {
    return kind == ItemKind::Folder ? kFolderColumnCount : kFileColumnCount;
}

std::vector<std::wstring> DesignColumnCaptions(ItemKind kind) {
    // A folder list takes the first 11 captions, which drops the two photo columns.
    static const wchar_t* const kCaptions[kFileColumnCount] = {
        L"Name - O",     L"Folder",      L"Name - N",     L"Attributes - O", L"Attributes - N",
        L"Created - O",  L"Created - N", L"Modified - O", L"Modified - N",   L"Accessed - O",
        L"Accessed - N", L"Photo - O",   L"Photo - N",
    };
    return std::vector<std::wstring>(kCaptions, kCaptions + ColumnCount(kind));
}

bool IsOldValueColumn(ItemKind kind, int column) {
    // Old and new values alternate from column 3. Column 5 gives (5 - 3) % 2 = 0, so it is an old
    // value; column 6 is not. For folders, column 11 is outside the list.
    if (column < col::kAttributesOld || column >= ColumnCount(kind)) return false;
    return (column - col::kAttributesOld) % 2 == 0;
}

int OldValueColumnWidth(bool showOldValues) { return showOldValues ? kDesignColumnWidth : 0; }

// F_IntFONum above zero means the selection holds folders.
bool FolderPageVisible(const TEnv& env) { return env.F_IntFONum > 0; }

}  // namespace korv
