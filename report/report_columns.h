// The columns of the detailed report's two lists, the rule for the old-value
// columns and the choice of the page shown first. Free of windows: the report
// window applies these, the export reads the same captions.
#pragma once

#include <string>
#include <vector>

#include "core/env.h"

namespace korv {

// Which of the report's two pages an item belongs to.
enum class ItemKind { Folder, File };

// Column indices, in list order. Column 0 is a row's caption, the others its
// sub-items. Folder rows stop after kAccessedNew; only files have a photo date.
namespace col {
inline constexpr int kName = 0;
inline constexpr int kFolder = 1;
inline constexpr int kNewName = 2;
inline constexpr int kAttributesOld = 3;
inline constexpr int kAttributesNew = 4;
inline constexpr int kCreatedOld = 5;
inline constexpr int kCreatedNew = 6;
inline constexpr int kModifiedOld = 7;
inline constexpr int kModifiedNew = 8;
inline constexpr int kAccessedOld = 9;
inline constexpr int kAccessedNew = 10;
inline constexpr int kPhotoOld = 11;
inline constexpr int kPhotoNew = 12;
}  // namespace col

inline constexpr int kFolderColumnCount = 11;
inline constexpr int kFileColumnCount = 13;
inline constexpr int kDesignColumnWidth = 120;  // at 96 DPI

int ColumnCount(ItemKind kind);

// The design captions ("Name - O", "Folder", ...) of a list, in column order;
// the window translates them, and the export writes whatever the list shows.
std::vector<std::wstring> DesignColumnCaptions(ItemKind kind);

// The old-value columns: attributes, created, modified, accessed and, for
// files, photo ("Name - O" is not one of them: it names the row).
bool IsOldValueColumn(ItemKind kind, int column);

// The width of an old-value column: the design width when old values are
// shown, else 0. Applied at every show, over any width the user dragged.
int OldValueColumnWidth(bool showOldValues);

// The folder page exists only for a selection that holds folders; it is then
// the page shown first.
bool FolderPageVisible(const TEnv& env);

}  // namespace korv
