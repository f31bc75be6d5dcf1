/*
 * Builds RegValue byte images in the layout the registry stores and reads them back: a dword as
 * four little-endian bytes, binary as a plain copy, and a string as UTF-16LE units plus a two-byte
 * terminator. asDword accepts only the Dword type with exactly four bytes. asString stops at the
 * first zero unit and ignores an odd trailing byte, so it reads data with or without its null.
 */
#include <cstring>

#include "sys/registry.h"

namespace korv {

RegValue RegValue::dword(uint32_t v) {
    RegValue r;
    r.type = RegType::Dword;
    // E.g. 0x12345678 is stored as 78 56 34 12.
    r.data = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
              static_cast<uint8_t>(v >> 24)};
    return r;
}

RegValue RegValue::binary(const void* bytes, size_t size) {
    RegValue r;
    r.type = RegType::Binary;
    const auto* p = static_cast<const uint8_t*>(bytes);
    r.data.assign(p, p + size);
    return r;
}

RegValue RegValue::string(const std::wstring& text) {
    RegValue r;
    r.type = RegType::String;
    for (wchar_t c : text) {
        const auto u = static_cast<uint16_t>(c);
        r.data.push_back(static_cast<uint8_t>(u));
        r.data.push_back(static_cast<uint8_t>(u >> 8));
    }
    // The terminator is always added, so an empty string is two zero bytes.
    r.data.push_back(0);
    r.data.push_back(0);
    return r;
}

std::optional<uint32_t> RegValue::asDword() const {
    if (type != RegType::Dword || data.size() != 4) return std::nullopt;
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

std::optional<std::wstring> RegValue::asString() const {
    if (type != RegType::String) return std::nullopt;
    std::wstring s;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const wchar_t c = static_cast<wchar_t>(data[i] | data[i + 1] << 8);
        if (c == 0) break;  // stored strings may or may not carry their null
        s.push_back(c);
    }
    return s;
}

}  // namespace korv
