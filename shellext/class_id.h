// The one COM class of the DLL and the names it registers under.
#pragma once

#include <windows.h>

namespace korv::ext {

// {4B7E19C2-6D35-4F08-9A1E-3C52D8F07B64}
inline constexpr CLSID kHandlerClassId = {
    0x4B7E19C2, 0x6D35, 0x4F08, {0x9A, 0x1E, 0x3C, 0x52, 0xD8, 0xF0, 0x7B, 0x64}};

// The class's name: the default value of its CLSID key and the name of its
// context-menu handler keys.
inline constexpr wchar_t kHandlerName[] = L"KorvExt";

}  // namespace korv::ext
