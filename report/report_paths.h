// The name and folder texts of a report line, taken from an item's full path
// by the rules the report and its export share. Purely textual: nothing is
// asked of the disk, so an item that vanished during the run reads the same.
#pragma once

#include <string>
#include <string_view>

namespace korv {

// `path` without its trailing path delimiters ("C:\Data\" gives "C:\Data";
// "C:\" gives "C:").
std::wstring WithoutTrailingDelimiter(const std::wstring& path);

// The last element of `path` once trailing delimiters are removed
// ("C:\Data\Sub\" gives "Sub").
std::wstring LastElement(const std::wstring& path);

// A file's name (after the last delimiter or drive colon) and the folder
// part before it without trailing delimiters ("C:\Data\a.txt" gives "a.txt"
// and "C:\Data"; "C:\a.txt" gives "C:"). Views into `path`, so that a row
// per file costs no allocation.
std::wstring_view FileNameOf(std::wstring_view path);
std::wstring_view FileFolderOf(std::wstring_view path);

// The folder that holds `path`: `path` followed by "\.." made absolute the
// way GetFullPathNameW does it ("." and ".." elements resolved, repeated
// delimiters merged, never above the drive or share), without a trailing
// delimiter. "C:\Data\Photos" gives "C:\Data", "C:\a.txt" gives "C:",
// "\\server\share\dir" gives "\\server\share".
std::wstring ContainingFolder(const std::wstring& path);

}  // namespace korv
