/*
 * Shows modal message boxes for the program. Each call first passes its text to an optional
 * process-wide observer, with true only for questions. ConfirmYesCancel prefers a Yes/Cancel task
 * dialog and falls back to an OK/Cancel box, so its answer is true only for Yes or OK.
 */
#include "ui/message_box.h"

#include <commctrl.h>

namespace korv::ui {

namespace {
// A function-local static, so the observer exists before any caller needs it; it stays empty until
// SetMessageBoxObserver sets one.
std::function<void(const std::wstring&, bool)>& observer() {
    static std::function<void(const std::wstring&, bool)> instance;
    return instance;
}

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// GetModuleHandleW does not load the library. This returns null when comctl32 is not already
// loaded or lacks TaskDialogIndirect, and the caller then falls back.
TaskDialogIndirectFn taskDialog() {
    HMODULE module = GetModuleHandleW(L"comctl32.dll");
    if (!module) return nullptr;
    return reinterpret_cast<TaskDialogIndirectFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "TaskDialogIndirect")));
}
}  // namespace

void SetMessageBoxObserver(std::function<void(const std::wstring&, bool)> o) {
    observer() = std::move(o);
}

void ShowInformation(HWND owner, const std::wstring& text) {
    if (observer()) observer()(text, false);
    MessageBoxW(owner, text.c_str(), kBoxTitle, MB_OK | MB_ICONINFORMATION);
}

void ShowError(HWND owner, const std::wstring& text) {
    if (observer()) observer()(text, false);
    MessageBoxW(owner, text.c_str(), kBoxTitle, MB_OK | MB_ICONERROR);
}

bool ConfirmYesCancel(HWND owner, const std::wstring& text) {
    if (observer()) observer()(text, true);
    // Yes and Cancel are not a pair MessageBoxW offers; the task dialog
    // (common controls 6) does.
    if (TaskDialogIndirectFn show = taskDialog()) {
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof(config);
        config.hwndParent = owner;
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
        config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_CANCEL_BUTTON;
        config.pszWindowTitle = kBoxTitle;
        config.pszMainIcon = TD_WARNING_ICON;
        config.pszContent = text.c_str();
        config.nDefaultButton = IDCANCEL;
        int button = IDCANCEL;
        // A failed call drops to the message box below; Esc or closing the dialog counts as
        // Cancel.
        if (SUCCEEDED(show(&config, &button, nullptr, nullptr))) return button == IDYES;
    }
    int answer = MessageBoxW(owner, text.c_str(), kBoxTitle,
                             MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONWARNING);
    return answer == IDOK;
}

}  // namespace korv::ui
