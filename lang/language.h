// Everything the language file decides, resolved once at start-up before any
// window exists and kept unchanged until exit.
#pragma once

#include <memory>
#include <string>

#include "lang/catalogue.h"
#include "lang/form_translation.h"
#include "lang/messages.h"
#include "lang/option_lists.h"

namespace korv {

inline constexpr wchar_t kLanguageFileName[] = L"messages.ini";

struct TLanguage {
    std::unique_ptr<Catalogue> catalogue;  // null without a language file
    TOptionLists lists;
    TMessages messages;
};

// Opens messages.ini beside the program, builds the seven option lists, then
// resolves every keyed message, in this order. `ansi` decodes a file without
// a byte-order mark (on Windows: DecodeSystemAnsi of sys/win32).
TLanguage LoadLanguage(FileSystem& fs, const std::wstring& programPath,
                       AnsiDecoder ansi = DecodeWindows1252);

}  // namespace korv
