/*
 * Reads the menu's texts from messages.ini beside the DLL, and korvapp's OtherIcon value from the
 * registry. ReadMenuTexts starts from the built-in texts in MenuTexts and overwrites a text only
 * when its key in section Misc has a non-empty value. If the catalogue cannot be opened, all the
 * defaults come back untouched.
 */
#include "shellext/menu_settings.h"

#include <windows.h>

#include "lang/catalogue.h"
#include "sys/win32/handles.h"
#include "sys/win32/text_codec_win32.h"
#include "sys/win32/win32_file_system.h"

namespace korv::ext {

namespace {

// The empty default given to readString makes a missing key look the same as an empty value, and
// in both cases the built-in text stays.
void Take(const Catalogue& catalogue, const wchar_t* key, std::wstring& text) {
    std::wstring value = catalogue.readString(L"Misc", key, L"");
    if (!value.empty()) text = std::move(value);
}

}  // namespace

MenuTexts ReadMenuTexts(const std::wstring& folder) {
    MenuTexts texts;
    Win32FileSystem fs;
    // OpenLanguageFile wants a program path; any name in the folder will do.
    auto catalogue = OpenLanguageFile(fs, folder + L"korvext.dll", L"messages.ini",
                                      DecodeSystemAnsi);
    if (!catalogue) return texts;
    Take(*catalogue, L"MSG_GLMenu", texts.change);
    Take(*catalogue, L"MSG_GLMenuPick", texts.useCurrent);
    Take(*catalogue, L"MSG_GLMenuLast", texts.useSaved);
    Take(*catalogue, L"MSG_GLNoMain", texts.noMain);
    return texts;
}

bool OtherIconSetting() {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Korvane\\Global Settings", 0, KEY_READ,
                      &raw) != ERROR_SUCCESS)
        return true;
    win32::KeyHandle key(raw);
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExW(key.get(), L"OtherIcon", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS)
        return true;
    // Only a stored 1 gives true here; 0 or any other value read gives false, while a failed open
    // or query above gives true.
    return value == 1;
}

}  // namespace korv::ext
