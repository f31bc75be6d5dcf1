// The information boxes the start-up shows before any window exists.
#pragma once

#include <string>

namespace korv::app {

// The application title: caption of korvapp's own message boxes.
inline constexpr wchar_t kApplicationTitle[] = L"Korvane 8";

// An information box with one OK button, owned by no window.
void ShowInformationBox(const std::wstring& text);

}  // namespace korv::app
