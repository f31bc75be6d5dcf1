// Message boxes: information with one OK button, and the one question of the
// program with Yes and Cancel (Cancel the default).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace korv::ui {

// The title of every box.
inline constexpr const wchar_t* kBoxTitle = L"Korvane";

void ShowInformation(HWND owner, const std::wstring& text);
// An error caught on its way back to the system (ui/failure_report.h).
void ShowError(HWND owner, const std::wstring& text);
// True when the answer is Yes.
bool ConfirmYesCancel(HWND owner, const std::wstring& text);

// Told about every box just before it is shown (its text and whether it is
// the Yes/Cancel question). Tests use it to see what was asked while they
// answer the real box through its buttons.
void SetMessageBoxObserver(std::function<void(const std::wstring& text, bool question)> observer);

}  // namespace korv::ui
