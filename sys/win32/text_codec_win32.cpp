/*
 * Decodes bytes in the system ANSI code page to UTF-16. MultiByteToWideChar is called twice: first
 * for the length, then to convert into a string of that size.
 */
#include <windows.h>

#include <climits>

#include "sys/win32/text_codec_win32.h"

namespace korv {

std::wstring DecodeSystemAnsi(const uint8_t* data, size_t size) {
    // Empty input, sizes beyond the API's int count and any failed conversion all give an empty
    // string.
    if (size == 0 || size > static_cast<size_t>(INT_MAX)) return {};
    const auto* bytes = reinterpret_cast<const char*>(data);
    const int count = static_cast<int>(size);
    const int needed = MultiByteToWideChar(CP_ACP, 0, bytes, count, nullptr, 0);
    if (needed <= 0) return {};
    std::wstring out(static_cast<size_t>(needed), L'\0');
    const int written = MultiByteToWideChar(CP_ACP, 0, bytes, count, out.data(), needed);
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

}  // namespace korv
