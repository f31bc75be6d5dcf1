// UTF-8 <-> UTF-16 at the byte edges (console output, logs, file contents).
// Invalid sequences become U+FFFD rather than failing.
#pragma once

#include <string>
#include <string_view>

namespace korv {

std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view text);

}  // namespace korv
