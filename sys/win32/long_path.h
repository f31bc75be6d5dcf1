// Paths handed to the file APIs: long ones get the "\\?\" form.
#pragma once

#include <string>

namespace korv::win32 {

// A path of 248 characters or more (CreateDirectoryW's limit; 260 for the
// other calls) is made absolute and normalized with GetFullPathNameW, since
// the "\\?\" form skips that step, and then prefixed with "\\?\" (drive
// paths) or "\\?\UNC\" (UNC paths). Shorter and already prefixed paths are
// returned as they are.
std::wstring extendedPath(const std::wstring& path);

}  // namespace korv::win32
