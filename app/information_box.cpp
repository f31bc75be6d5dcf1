/*
 * Shows a modal information box with no owner window, captioned kApplicationTitle.
 */
#include "app/information_box.h"

#include <windows.h>

namespace korv::app {

void ShowInformationBox(const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), kApplicationTitle, MB_OK | MB_ICONINFORMATION);
}

}  // namespace korv::app
