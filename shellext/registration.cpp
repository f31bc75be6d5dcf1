/*
 * Writes and removes the handler's keys under HKEY_CLASSES_ROOT. RegisterServer chains WriteString
 * calls, each of which creates one key and sets one REG_SZ value, and it stops at the first failed
 * HRESULT. UnregisterServer deletes the CLSID tree first. It then uses OtherViewRegistersClass to
 * check whether the opposite 32/64-bit registry view still holds InprocServer32 for the class, and
 * in that case it leaves the shared handler keys in place.
 */
#include "shellext/registration.h"

#include <objbase.h>

#include "shellext/class_id.h"
#include "sys/win32/handles.h"

namespace korv::ext {

namespace {

using win32::KeyHandle;

// Both HandlerKey callers walk this same list, so registering and unregistering touch the same
// pair of keys.
constexpr const wchar_t* kHandlerParents[] = {L"AllFilesystemObjects", L"Drive"};

std::wstring ClassKey() { return L"CLSID\\" + ClassIdText(); }

std::wstring HandlerKey(const wchar_t* parent) {
    return std::wstring(parent) + L"\\shellex\\ContextMenuHandlers\\" + kHandlerName;
}

HRESULT WriteString(const std::wstring& keyName, const wchar_t* valueName,
                    const std::wstring& data) {
    HKEY raw = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &raw, nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    KeyHandle key(raw);
    status = RegSetValueExW(key.get(), valueName, 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    return HRESULT_FROM_WIN32(status);
}

// Deletes `keyName` with its sub-keys; a key that does not exist is fine.
HRESULT DeleteTree(const std::wstring& keyName) {
    LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, keyName.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return HRESULT_FROM_WIN32(status);
    // If the tree deletion above already took the key, this reports ERROR_FILE_NOT_FOUND, which is
    // accepted.
    status = RegDeleteKeyW(HKEY_CLASSES_ROOT, keyName.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
        return HRESULT_FROM_WIN32(status);
    return S_OK;
}

// True when the class is registered in the registry view of the other DLL.
bool OtherViewRegistersClass() {
#ifdef _WIN64
    constexpr REGSAM kOtherView = KEY_WOW64_32KEY;
#else
    constexpr REGSAM kOtherView = KEY_WOW64_64KEY;  // ignored on 32-bit Windows
#endif
    HKEY raw = nullptr;
    // Any failure to open, not only a missing key, counts as the other view not registering the
    // class.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, (ClassKey() + L"\\InprocServer32").c_str(), 0,
                      KEY_READ | kOtherView, &raw) != ERROR_SUCCESS)
        return false;
    RegCloseKey(raw);
    return true;
}

}  // namespace

std::wstring ClassIdText() {
    wchar_t text[40] = {};
    // The braced form is 38 characters, so 40 leaves room for its terminating null.
    StringFromGUID2(kHandlerClassId, text, 40);
    return text;
}

HRESULT RegisterServer(const std::wstring& modulePath) {
    const std::wstring classKey = ClassKey();
    HRESULT hr = WriteString(classKey, nullptr, kHandlerName);
    if (SUCCEEDED(hr)) hr = WriteString(classKey + L"\\InprocServer32", nullptr, modulePath);
    if (SUCCEEDED(hr))
        hr = WriteString(classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
    // Once hr has failed, the remaining parents are skipped, so hr keeps the first error.
    for (const wchar_t* parent : kHandlerParents)
        if (SUCCEEDED(hr)) hr = WriteString(HandlerKey(parent), nullptr, ClassIdText());
    return hr;
}

HRESULT UnregisterServer() {
    HRESULT hr = DeleteTree(ClassKey());
    // If the CLSID tree could not be deleted, that error is returned. If the other view still
    // registers the class, the handler keys stay, and hr is the S_OK from the deletion.
    if (FAILED(hr) || OtherViewRegistersClass()) return hr;
    for (const wchar_t* parent : kHandlerParents) {
        hr = DeleteTree(HandlerKey(parent));
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace korv::ext
