// The exception list of a filter dialog: a list view whose entries stay
// sorted by text through adding, renaming and dropping, and the entries that
// files and folders dropped from Explorer become.
#pragma once

#include <string>
#include <vector>

namespace korv::ui {

class ListView;

// Keeps the rows of `view` (one column, stored rows) sorted by text. Rows
// are addressed by their current position; a rename may move a row.
class ExceptionList {
public:
    explicit ExceptionList(ListView& view) : view_(view) {}

    int count() const;
    // The entries in displayed (sorted) order.
    std::vector<std::wstring> entries() const;
    // Replaces every entry.
    void assign(const std::vector<std::wstring>& entries);
    // True when an entry has exactly this text, letter case ignored.
    bool contains(const std::wstring& text) const;
    // Inserts at the sorted place and returns the row.
    int add(const std::wstring& text);
    // Gives the row a new text, moves it to its sorted place keeping its
    // selection, and returns its new row.
    int setText(int row, const std::wstring& text);
    void removeSelected();
    void clear();
    std::vector<int> selectedRows() const;
    // Selects only `row` and gives it the focus.
    void selectOnly(int row);

private:
    int sortedPlace(const std::wstring& text) const;
    void insertAt(int row, const std::wstring& text);
    ListView& view_;
};

// The entry that a path dropped on the file list becomes: a folder stands
// for all its files ("C:\Data\*.*"); with grouping a file stands for all
// files of its extension ("C:\Photos\*.jpg") and a folder for all its files
// ("C:\Data\*").
std::wstring FileDropEntry(const std::wstring& path, bool isFolder, bool groupExtensions);
// The entry that a path dropped on the folder list becomes: a folder
// itself, a file the folder that holds it.
std::wstring FolderDropEntry(const std::wstring& path, bool isFolder);

// Strips one trailing "\" as the filter is stored ("C:\Temp\" is C:\Temp).
std::wstring WithoutTrailingBackslash(std::wstring entry);

}  // namespace korv::ui
