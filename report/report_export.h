// The export of the last run's reports to text files, free of windows: which
// files a chosen name leads to, which of them already exist (for one
// question before anything is written), their bytes, the writing itself
// through the file system, and the texts of the messages that follow.
//
// Every file is UTF-8 with a byte-order mark and CR LF after every line,
// the summary included: in the ANSI code page, path characters outside it
// would be lost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lang/messages.h"
#include "report/detailed_report.h"
#include "sys/file_system.h"

namespace korv {

enum class ReportFile { Summary, FileSuccess, FileFailure, FolderSuccess, FolderFailure };

// What the export reads: the lines of the summary log, the detailed report,
// and the column captions of the two lists as they are shown (translated or
// not). Columns narrowed to zero width are exported all the same.
struct ExportSources {
    const std::vector<std::wstring>& summaryLines;
    const DetailedReport& report;
    std::vector<std::wstring> folderCaptions = DesignColumnCaptions(ItemKind::Folder);
    std::vector<std::wstring> fileCaptions = DesignColumnCaptions(ItemKind::File);
};

// The lines of the summary log's text as its text box gives it: CR LF, CR
// or LF end a line; a line end at the very end adds no empty line.
std::vector<std::wstring> SplitLogText(const std::wstring& text);

// The file contents.
std::vector<uint8_t> SummaryFileBytes(const std::vector<std::wstring>& lines);
// Header of the captions, then one line per row; TAB between fields.
std::vector<uint8_t> SuccessFileBytes(const std::vector<std::wstring>& captions,
                                      const ReportPage& page);
// Header "Name", "Folder", "Reason", then one line per failed item.
std::vector<uint8_t> FailureFileBytes(const TMessages& messages, const ReportPage& page);

struct PlannedFile {
    ReportFile which;
    std::wstring name;  // prefix, " - ", the chosen name
    std::wstring path;  // in the chosen folder
    bool exists = false;
};

struct ExportPlan {
    std::wstring folder;             // the chosen folder, with its trailing delimiter
    std::wstring chosenName;         // the chosen file's name; that file is never written
    std::vector<PlannedFile> files;  // in writing order: summary, file success,
                                     // file failure, folder success, folder failure
    // The names of the planned files that exist already, in writing order.
    std::vector<std::wstring> existingNames() const;
};

// The files an export to `chosenPath` (the full path picked in the save
// dialog) writes: the summary always, each detailed list when it holds
// anything. An entry whose presence cannot be told counts as existing, so
// that nothing is replaced without the question.
ExportPlan PlanExport(FileSystem& fs, const TMessages& messages, const DetailedReport& report,
                      const std::wstring& chosenPath);

struct ExportFailure {
    std::wstring name;  // the file that could not be written
    ErrorCode error = err::kSuccess;
};

struct ExportResult {
    std::vector<std::wstring> written;  // names, in writing order
    std::optional<ExportFailure> failure;
    bool ok() const { return !failure.has_value(); }
};

// Writes the planned files in order and stops at the first that fails; that
// file is removed again, so no cut-off report stays behind. The files written
// before it stay.
ExportResult WriteExport(FileSystem& fs, const ExportPlan& plan, const ExportSources& sources,
                         const TMessages& messages);

// Message texts; lines are separated by single CR characters, as the message
// box shows them.

// The question before writing, listing the files that would be replaced;
// empty when none exists (then nothing is asked).
std::wstring ReplaceQuestionText(const TMessages& messages, const ExportPlan& plan);
// After a complete export: the files written and the folder.
std::wstring ConfirmationText(const TMessages& messages, const ExportPlan& plan,
                              const std::vector<std::wstring>& written);
// After a failed one: the file, `reason` (the system's text for the error),
// and the files written before it.
std::wstring ExportFailureText(const TMessages& messages, const ExportPlan& plan,
                               const ExportResult& result, const std::wstring& reason);

}  // namespace korv
