// Texts of the properties pages that follow fixed rules rather than the
// user's locale: the integer syntax of the offset fields and the size hint
// of the file selection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korv {
struct TMessages;
}

namespace korv::ui {

// The value of an offset text: an optional sign, then decimal digits or "$"
// with hexadecimal digits, fitting 32 bits (hexadecimal up to $FFFFFFFF,
// read as a signed value). Any "x" is refused, so "0x1F" is no number;
// an empty text is no number either.
std::optional<int32_t> ParseOffsetText(std::wstring_view text);

// "1048576 Bytes / 1024.00 KB / 1.00 MB": the byte count, then each larger
// unit whose value is at least 0.1, with two decimals and a point whatever
// the locale.
std::wstring SizeHintText(uint64_t bytes, const TMessages& messages);

}  // namespace korv::ui
