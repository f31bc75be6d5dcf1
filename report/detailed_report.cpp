/*
 * Stores a report page's success rows as cell texts packed into large character chunks, with one
 * length per cell and one start record per row. addRow writes a row's cells and cell() finds a
 * cell again by summing the lengths before it. A folder cell equal to the previous row's is
 * written only once; later rows point to the row that holds it. Failures are kept as whole items,
 * and failureCell derives the export columns from their paths. clear releases the memory, and
 * memoryBytes reports it.
 */
#include "report/detailed_report.h"

#include <algorithm>
#include <limits>

#include "core/path_parts.h"
#include "report/report_paths.h"

namespace korv {

// For example, path C:\a.txt with reason "x" gives "C:\a.txt (x)"; an empty reason gives the bare
// path.
std::wstring FailureAreaLine(const FailedItem& item) {
    return item.reason.empty() ? item.path : item.path + L" (" + item.reason + L")";
}

namespace {
// 65,536 characters per chunk; a new chunk reserves at least this much.
constexpr size_t kChunkChars = size_t{1} << 16;
}  // namespace

std::wstring_view ReportPage::cell(size_t row, int column) const {
    if (row >= rowCount() || column < 0 || column >= columnCount()) return {};
    const RowStart start = rowStarts_[row];
    // The owner row always holds its own folder, because addRow takes the previous row's
    // folderRow, so this recursion is one step deep.
    if (column == col::kFolder && !ownsFolder(row)) return cell(start.folderRow, column);
    const size_t first = row * static_cast<size_t>(columnCount());
    size_t offset = start.offset;
    // A shared folder's length is recorded but its text is not in this row's storage, so it is
    // skipped. With name 5 and a shared folder, column 2 starts at offset + 5.
    for (int c = 0; c < column; ++c)
        if (c != col::kFolder || ownsFolder(row)) offset += lengths_[first + c];
    return std::wstring_view(chunks_[start.chunk].data() + offset, lengths_[first + column]);
}

void ReportPage::addRow(const std::wstring_view* cells, size_t count) {
    // Sized for files, the wider kind; a folder page uses the first 11 slots.
    std::wstring_view texts[kFileColumnCount];
    size_t total = 0;
    for (int c = 0; c < columnCount(); ++c) {
        // Windows paths stop far below this; a longer text is cut, not wrapped.
        if (static_cast<size_t>(c) < count)
            texts[c] = cells[c].substr(0, std::numeric_limits<uint16_t>::max());
        // Cells beyond count stay as empty views and add nothing.
        total += texts[c].size();
    }
    const size_t row = rowCount();
    uint32_t folderRow = static_cast<uint32_t>(row);
    // Only the previous row's folder owner is compared; an empty folder is never shared.
    if (row > 0 && !texts[col::kFolder].empty()) {
        const uint32_t before = rowStarts_.back().folderRow;
        if (cell(before, col::kFolder) == texts[col::kFolder]) folderRow = before;
    }
    // A shared folder is not copied, so it needs no room in the chunk.
    if (folderRow != row) total -= texts[col::kFolder].size();
    // The row must fit the spare capacity. Inserting within capacity never reallocates, so views
    // already handed out stay valid.
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < total) {
        chunks_.emplace_back();
        // A row longer than a chunk gets a chunk of exactly its size; for example, 70,000
        // characters reserve 70,000.
        chunks_.back().reserve(std::max(kChunkChars, total));
    }
    std::vector<wchar_t>& chunk = chunks_.back();
    // The offset is the chunk's size before the row is copied in, which is where the row's first
    // cell lands.
    rowStarts_.push_back({static_cast<uint32_t>(chunks_.size() - 1),
                          static_cast<uint32_t>(chunk.size()), folderRow});
    for (int c = 0; c < columnCount(); ++c) {
        if (c != col::kFolder || folderRow == row)
            chunk.insert(chunk.end(), texts[c].begin(), texts[c].end());
        // Every column records a length, the shared folder included, so each row has exactly
        // columnCount() lengths. The cut at 65,535 lets each length fit in uint16_t.
        lengths_.push_back(static_cast<uint16_t>(texts[c].size()));
    }
}

std::wstring ReportPage::failureCell(size_t index, int column) const {
    if (index >= failures_.size()) return {};
    const FailedItem& item = failures_[index];
    switch (column) {
        case failcol::kName:
            // A folder's name is taken as it stands: empty after a trailing
            // delimiter, as the folder column then already names it.
            return kind_ == ItemKind::File ? LastElement(item.path) : NamePart(item.path);
        case failcol::kFolder:
            return kind_ == ItemKind::File ? ContainingFolder(item.path)
                                           : WithoutTrailingDelimiter(item.path);
        case failcol::kReason: return item.reason;
        // Any column outside failcol gives an empty text.
        default: return {};
    }
}

void ReportPage::clear() {
    // Give the memory back: a large run should not keep its peak for good.
    std::vector<std::vector<wchar_t>>().swap(chunks_);
    std::vector<RowStart>().swap(rowStarts_);
    std::vector<uint16_t>().swap(lengths_);
    std::vector<FailedItem>().swap(failures_);
}

// Counts the capacity of the four vectors, the capacity of each chunk and the string buffers of
// each failure; the page object itself is not counted.
size_t ReportPage::memoryBytes() const {
    size_t bytes = chunks_.capacity() * sizeof(std::vector<wchar_t>) +
                   rowStarts_.capacity() * sizeof(RowStart) +
                   lengths_.capacity() * sizeof(uint16_t) +
                   failures_.capacity() * sizeof(FailedItem);
    for (const std::vector<wchar_t>& chunk : chunks_) bytes += chunk.capacity() * sizeof(wchar_t);
    for (const FailedItem& f : failures_)
        bytes += (f.path.capacity() + f.reason.capacity()) * sizeof(wchar_t);
    return bytes;
}

}  // namespace korv
