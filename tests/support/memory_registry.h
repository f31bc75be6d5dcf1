// An in-memory registry hive behind the Registry interface: key and value
// names are case-insensitive and case-preserving, values and sub-keys
// enumerate sorted by name (as Wine's registry does), and a test can make
// writes fail.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sys/registry.h"

namespace korv::test {

class MemoryRegistry final : public Registry {
public:
    MemoryRegistry();
    ~MemoryRegistry() override;

    // The next `times` writes (createKey, writeValue, deleteValue,
    // deleteTree) fail with `error` and change nothing.
    void failNextWrite(ErrorCode error, int times = 1);

    // Key paths: "Software\Korvane\Folder"; a leading '\' is allowed.
    bool keyExists(const std::wstring& key) override;
    ErrorCode createKey(const std::wstring& key) override;
    std::optional<RegValue> readValue(const std::wstring& key, const std::wstring& name) override;
    ErrorCode writeValue(const std::wstring& key, const std::wstring& name,
                         const RegValue& value) override;
    ErrorCode deleteValue(const std::wstring& key, const std::wstring& name) override;
    std::vector<std::wstring> valueNames(const std::wstring& key) override;
    std::vector<std::wstring> subKeyNames(const std::wstring& key) override;
    ErrorCode deleteTree(const std::wstring& key) override;

    struct Key;

private:
    Key* find(const std::wstring& key);
    ErrorCode injected();

    std::unique_ptr<Key> root_;
    ErrorCode failure_ = 0;
    int failures_ = 0;
};

}  // namespace korv::test
