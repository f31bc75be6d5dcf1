/*
 * Exports the report as up to five text files named after the chosen path. PlanExport decides the
 * files: the summary is always planned, and each success or failure file only when its page holds
 * rows or failures. It also records which files already exist, so ReplaceQuestionText can ask
 * before overwriting. WriteExport then writes the files in plan order and stops at the first
 * error, and the confirmation and failure texts list what was written. Each file is UTF-8 with a
 * byte-order mark, with tab-separated fields and CR LF line ends.
 */
#include "report/report_export.h"

#include "core/path_parts.h"
#include "report/report_paths.h"
#include "sys/text_codec.h"

namespace korv {

namespace {
constexpr uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// Collects lines as UTF-8 with a byte-order mark, CR LF after each one.
class TextFileBuilder {
public:
    // The mark is placed first, so even a file with no lines holds it.
    TextFileBuilder() : bytes_(std::begin(kByteOrderMark), std::end(kByteOrderMark)) {}
    void field(std::wstring_view text) {
        // A tab goes between fields; none goes before the first or after the last.
        if (!atLineStart_) line_ += L'\t';
        line_.append(text);
        atLineStart_ = false;
    }
    void endLine() {
        line_ += L"\r\n";
        // Each line is encoded as it ends, and the buffer is reused for the next line.
        const std::vector<uint8_t> encoded = EncodeUtf8(line_);
        bytes_.insert(bytes_.end(), encoded.begin(), encoded.end());
        line_.clear();
        atLineStart_ = true;
    }
    // Moves the bytes out, so one builder yields one file.
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
    std::wstring line_;
    bool atLineStart_ = true;
};

bool HoldsAnything(const ReportPage& page, bool failures) {
    return failures ? page.failureCount() > 0 : page.rowCount() > 0;
}

const std::wstring& Prefix(const TMessages& m, ReportFile which) {
    switch (which) {
        case ReportFile::Summary: return m.MSG_GLLogNameSummary;
        case ReportFile::FileSuccess: return m.MSG_GLLogNameFISuccess;
        case ReportFile::FileFailure: return m.MSG_GLLogNameFIFailure;
        case ReportFile::FolderSuccess: return m.MSG_GLLogNameFOSuccess;
        case ReportFile::FolderFailure: return m.MSG_GLLogNameFOFailure;
    }
    // Reached only for a value outside the five enumerators.
    return m.MSG_GLLogNameSummary;
}

std::vector<uint8_t> FileBytes(ReportFile which, const ExportSources& sources,
                               const TMessages& messages) {
    const ReportPage& files = sources.report.page(ItemKind::File);
    const ReportPage& folders = sources.report.page(ItemKind::Folder);
    switch (which) {
        case ReportFile::Summary: return SummaryFileBytes(sources.summaryLines);
        case ReportFile::FileSuccess: return SuccessFileBytes(sources.fileCaptions, files);
        case ReportFile::FileFailure: return FailureFileBytes(messages, files);
        case ReportFile::FolderSuccess: return SuccessFileBytes(sources.folderCaptions, folders);
        case ReportFile::FolderFailure: return FailureFileBytes(messages, folders);
    }
    return {};
}

// CreateAlways replaces an existing file. A missing handle reported with kSuccess becomes
// kInvalidHandle, so the caller always sees a failure.
ErrorCode WriteFileBytes(FileSystem& fs, const std::wstring& path,
                         const std::vector<uint8_t>& bytes) {
    ErrorCode error = err::kSuccess;
    std::unique_ptr<File> file = fs.openFile(path, FileAccess::ReadWrite, share::kRead,
                                             Disposition::CreateAlways, error);
    if (!file) return error != err::kSuccess ? error : err::kInvalidHandle;
    error = file->write(bytes.data(), bytes.size());
    if (error == err::kSuccess) error = file->flush();
    // The file is closed before it is deleted.
    file.reset();
    if (error != err::kSuccess) fs.deleteFile(path);  // no cut-off report stays behind
    return error;
}

std::wstring FolderLine(const TMessages& m, const ExportPlan& plan) {
    return m.MSG_GLLogInfoDir + L" " + WithoutTrailingDelimiter(plan.folder);
}
}  // namespace

// CR, LF and CR LF each end a line, and a final terminator adds no empty line. For example,
// "a\r\nb\n\nc" gives "a", "b", "" and "c"; an empty text gives no lines.
std::vector<std::wstring> SplitLogText(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r' && text[i] != L'\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Each line is written as a single field.
std::vector<uint8_t> SummaryFileBytes(const std::vector<std::wstring>& lines) {
    TextFileBuilder out;
    for (const std::wstring& line : lines) {
        out.field(line);
        out.endLine();
    }
    return out.take();
}

// The first line holds the captions; each row then writes columnCount() cells.
std::vector<uint8_t> SuccessFileBytes(const std::vector<std::wstring>& captions,
                                      const ReportPage& page) {
    TextFileBuilder out;
    for (const std::wstring& caption : captions) out.field(caption);
    out.endLine();
    for (size_t row = 0; row < page.rowCount(); ++row) {
        for (int column = 0; column < page.columnCount(); ++column)
            out.field(page.cell(row, column));
        out.endLine();
    }
    return out.take();
}

// The header is the translated name, folder and reason, followed by the failcol cells of each
// failure.
std::vector<uint8_t> FailureFileBytes(const TMessages& messages, const ReportPage& page) {
    TextFileBuilder out;
    out.field(messages.MSG_GLLogHeaderName);
    out.field(messages.MSG_GLLogHeaderFolder);
    out.field(messages.MSG_GLLogHeaderReason);
    out.endLine();
    for (size_t i = 0; i < page.failureCount(); ++i) {
        for (int column = 0; column < failcol::kCount; ++column)
            out.field(page.failureCell(i, column));
        out.endLine();
    }
    return out.take();
}

std::vector<std::wstring> ExportPlan::existingNames() const {
    std::vector<std::wstring> names;
    for (const PlannedFile& f : files)
        if (f.exists) names.push_back(f.name);
    return names;
}

// The folder and name are split from the chosen path; each file's name is its prefix, " - " and
// the chosen name.
ExportPlan PlanExport(FileSystem& fs, const TMessages& messages, const DetailedReport& report,
                      const std::wstring& chosenPath) {
    ExportPlan plan;
    plan.folder = FolderPart(chosenPath);
    plan.chosenName = NamePart(chosenPath);
    const ReportPage& files = report.page(ItemKind::File);
    const ReportPage& folders = report.page(ItemKind::Folder);
    const struct {
        ReportFile which;
        bool written;
    } order[] = {
        {ReportFile::Summary, true},
        {ReportFile::FileSuccess, HoldsAnything(files, false)},
        {ReportFile::FileFailure, HoldsAnything(files, true)},
        {ReportFile::FolderSuccess, HoldsAnything(folders, false)},
        {ReportFile::FolderFailure, HoldsAnything(folders, true)},
    };
    for (const auto& entry : order) {
        if (!entry.written) continue;
        PlannedFile file;
        file.which = entry.which;
        file.name = Prefix(messages, entry.which) + L" - " + plan.chosenName;
        file.path = plan.folder + file.name;
        uint32_t attributes = 0;
        const ErrorCode probe = fs.getAttributes(file.path, attributes);
        // Any result other than "file not found" or "path not found" counts as existing, access
        // errors included.
        file.exists = probe != err::kFileNotFound && probe != err::kPathNotFound;
        plan.files.push_back(std::move(file));
    }
    return plan;
}

ExportResult WriteExport(FileSystem& fs, const ExportPlan& plan, const ExportSources& sources,
                         const TMessages& messages) {
    ExportResult result;
    for (const PlannedFile& file : plan.files) {
        const ErrorCode error = WriteFileBytes(fs, file.path,
                                               FileBytes(file.which, sources, messages));
        if (error != err::kSuccess) {
            // Later files are not written; files already written stay on disk and are listed in
            // written.
            result.failure = ExportFailure{file.name, error};
            break;
        }
        result.written.push_back(file.name);
    }
    return result;
}

std::wstring ReplaceQuestionText(const TMessages& messages, const ExportPlan& plan) {
    const std::vector<std::wstring> existing = plan.existingNames();
    // An empty text means nothing would be replaced, so no question is needed.
    if (existing.empty()) return {};
    // CR alone separates lines in these message texts.
    std::wstring text = messages.MSG_GLLogReplace + L"\r\r";
    for (const std::wstring& name : existing) text += name + L"\r";
    text += L"\r" + FolderLine(messages, plan) + L"\r\r" + messages.MSG_GLLogReplaceAsk;
    return text;
}

std::wstring ConfirmationText(const TMessages& messages, const ExportPlan& plan,
                              const std::vector<std::wstring>& written) {
    std::wstring text = messages.MSG_GLLogInfo + L"\r\r";
    for (const std::wstring& name : written) text += name + L"\r";
    return text + L"\r" + FolderLine(messages, plan);
}

std::wstring ExportFailureText(const TMessages& messages, const ExportPlan& plan,
                               const ExportResult& result, const std::wstring& reason) {
    std::wstring text = messages.MSG_GLLogWriteFail + L"\r\r";
    // The failed file and its reason come first, then the files that were written before it, if
    // any.
    if (result.failure) text += result.failure->name + L"\r" + reason + L"\r";
    if (!result.written.empty()) {
        text += L"\r" + messages.MSG_GLLogInfo + L"\r\r";
        for (const std::wstring& name : result.written) text += name + L"\r";
    }
    return text + L"\r" + FolderLine(messages, plan);
}

}  // namespace korv
