/*
 * Keeps a one-column list view sorted by text and turns dropped paths into exception entries.
 * Every insertion goes through sortedPlace and insertAt, so the rows stay in compareEntries order
 * as long as nothing else inserts into the view. A rename is a delete followed by a sorted add,
 * which can move the row. The free functions build the entry text for a dropped file or folder and
 * strip the trailing backslash used in storage.
 */
#include "ui/dialogs/exception_list.h"

#include <windows.h>

#include <commctrl.h>

#include "core/path_parts.h"
#include "sys/text_codec.h"
#include "ui/controls.h"

namespace korv::ui {

namespace {
// The order the user sees: the locale's, letter case as a last resort only,
// so that "a.txt" and "B.txt" stand together with their capitals.
int compareEntries(const std::wstring& a, const std::wstring& b) {
    // CompareStringW returns 0 when it fails, and that case falls through to the plain code-unit
    // comparison below.
    int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(),
                           static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()));
    // Texts equal apart from case are ordered by code unit: "a.txt" against "A.txt" gives 'a'
    // (0x61) > 'A' (0x41), so "A.txt" comes first.
    if (r == CSTR_EQUAL || r == 0) return a.compare(b);
    return r == CSTR_LESS_THAN ? -1 : 1;
}

bool endsWithBackslash(const std::wstring& text) { return !text.empty() && text.back() == L'\\'; }
}  // namespace

int ExceptionList::count() const { return view_.rowCount(); }

std::vector<std::wstring> ExceptionList::entries() const {
    std::vector<std::wstring> out;
    // Reads the first column of each row, so the result is in the view's current, sorted order.
    for (int row = 0, n = count(); row < n; ++row) out.push_back(view_.cell(row, 0));
    return out;
}

void ExceptionList::assign(const std::vector<std::wstring>& entries) {
    view_.beginUpdate();
    view_.clear();
    // Each entry is placed by add, so unsorted or duplicate input still ends up sorted; duplicates
    // are kept.
    for (const std::wstring& e : entries) add(e);
    view_.endUpdate();
}

bool ExceptionList::contains(const std::wstring& text) const {
    // A linear scan: the sort order ignores case only as a first key, so a binary search could not
    // be used for this case-blind match.
    for (int row = 0, n = count(); row < n; ++row)
        if (SameTextIgnoringCase(view_.cell(row, 0), text)) return true;
    return false;
}

// This binary search relies on the rows already being in compareEntries order. For rows
// "a","b","b","c" and text "b", lo moves 0→3 and then hi drops to 3, giving row 3, after both
// "b"s.
int ExceptionList::sortedPlace(const std::wstring& text) const {
    // After every equal entry, so that equal texts keep their order.
    int lo = 0, hi = count();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (compareEntries(view_.cell(mid, 0), text) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void ExceptionList::insertAt(int row, const std::wstring& text) {
    // pszText takes a non-const pointer, so the const argument is copied into a local that lives
    // through the synchronous SendMessage.
    std::wstring copy = text;
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = copy.data();
    SendMessageW(view_.hwnd(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

int ExceptionList::add(const std::wstring& text) {
    int row = sortedPlace(text);
    insertAt(row, text);
    return row;
}

int ExceptionList::setText(int row, const std::wstring& text) {
    // An out-of-range row changes nothing and yields -1.
    if (row < 0 || row >= count()) return -1;
    // The selection is read before the delete, because the reinserted row starts unselected.
    const bool selected = SendMessageW(view_.hwnd(), LVM_GETITEMSTATE, static_cast<WPARAM>(row),
                                       LVIS_SELECTED) != 0;
    SendMessageW(view_.hwnd(), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    // The place is found after the old row is gone, so its old text plays no part in where the new
    // one lands.
    int now = add(text);
    if (selected) view_.setSelected(now, true);
    view_.setFocusedRow(now);
    SendMessageW(view_.hwnd(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(now), FALSE);
    return now;
}

void ExceptionList::removeSelected() {
    std::vector<int> rows = view_.selectedRows();
    if (rows.empty()) return;
    view_.beginUpdate();
    // Runs from the end of the list selectedRows returns. Deleting a row shifts the rows below it
    // up, so with ascending indices the ones still to delete stay valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        SendMessageW(view_.hwnd(), LVM_DELETEITEM, static_cast<WPARAM>(*it), 0);
    view_.endUpdate();
}

void ExceptionList::clear() {
    view_.beginUpdate();
    view_.clear();
    view_.endUpdate();
}

std::vector<int> ExceptionList::selectedRows() const { return view_.selectedRows(); }

void ExceptionList::selectOnly(int row) {
    // The selection is cleared before the range check, so an out-of-range row leaves nothing
    // selected.
    view_.setSelected(-1, false);
    if (row < 0 || row >= count()) return;
    view_.setSelected(row, true);
    view_.setFocusedRow(row);
    SendMessageW(view_.hwnd(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

std::wstring FileDropEntry(const std::wstring& path, bool isFolder, bool groupExtensions) {
    std::wstring full = path;
    // A drive root already ends in "\": a second one would make an entry
    // that matches nothing.
    if (isFolder && !endsWithBackslash(full)) full += L'\\';
    std::wstring folder = FolderPart(full);
    std::wstring name = NamePart(full);
    // For "C:\Photos\a.jpg" the name becomes "*" plus the extension. A folder has an empty name
    // here, so grouping gives "*", which is not empty and is kept.
    if (groupExtensions) name = L"*" + ExtensionPart(name);
    if (name.empty()) name = L"*.*";
    // Restores the separator between folder and name in case FolderPart returns the folder without
    // one.
    if (!endsWithBackslash(folder)) folder += L'\\';
    return folder + name;
}

std::wstring FolderDropEntry(const std::wstring& path, bool isFolder) {
    if (isFolder) return path;
    // For a file, the holding folder is returned with no trailing "\", the form in which entries
    // are stored.
    return WithoutTrailingBackslash(FolderPart(path));
}

std::wstring WithoutTrailingBackslash(std::wstring entry) {
    // Only one backslash is removed: "C:\" becomes "C:".
    if (endsWithBackslash(entry)) entry.pop_back();
    return entry;
}

}  // namespace korv::ui
