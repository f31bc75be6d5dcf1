/*
 * Runs the Export command. A path comes from choosePath, an export is planned for it, and the user
 * is asked once if files would be replaced. Then the reports are written and the outcome is shown.
 * AskReportPath is the default chooser: the common save dialog opened in the documents folder.
 */
#include "ui/report_export_command.h"

#include <commdlg.h>
#include <shlobj.h>

#include "lang/messages.h"
#include "report/report_export.h"
#include "sys/file_system.h"
#include "ui/message_box.h"
#include "ui/report_form.h"

namespace korv::ui {

namespace {
constexpr wchar_t kFilter[] = L"All files|*.*|Text files|*.txt";
// nFilterIndex counts pairs from 1, so 2 selects the second pair, the text files.
constexpr DWORD kTextFilesEntry = 2;  // 1-based, as the dialog counts
}  // namespace

std::wstring DocumentsFolder() {
    wchar_t path[MAX_PATH] = {};
    // A failed shell call yields an empty string, and the dialog then opens with no initial
    // folder.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return path;
}

std::optional<std::wstring> AskReportPath(HWND owner, const TMessages& messages) {
    // The dialog takes its filter as pairs separated by nulls, ending in two.
    std::wstring filter = kFilter;
    // "All files|*.*|Text files|*.txt" becomes four null-separated parts; the pushed null and the
    // string's own terminator give the two nulls at the end.
    for (wchar_t& c : filter)
        if (c == L'|') c = L'\0';
    filter.push_back(L'\0');
    const std::wstring folder = DocumentsFolder();
    // Long paths: room well beyond MAX_PATH for what the user picks.
    std::wstring file(32768, L'\0');
    // The default name overwrites the start of the zero-filled buffer, and the rest stays null,
    // which ends the name.
    file.replace(0, messages.MSG_GLLogName.size(), messages.MSG_GLLogName);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = kTextFilesEntry;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrDefExt = L"txt";
    ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR |
                OFN_HIDEREADONLY;
    // A cancelled dialog and a dialog error both give nullopt.
    if (!GetSaveFileNameW(&ofn)) return std::nullopt;
    // Trimmed to the text the dialog wrote before its first null.
    file.resize(wcslen(file.c_str()));
    return file;
}

void ExportReports(HWND owner, FileSystem& fs, const TMessages& messages,
                   const std::vector<std::wstring>& summaryLines, const TREP_Form& report,
                   const ReportPathChooser& choosePath) {
    const std::optional<std::wstring> chosen = choosePath(owner, messages);
    // An empty path is treated like a cancel.
    if (!chosen || chosen->empty()) return;
    const ExportPlan plan = PlanExport(fs, messages, report.Report(), *chosen);
    const std::wstring question = ReplaceQuestionText(messages, plan);
    // An empty question means nothing would be replaced, so no question is shown; Cancel ends the
    // command before any file is written.
    if (!question.empty() && !ConfirmYesCancel(owner, question)) return;

    ExportSources sources{summaryLines, report.Report(), report.ColumnCaptions(ItemKind::Folder),
                          report.ColumnCaptions(ItemKind::File)};
    const ExportResult result = WriteExport(fs, plan, sources, messages);
    // On failure, the message includes the file system's text for the error that stopped the
    // write.
    if (result.ok())
        ShowInformation(owner, ConfirmationText(messages, plan, result.written));
    else
        ShowInformation(
            owner, ExportFailureText(messages, plan, result, fs.errorText(result.failure->error)));
}

}  // namespace korv::ui
