/*
 * Maps the Registry interface onto the Win32 registry functions under HKEY_CURRENT_USER. Each
 * public method opens or creates its key afresh through openKey or createKeyHandle. Those helpers
 * strip leading backslashes from the path and hand the key to a win32::KeyHandle only when the
 * call succeeds, and the method keeps that handle until it returns. Win32 status codes are cast
 * straight to ErrorCode, so ERROR_SUCCESS comes back as success and any other LSTATUS passes
 * through unchanged. Methods that answer with data rather than a code turn every failure into
 * nullopt, false or an empty list.
 */
#include "sys/win32/win32_registry.h"

#include <windows.h>

#include "sys/win32/handles.h"

namespace korv {

namespace {

// Skips every leading backslash, so "\Software\A" and "Software\A" name the same key. A key made
// only of backslashes, or an empty one, yields the empty string, which deleteTree refuses.
std::wstring subKey(const std::wstring& key) {
    size_t i = 0;
    while (i < key.size() && key[i] == L'\\') ++i;
    return key.substr(i);
}

// Opens an existing key only. out is reset only on success, so after a failure it still holds
// whatever it held before.
ErrorCode openKey(const std::wstring& key, REGSAM access, win32::KeyHandle& out) {
    HKEY h = nullptr;
    const LSTATUS s = RegOpenKeyExW(HKEY_CURRENT_USER, subKey(key).c_str(), 0, access, &h);
    if (s == ERROR_SUCCESS) out.reset(h);
    return static_cast<ErrorCode>(s);
}

// RegCreateKeyExW opens the key when it already exists and otherwise creates it, missing parents
// included. REG_OPTION_NON_VOLATILE keeps the key after the session ends.
ErrorCode createKeyHandle(const std::wstring& key, REGSAM access, win32::KeyHandle& out) {
    HKEY h = nullptr;
    const LSTATUS s = RegCreateKeyExW(HKEY_CURRENT_USER, subKey(key).c_str(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, access, nullptr, &h, nullptr);
    if (s == ERROR_SUCCESS) out.reset(h);
    return static_cast<ErrorCode>(s);
}

// Only REG_SZ, REG_BINARY and REG_DWORD get their own RegType. Every other stored type, such as
// REG_EXPAND_SZ or REG_MULTI_SZ, reads back as Other.
RegType typeOf(DWORD t) {
    switch (t) {
        case REG_SZ: return RegType::String;
        case REG_BINARY: return RegType::Binary;
        case REG_DWORD: return RegType::Dword;
        default: return RegType::Other;
    }
}

}  // namespace

// Existence is tested by opening for KEY_READ, so a key that exists but cannot be opened for
// reading reports false. The handle is dropped at once.
bool Win32Registry::keyExists(const std::wstring& key) {
    win32::KeyHandle h;
    return openKey(key, KEY_READ, h) == ERROR_SUCCESS;
}

// KEY_READ is enough because the handle is discarded. A key that already exists also returns
// success.
ErrorCode Win32Registry::createKey(const std::wstring& key) {
    win32::KeyHandle h;
    return createKeyHandle(key, KEY_READ, h);
}

// The first query passes no buffer and learns the type and the byte size. The loop then fetches
// into a buffer of that size, and on ERROR_MORE_DATA it retries with the larger size the call
// wrote back. A missing key, a missing value or any other error gives nullopt.
std::optional<RegValue> Win32Registry::readValue(const std::wstring& key,
                                                 const std::wstring& name) {
    win32::KeyHandle h;
    if (openKey(key, KEY_QUERY_VALUE, h) != ERROR_SUCCESS) return std::nullopt;
    RegValue v;
    DWORD type = 0, size = 0;
    LSTATUS s = RegQueryValueExW(h.get(), name.c_str(), nullptr, &type, nullptr, &size);
    // The value may grow between the two calls; ask again until it fits.
    while (s == ERROR_SUCCESS || s == ERROR_MORE_DATA) {
        // A value of zero bytes is fetched with a null buffer, so it comes back as success with
        // empty data.
        v.data.resize(size);
        s = RegQueryValueExW(h.get(), name.c_str(), nullptr, &type,
                             v.data.empty() ? nullptr : v.data.data(), &size);
        if (s == ERROR_SUCCESS) {
            // The second call may write fewer bytes than the buffer holds, so data is trimmed to
            // the count it reports.
            v.data.resize(size);
            v.type = typeOf(type);
            return v;
        }
    }
    return std::nullopt;
}

// The key, and any missing parents, are created before the value is set, so a write never fails
// just because the key was absent. A RegType outside the three mapped ones is written as REG_NONE.
// The bytes go in exactly as given, with no terminator added for strings.
ErrorCode Win32Registry::writeValue(const std::wstring& key, const std::wstring& name,
                                    const RegValue& value) {
    win32::KeyHandle h;
    if (const ErrorCode e = createKeyHandle(key, KEY_SET_VALUE, h)) return e;
    const DWORD type = value.type == RegType::String   ? REG_SZ
                       : value.type == RegType::Dword  ? REG_DWORD
                       : value.type == RegType::Binary ? REG_BINARY
                                                       : REG_NONE;
    return static_cast<ErrorCode>(RegSetValueExW(h.get(), name.c_str(), 0, type, value.data.data(),
                                                 static_cast<DWORD>(value.data.size())));
}

// Opens instead of creating, so deleting from a missing key returns the open's error rather than
// making the key.
ErrorCode Win32Registry::deleteValue(const std::wstring& key, const std::wstring& name) {
    win32::KeyHandle h;
    if (const ErrorCode e = openKey(key, KEY_SET_VALUE, h)) return e;
    return static_cast<ErrorCode>(RegDeleteValueW(h.get(), name.c_str()));
}

// RegQueryInfoKeyW reports the longest value name in characters without its terminator, hence the
// extra slot in buf. Enumeration stops at the first status other than success or ERROR_MORE_DATA,
// including ERROR_NO_MORE_ITEMS at the end, and returns the names collected so far.
std::vector<std::wstring> Win32Registry::valueNames(const std::wstring& key) {
    std::vector<std::wstring> names;
    win32::KeyHandle h;
    if (openKey(key, KEY_QUERY_VALUE, h) != ERROR_SUCCESS) return names;
    DWORD count = 0, longest = 0;
    if (RegQueryInfoKeyW(h.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longest, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return names;
    std::wstring buf(longest + 1, L'\0');
    for (DWORD i = 0;; ++i) {
        // len goes in as the buffer's capacity in characters and comes back as the name's length
        // without the terminator.
        DWORD len = static_cast<DWORD>(buf.size());
        const LSTATUS s = RegEnumValueW(h.get(), i, buf.data(), &len, nullptr, nullptr, nullptr,
                                        nullptr);
        if (s == ERROR_MORE_DATA) {  // a longer name was added meanwhile
            buf.resize(buf.size() * 2);
            // Cancels the loop's increment, so the same index is asked again with the doubled
            // buffer.
            --i;
            continue;
        }
        if (s != ERROR_SUCCESS) break;
        names.emplace_back(buf.data(), len);
    }
    return names;
}

std::vector<std::wstring> Win32Registry::subKeyNames(const std::wstring& key) {
    std::vector<std::wstring> names;
    win32::KeyHandle h;
    if (openKey(key, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, h) != ERROR_SUCCESS) return names;
    wchar_t buf[256];  // key names are at most 255 characters
    // Any failure ends the listing with the names gathered so far, including ERROR_NO_MORE_ITEMS
    // after the last subkey.
    for (DWORD i = 0;; ++i) {
        DWORD len = 256;
        if (RegEnumKeyExW(h.get(), i, buf, &len, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.emplace_back(buf, len);
    }
    return names;
}

// Leading backslashes are stripped before the empty check, so "\" is refused just like "".
// RegDeleteTreeW with a null subkey removes every subkey and value below the opened key but leaves
// the key itself. The inner block ends h's lifetime before RegDeleteKeyW deletes the now empty key
// by its path.
ErrorCode Win32Registry::deleteTree(const std::wstring& key) {
    const std::wstring path = subKey(key);
    if (path.empty()) return err::kAccessDenied;  // never the whole hive
    {
        win32::KeyHandle h;
        if (const ErrorCode e = openKey(path, KEY_ALL_ACCESS, h)) return e;
        if (const LSTATUS s = RegDeleteTreeW(h.get(), nullptr); s != ERROR_SUCCESS)
            return static_cast<ErrorCode>(s);
    }
    return static_cast<ErrorCode>(RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str()));
}

}  // namespace korv
