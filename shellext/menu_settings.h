// What korvapp's language file and configuration decide for the menu: the
// texts of the three commands and of the failed-start message, and whether
// the commands carry the bitmap.
#pragma once

#include <string>

namespace korv::ext {

struct MenuTexts {
    std::wstring change = L"Change Attributes";                        // MSG_GLMenu
    std::wstring useCurrent = L"Change Attributes / Use Current";      // MSG_GLMenuPick
    std::wstring useSaved = L"Change Attributes / Use Saved";          // MSG_GLMenuLast
    std::wstring noMain = L"Unable to execute Korvane (korvapp.exe)";  // MSG_GLNoMain
};

// The texts from section "Misc" of messages.ini in `folder` (which ends with
// a backslash), read by the same catalogue as korvapp's, so the file may be
// UTF-16LE or UTF-8 with a byte-order mark, or ANSI. A missing file, key or
// empty value keeps the built-in text. "*|*" is not a line break here.
MenuTexts ReadMenuTexts(const std::wstring& folder);

// korvapp's "OtherIcon" setting (HKCU\Software\Korvane\Global Settings):
// true for 1, and when the key or the value is missing or unreadable.
bool OtherIconSetting();

}  // namespace korv::ext
