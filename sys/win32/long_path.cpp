/*
 * Rewrites long paths into the "\\?\" form that the file APIs accept past their length limit;
 * short or already prefixed paths pass through unchanged.
 */
#include "sys/win32/long_path.h"

#include <windows.h>

namespace korv::win32 {

namespace {
// 260 - 12 = 248, so a 247-character path is returned as it is, and a 248-character path is
// extended.
constexpr size_t kShortLimit = MAX_PATH - 12;  // CreateDirectoryW leaves room for an 8.3 name
}

std::wstring extendedPath(const std::wstring& path) {
    if (path.size() < kShortLimit || path.rfind(L"\\\\?\\", 0) == 0 ||
        path.rfind(L"\\\\.\\", 0) == 0)
        return path;
    std::wstring full = path;
    const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (need > 0) {
        std::wstring buf(need, L'\0');
        const DWORD got = GetFullPathNameW(path.c_str(), need, buf.data(), nullptr);
        // The first call returns the length including the null; a successful second call returns
        // one less. Any other result keeps the original path.
        if (got > 0 && got < need) full.assign(buf.data(), got);
    }
    // "\\server\share\x" becomes "\\?\UNC\server\share\x": the two leading backslashes are
    // dropped.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace korv::win32
