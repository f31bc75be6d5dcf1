#include "report/detailed_report_listener.h"

#include "engine/failure_reason.h"
#include "report/report_paths.h"

namespace korv {

DetailedReportListener::DetailedReportListener(DetailedReport& report, const TEnv& env,
                                               const TSettings& settings, const TMessages& messages)
    : DetailedReportListener(report, env, settings, [&messages](const TEnv& e) {
          return FailReasonText(messages, e.F_LogReason);
      }) {}

DetailedReportListener::DetailedReportListener(DetailedReport& report, const TEnv& env,
                                               const TSettings& settings, ReasonSource reason)
    : report_(report), env_(env), settings_(settings), reason_(std::move(reason)) {}

// The engine counts every processed item as a file or as a folder before it
// logs it, so the counter that moved tells what was processed. Asking the
// disk instead would list a folder that vanished during the run as a file.
ItemKind DetailedReportListener::KindOfLoggedItem() {
    const uint64_t files = uint64_t{env_.F_RunFISuccess} + env_.F_RunFIFailed;
    const uint64_t folders = uint64_t{env_.F_RunFOSuccess} + env_.F_RunFOFailed;
    ItemKind kind;
    if (files != filesSeen_)
        kind = ItemKind::File;
    else if (folders != foldersSeen_)
        kind = ItemKind::Folder;
    else
        kind = env_.F_CurIsFile ? ItemKind::File : ItemKind::Folder;
    filesSeen_ = files;
    foldersSeen_ = folders;
    return kind;
}

void DetailedReportListener::AddRow(ItemKind kind) {
    const std::wstring& path = env_.F_LogName;
    std::wstring_view name, folder, newName;
    std::wstring folderName, containing, newFolderName;  // a folder's texts are built
    if (kind == ItemKind::Folder) {
        name = folderName = LastElement(path);
        folder = containing = ContainingFolder(path);
        // A folder logs its whole new path; "-" (no case change) stays "-".
        newName = newFolderName = LastElement(env_.F_LogCase_N);
    } else {
        name = FileNameOf(path);
        folder = FileFolderOf(path);
        newName = env_.F_LogCase_N;
    }
    const std::wstring_view cells[kFileColumnCount] = {
        name,
        folder,
        newName,
        env_.F_LogAttributes_O,
        env_.F_LogAttributes_N,
        env_.F_LogCreatedDT_O,
        env_.F_LogCreatedDT_N,
        env_.F_LogModifiedDT_O,
        env_.F_LogModifiedDT_N,
        env_.F_LogAccessedDT_O,
        env_.F_LogAccessedDT_N,
        env_.F_LogPhotoDT_O,
        env_.F_LogPhotoDT_N,
    };
    report_.page(kind).addRow(cells, static_cast<size_t>(ColumnCount(kind)));
}

void DetailedReportListener::Log_Messages(int P_State) {
    if (P_State == 0) {
        report_.clear();
        filesSeen_ = uint64_t{env_.F_RunFISuccess} + env_.F_RunFIFailed;
        foldersSeen_ = uint64_t{env_.F_RunFOSuccess} + env_.F_RunFOFailed;
        if (onReset) onReset();
        return;
    }
    if (P_State != 1) return;

    const ItemKind kind = KindOfLoggedItem();
    if (env_.F_LogSuccess) {
        if (!settings_.F_OtherDetail && !env_.F_RunSimulate) return;
        AddRow(kind);
    } else {
        report_.page(kind).addFailure({env_.F_LogName, reason_ ? reason_(env_) : std::wstring()});
    }
    if (onChanged) onChanged(kind);
}

}  // namespace korv
