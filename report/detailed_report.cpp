#include "report/detailed_report.h"

#include <algorithm>
#include <limits>

#include "core/path_parts.h"
#include "report/report_paths.h"

namespace korv {

std::wstring_view ReportPage::cell(size_t row, int column) const {
    if (row >= rowCount() || column < 0 || column >= columnCount()) return {};
    const size_t first = row * static_cast<size_t>(columnCount());
    uint64_t offset = rowStarts_[row];
    for (int c = 0; c < column; ++c) offset += lengths_[first + c];
    return std::wstring_view(text_.data() + offset, lengths_[first + column]);
}

void ReportPage::addRow(const std::wstring_view* cells, size_t count) {
    rowStarts_.push_back(text_.size());
    for (int c = 0; c < columnCount(); ++c) {
        std::wstring_view text = static_cast<size_t>(c) < count ? cells[c] : std::wstring_view();
        // Windows paths stop far below this; a longer text is cut, not wrapped.
        text = text.substr(0, std::numeric_limits<uint16_t>::max());
        text_.insert(text_.end(), text.begin(), text.end());
        lengths_.push_back(static_cast<uint16_t>(text.size()));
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
        case failcol::kReason:
            return item.reason;
        default:
            return {};
    }
}

void ReportPage::clear() {
    // Give the memory back: a large run should not keep its peak for good.
    std::vector<wchar_t>().swap(text_);
    std::vector<uint64_t>().swap(rowStarts_);
    std::vector<uint16_t>().swap(lengths_);
    std::vector<FailedItem>().swap(failures_);
}

size_t ReportPage::memoryBytes() const {
    size_t bytes = text_.capacity() * sizeof(wchar_t) + rowStarts_.capacity() * sizeof(uint64_t) +
                   lengths_.capacity() * sizeof(uint16_t) + failures_.capacity() * sizeof(FailedItem);
    for (const FailedItem& f : failures_)
        bytes += (f.path.capacity() + f.reason.capacity()) * sizeof(wchar_t);
    return bytes;
}

}  // namespace korv
