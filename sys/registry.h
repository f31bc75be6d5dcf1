// The current user's registry (HKEY_CURRENT_USER), addressed by key paths
// such as L"Software\\Korvane\\Folder".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sys/types.h"

namespace korv {

enum class RegType : uint32_t { String = 1, Binary = 3, Dword = 4, Other = 0xFFFFFFFF };

struct RegValue {
    RegType type = RegType::Other;
    std::vector<uint8_t> data;  // raw bytes as stored (REG_SZ: UTF-16LE with its null)

    static RegValue dword(uint32_t v);
    static RegValue binary(const void* bytes, size_t size);
    static RegValue string(const std::wstring& text);
    // Typed views; empty when the type or the size does not fit.
    std::optional<uint32_t> asDword() const;
    std::optional<std::wstring> asString() const;
};

class Registry {
public:
    virtual ~Registry() = default;
    virtual bool keyExists(const std::wstring& key) = 0;
    // RegCreateKeyExW: creates the key and the missing keys above it.
    virtual ErrorCode createKey(const std::wstring& key) = 0;
    virtual std::optional<RegValue> readValue(const std::wstring& key,
                                              const std::wstring& name) = 0;
    // Creates the key when it is missing.
    virtual ErrorCode writeValue(const std::wstring& key, const std::wstring& name,
                                 const RegValue& value) = 0;
    virtual ErrorCode deleteValue(const std::wstring& key, const std::wstring& name) = 0;
    // RegEnumValueW: the value names of a key (empty when it is missing).
    virtual std::vector<std::wstring> valueNames(const std::wstring& key) = 0;
    // RegEnumKeyExW: the names of the direct sub-keys.
    virtual std::vector<std::wstring> subKeyNames(const std::wstring& key) = 0;
    // RegDeleteTreeW + RegDeleteKeyW: the key with everything below it.
    virtual ErrorCode deleteTree(const std::wstring& key) = 0;
};

}  // namespace korv
