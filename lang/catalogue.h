// The language file held in memory: an INI text whose section and key names
// match without regard to case. Read once at start-up, then only queried.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sys/file_system.h"
#include "sys/text_codec.h"

namespace korv {

class Catalogue {
public:
    // Parses INI text. Lines are "[Section]" or "Key=Value"; blanks around
    // names and values are dropped, lines starting with ';' are comments, and
    // a value wholly enclosed in matching quotes loses them, as the system's
    // profile-string reading does, so that both programs read one file alike.
    // A repeated key keeps its first value; lines before any section or
    // without '=' are ignored.
    static Catalogue parse(const std::wstring& text);

    // The value of `key` in `section`, or `fallback` when either is missing.
    std::wstring readString(const std::wstring& section, const std::wstring& key,
                            const std::wstring& fallback) const;
    bool hasKey(const std::wstring& section, const std::wstring& key) const;

private:
    // Folded section name -> (folded key -> value).
    std::map<std::wstring, std::map<std::wstring, std::wstring>> sections_;
};

// Case folding used for names in the file: ASCII and Latin-1 letters.
std::wstring FoldName(const std::wstring& name);

// The folder part of a program file path ("C:\App\korvapp.exe" -> "C:\App\").
std::wstring ProgramFolder(const std::wstring& programPath);

// Reads `fileName` from the folder of the running program (`programPath` is
// that program's full file name). UTF-16LE and UTF-8 files carry a byte-order
// mark; any other file is decoded with `ansi`. Null when the file does not
// exist or cannot be read: the program then runs with its English texts.
std::unique_ptr<Catalogue> OpenLanguageFile(FileSystem& fs, const std::wstring& programPath,
                                            const std::wstring& fileName,
                                            AnsiDecoder ansi = DecodeWindows1252);

// The text of `key` in section "Misc". Without a catalogue the default; with
// one, the stored value or the empty text when the key is missing. Every
// "*|*" in the value stands for a line break (CR LF).
std::wstring ReadMessage(const Catalogue* catalogue, const std::wstring& defaultText,
                         const std::wstring& key);

// The "*|*" rule on its own.
std::wstring ExpandLineBreaks(const std::wstring& value);

}  // namespace korv
