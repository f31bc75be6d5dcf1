/*
 * Opens the catalogue first because the option lists and the messages are both built from it,
 * whether it is null or not.
 */
#include "lang/language.h"

namespace korv {

TLanguage LoadLanguage(FileSystem& fs, const std::wstring& programPath, AnsiDecoder ansi) {
    TLanguage language;
    language.catalogue = OpenLanguageFile(fs, programPath, kLanguageFileName, ansi);
    language.lists = BuildOptionLists(language.catalogue.get());
    language.messages = ResolveMessages(language.catalogue.get());
    return language;
}

}  // namespace korv
