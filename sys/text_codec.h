// Byte text to std::wstring and back, for files that people write by hand
// (the language file). A byte-order mark decides the encoding; without one the
// bytes are in the system's ANSI code page, whose decoder the composition root
// hands in (sys/win32/text_codec_win32.h: MultiByteToWideChar(CP_ACP)). The
// portable default is Windows-1252, the ANSI page of Western systems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

enum class TextEncoding { Utf16Le, Utf8, Ansi };

// The encoding named by a leading byte-order mark (FF FE: UTF-16LE, EF BB BF:
// UTF-8), else Ansi; `bomLength` is the size of the mark (0 for Ansi).
TextEncoding DetectTextEncoding(const uint8_t* data, size_t size, size_t& bomLength);

// Decoders never fail: a byte sequence that is not valid in its encoding gives
// U+FFFD for each offending unit, so a damaged file still reads.
std::wstring DecodeUtf8(const uint8_t* data, size_t size);
// The same for bytes held in a string (exception texts, console output).
std::wstring DecodeUtf8(std::string_view text);
std::wstring DecodeUtf16Le(const uint8_t* data, size_t size);  // an odd last byte is dropped
std::wstring DecodeWindows1252(const uint8_t* data, size_t size);

// Decodes text without a byte-order mark.
using AnsiDecoder = std::wstring (*)(const uint8_t* data, size_t size);

// Whole-file rule: the byte-order mark is removed and the rest decoded.
std::wstring DecodeText(const std::vector<uint8_t>& bytes, AnsiDecoder ansi = DecodeWindows1252);

// Encoders, without a byte-order mark. These are the program's only UTF-8
// and UTF-16 encoders: every byte edge (files, logs, console) uses them. Natively (32-bit wchar_t)
// code points above U+FFFF become surrogate pairs in UTF-16.
std::vector<uint8_t> EncodeUtf8(const std::wstring& text);
std::vector<uint8_t> EncodeUtf16Le(const std::wstring& text);

// The one case fold of the program, for names compared without regard to
// case (keys of the language file, component names, registry value names):
// ASCII and Latin-1 letters to upper case, everything else as it is. The
// result does not depend on the user's locale.
wchar_t FoldCase(wchar_t c);
std::wstring FoldCase(std::wstring_view text);
bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b);

}  // namespace korv
