/*
 * Keeps a registry hive as a tree of Key nodes, each owned by its parent through unique_ptr. Each
 * node holds its values and sub-keys in maps keyed by the case-folded name, and keeps the first
 * spelling for enumeration. Paths are split on backslashes and walked from the root by find, so
 * every read and write looks names up in folded form. The four write methods first ask injected(),
 * which spends the countdown set by failNextWrite, so a failed write returns before it touches the
 * tree.
 */
#include "tests/support/memory_registry.h"

#include "tests/support/memory_file_system.h"  // foldCase

namespace korv::test {

namespace {

std::wstring folded(const std::wstring& s) {
    std::wstring out = s;
    for (auto& c : out) c = foldCase(c);
    return out;
}

// Splits on backslashes and drops empty pieces, so a leading, doubled or trailing separator is
// ignored. For example, "\A\\B\" gives {A, B}. An empty path gives no parts, so find returns the
// root.
std::vector<std::wstring> split(const std::wstring& path) {
    std::vector<std::wstring> parts;
    size_t i = 0;
    while (i <= path.size()) {
        // On the last piece find returns npos. Clamping to size() ends that piece at the end of
        // the string, and together with the <= test it ends the loop.
        const size_t end = std::min(path.find(L'\\', i), path.size());
        if (end > i) parts.push_back(path.substr(i, end - i));
        i = end + 1;
    }
    return parts;
}

}  // namespace

struct MemoryRegistry::Key {
    // Set only when createKey first makes the node, so a later path that differs only in case
    // leaves the spelling alone.
    std::wstring name;
    // Both sorted by folded name, which is the enumeration order.
    std::map<std::wstring, std::pair<std::wstring, RegValue>> values;
    std::map<std::wstring, std::unique_ptr<Key>> subKeys;
};

MemoryRegistry::MemoryRegistry() : root_(std::make_unique<Key>()) {}
MemoryRegistry::~MemoryRegistry() = default;

void MemoryRegistry::failNextWrite(ErrorCode error, int times) {
    failure_ = error;
    failures_ = times;
}

// Each call spends one failure. Once the count reaches zero it reports success from then on.
ErrorCode MemoryRegistry::injected() {
    if (failures_ <= 0) return err::kSuccess;
    --failures_;
    return failure_;
}

MemoryRegistry::Key* MemoryRegistry::find(const std::wstring& key) {
    Key* cur = root_.get();
    for (const auto& part : split(key)) {
        auto it = cur->subKeys.find(folded(part));
        if (it == cur->subKeys.end()) return nullptr;
        cur = it->second.get();
    }
    return cur;
}

bool MemoryRegistry::keyExists(const std::wstring& key) { return find(key) != nullptr; }

ErrorCode MemoryRegistry::createKey(const std::wstring& key) {
    if (const ErrorCode e = injected()) return e;
    Key* cur = root_.get();
    for (const auto& part : split(key)) {
        auto& slot = cur->subKeys[folded(part)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = part;
        }
        cur = slot.get();
    }
    return err::kSuccess;
}

std::optional<RegValue> MemoryRegistry::readValue(const std::wstring& key,
                                                  const std::wstring& name) {
    Key* k = find(key);
    if (k == nullptr) return std::nullopt;
    auto it = k->values.find(folded(name));
    if (it == k->values.end()) return std::nullopt;
    return it->second.second;
}

ErrorCode MemoryRegistry::writeValue(const std::wstring& key, const std::wstring& name,
                                     const RegValue& value) {
    if (const ErrorCode e = injected()) return e;
    // The injected() check inside createKey cannot fire here, because passing the check above
    // means the countdown is already spent. The call only builds any missing keys so that find
    // below succeeds.
    createKey(key);
    auto& slot = find(key)->values[folded(name)];
    if (slot.first.empty()) slot.first = name;  // an existing value keeps its spelling
    slot.second = value;
    return err::kSuccess;
}

ErrorCode MemoryRegistry::deleteValue(const std::wstring& key, const std::wstring& name) {
    if (const ErrorCode e = injected()) return e;
    Key* k = find(key);
    if (k == nullptr || k->values.erase(folded(name)) == 0) return err::kFileNotFound;
    return err::kSuccess;
}

std::vector<std::wstring> MemoryRegistry::valueNames(const std::wstring& key) {
    std::vector<std::wstring> out;
    if (Key* k = find(key))
        for (const auto& [f, v] : k->values) out.push_back(v.first);
    return out;
}

std::vector<std::wstring> MemoryRegistry::subKeyNames(const std::wstring& key) {
    std::vector<std::wstring> out;
    if (Key* k = find(key))
        for (const auto& [f, sub] : k->subKeys) out.push_back(sub->name);
    return out;
}

ErrorCode MemoryRegistry::deleteTree(const std::wstring& key) {
    if (const ErrorCode e = injected()) return e;
    const auto parts = split(key);
    if (parts.empty()) return err::kAccessDenied;  // not the hive itself
    Key* parent = root_.get();
    // Walks every part but the last to reach the parent. Erasing the last part's unique_ptr then
    // frees the whole subtree at once. A missing parent or child gives kFileNotFound.
    for (size_t i = 0; i + 1 < parts.size() && parent != nullptr; ++i) {
        auto it = parent->subKeys.find(folded(parts[i]));
        parent = it == parent->subKeys.end() ? nullptr : it->second.get();
    }
    if (parent == nullptr || parent->subKeys.erase(folded(parts.back())) == 0)
        return err::kFileNotFound;
    return err::kSuccess;
}

}  // namespace korv::test
