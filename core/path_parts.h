// Pieces of a Windows path as the snapshot and the intake take them apart.
// Both "\" and "/" count as path delimiters, as they do for the file API.
#pragma once

#include <string>

namespace korv {

// Everything up to and including the last path delimiter or drive colon
// ("C:\Data\" for "C:\Data\a.txt", "C:" for "C:a.txt"); empty when there is
// none.
std::wstring FolderPart(const std::wstring& path);

// The name after the folder part.
std::wstring NamePart(const std::wstring& path);

// The extension of the name part, with its dot ("" when it has none).
std::wstring ExtensionPart(const std::wstring& path);

// The drive part: "C:" for a drive path, "\\server\share" for a UNC path,
// the same behind the "\\?\" and "\\?\UNC\" prefixes. Empty when the path
// names no drive (a relative path, or a UNC path without a share).
std::wstring DrivePart(const std::wstring& path);

// True when the folder part of the path is the path itself, as for "D:\" or
// "\\server\share\": the selection names a drive root.
bool IsDriveRoot(const std::wstring& path);

// A name whose extension is one of a photo format the photo store knows
// (".jpg", ".jpeg", ".jpe", the RAW, HEIF/AVIF, PNG and WebP extensions), in
// any letter case. The file's content then decides its format.
bool HasPhotoExtension(const std::wstring& path);

}  // namespace korv
