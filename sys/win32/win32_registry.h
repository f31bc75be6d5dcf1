// Registry on HKEY_CURRENT_USER. Key paths such as "Software\Korvane\Main";
// a leading '\' is allowed.
#pragma once

#include "sys/registry.h"

namespace korv {

// Every method opens the key it needs for that call alone, and the class has no fields, so nothing
// carries over between calls.
class Win32Registry final : public Registry {
public:
    bool keyExists(const std::wstring& key) override;
    ErrorCode createKey(const std::wstring& key) override;
    std::optional<RegValue> readValue(const std::wstring& key, const std::wstring& name) override;
    ErrorCode writeValue(const std::wstring& key, const std::wstring& name,
                         const RegValue& value) override;
    ErrorCode deleteValue(const std::wstring& key, const std::wstring& name) override;
    std::vector<std::wstring> valueNames(const std::wstring& key) override;
    std::vector<std::wstring> subKeyNames(const std::wstring& key) override;
    // Removes the key with all its subkeys and values. An empty path, or one of backslashes only,
    // is refused with kAccessDenied rather than clearing the hive.
    ErrorCode deleteTree(const std::wstring& key) override;
};

}  // namespace korv
