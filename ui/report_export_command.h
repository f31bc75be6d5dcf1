// "Export" of the Reporting page: the save dialog, then the reports of the
// last run written beside the chosen name (report/report_export.h), with
// one question before files are replaced and a message at the end.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korv {
class FileSystem;
struct TMessages;
}  // namespace korv

namespace korv::ui {

class TREP_Form;

// The save dialog: "All files|*.*|Text files|*.txt" with text files
// preselected, "txt" added to a name without extension, opened in the
// user's documents folder on MSG_GLLogName. No question of its own: the
// export asks once about the files it would replace. Empty when cancelled.
std::optional<std::wstring> AskReportPath(HWND owner, const TMessages& messages);

// The user's documents folder; empty when the shell reports none.
std::wstring DocumentsFolder();

using ReportPathChooser =
    std::function<std::optional<std::wstring>(HWND owner, const TMessages& messages)>;

// The whole command: `summaryLines` are the run log's lines, `report` the
// detailed report window whose model and column captions are written.
void ExportReports(HWND owner, FileSystem& fs, const TMessages& messages,
                   const std::vector<std::wstring>& summaryLines, const TREP_Form& report,
                   const ReportPathChooser& choosePath = AskReportPath);

}  // namespace korv::ui
