// The system's ANSI code page for text without a byte-order mark, as the
// profile-string functions read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korv {

// MultiByteToWideChar(CP_ACP); fits sys/text_codec.h's AnsiDecoder.
std::wstring DecodeSystemAnsi(const uint8_t* data, size_t size);

}  // namespace korv
