// The detailed report of the last run, free of windows: per page (folders,
// files) the rows of the items that succeeded and the lines of those that
// failed. The report window's virtual lists show it cell by cell, and the
// export writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_columns.h"

namespace korv {

// A failed item: its full path as the run logged it and why it failed (empty
// when no reason is known).
struct FailedItem {
    std::wstring path;
    std::wstring reason;
};

// The line of a failure area: the full path, then the reason in parentheses
// when there is one.
std::wstring FailureAreaLine(const FailedItem& item);

// The columns of a failure line in the export: name, folder, then reason.
namespace failcol {
inline constexpr int kName = 0;
inline constexpr int kFolder = 1;
inline constexpr int kReason = 2;
inline constexpr int kCount = 3;
}  // namespace failcol

// One page. Rows can reach the hundreds of thousands, so their cells are kept
// back to back in large buffers rather than as a string each.
class ReportPage {
public:
    explicit ReportPage(ItemKind kind) : kind_(kind) {}

    ItemKind kind() const { return kind_; }
    int columnCount() const { return ColumnCount(kind_); }

    // Success rows.
    size_t rowCount() const { return rowStarts_.size(); }
    // The text of one cell; empty outside the rows and columns. The view
    // stays valid until the page is cleared.
    std::wstring_view cell(size_t row, int column) const;
    // Appends a row of columnCount() cells; missing cells are empty, extra
    // ones are dropped.
    void addRow(const std::wstring_view* cells, size_t count);

    // Failure lines, in the order the items failed.
    size_t failureCount() const { return failures_.size(); }
    const FailedItem& failure(size_t index) const { return failures_[index]; }
    void addFailure(FailedItem item) { failures_.push_back(std::move(item)); }
    // The cells of a failure line (failcol::*): for a file its name and the
    // folder that holds it; for a folder its last element and its own path.
    std::wstring failureCell(size_t index, int column) const;

    void clear();
    // Bytes held by the rows and failure lines, buffers' spare room included.
    size_t memoryBytes() const;

private:
    // Where a row's first cell begins, and the row whose storage holds its
    // folder cell: the walk lists a folder's files one after the other, so
    // a folder equal to the row before's is kept once, not once per file.
    struct RowStart {
        uint32_t chunk;
        uint32_t offset;
        uint32_t folderRow;
    };
    bool ownsFolder(size_t row) const { return rowStarts_[row].folderRow == row; }

    ItemKind kind_;
    // Every cell of every row (a shared folder cell aside), back to back, in
    // chunks of a fixed size that are never moved: growing costs no copy of
    // what is held, and no chunk holds more than one chunk of spare room. A
    // row never straddles two chunks; a row longer than a chunk gets one of
    // its own size.
    std::vector<std::vector<wchar_t>> chunks_;
    std::vector<RowStart> rowStarts_;
    std::vector<uint16_t> lengths_;  // columnCount() cell lengths per row
    std::vector<FailedItem> failures_;
};

class DetailedReport {
public:
    ReportPage& page(ItemKind kind) { return kind == ItemKind::Folder ? folders_ : files_; }
    const ReportPage& page(ItemKind kind) const {
        return kind == ItemKind::Folder ? folders_ : files_;
    }
    // A page's splitter turns red once it holds a failure.
    bool hasFailures(ItemKind kind) const { return page(kind).failureCount() > 0; }
    // Empties both pages (a run starts).
    void clear() {
        folders_.clear();
        files_.clear();
    }
    size_t memoryBytes() const { return folders_.memoryBytes() + files_.memoryBytes(); }

private:
    ReportPage folders_{ItemKind::Folder};
    ReportPage files_{ItemKind::File};
};

}  // namespace korv
