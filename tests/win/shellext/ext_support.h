// What the extension's tests share: a folder that holds a copy of the DLL
// (and a program in the place of korvapp.exe), a CF_HDROP data object as the
// shell hands one to the handler, a watcher that answers message boxes, and
// the registry and process helpers.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korv::exttest {

// A file of the build tree as Wine sees it ("Z:\...").
std::wstring BuiltFile(const char* relative);

// A fresh temporary folder, with a blank in its name, holding korvext.dll
// and, when given, `korvapp` copied as korvapp.exe. Removed again at the end.
class ExtensionFolder {
public:
    explicit ExtensionFolder(const std::wstring& korvapp = {});
    ~ExtensionFolder();
    ExtensionFolder(const ExtensionFolder&) = delete;
    ExtensionFolder& operator=(const ExtensionFolder&) = delete;

    const std::wstring& path() const { return path_; }  // ends with a backslash
    std::wstring dll() const { return path_ + L"korvext.dll"; }
    void writeFile(const std::wstring& name, const std::string& bytes) const;
    void removeFile(const std::wstring& name) const;
    // The DLL loaded into this process (the same module COM loads from the
    // registered path); the exports by name.
    HMODULE module();
    template <typename F>
    F entry(const char* name) {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module(), name)));
    }

private:
    std::wstring path_;
    HMODULE module_ = nullptr;
};

// messages.ini bytes: UTF-16LE or UTF-8, each with its byte-order mark.
std::string Utf16File(const std::wstring& text);
std::string Utf8File(const std::wstring& text);
std::string ToUtf8(const std::wstring& text);

// A data object with a CF_HDROP file list, as the shell hands to
// IShellExtInit::Initialize; without `withList` it offers no file list.
class DropData final : public IDataObject {
public:
    static DropData* Create(std::vector<std::wstring> paths, bool withList = true);
    void setPaths(std::vector<std::wstring> paths) { paths_ = std::move(paths); }
    LONG refs() const { return refs_; }

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    DropData(std::vector<std::wstring> paths, bool withList)
        : paths_(std::move(paths)), withList_(withList) {}
    ~DropData() = default;
    LONG refs_ = 1;
    std::vector<std::wstring> paths_;
    bool withList_;
};

// Answers the first message box that a thread of this process shows within
// `ms` by pressing OK, from a thread of its own, and remembers what it saw.
class BoxWatcher {
public:
    explicit BoxWatcher(DWORD ms = 15000);
    ~BoxWatcher();
    // Waits for the watcher's end; true when a box was seen.
    bool finish();
    std::wstring text, caption;
    HWND owner = nullptr;

private:
    void watch(DWORD ms);
    std::atomic<bool> stop_{false};
    bool seen_ = false;
    std::thread thread_;
};

// Runs `commandLine` and waits up to `ms`; the exit code.
std::optional<DWORD> RunAndWait(const std::wstring& commandLine, DWORD ms = 60000);

// Every value of `key` (under HKEY_CLASSES_ROOT) and of its sub-keys, by
// "sub\key|value name" (the default value has an empty name), as type and
// text; nothing when the key does not exist.
struct RegValue {
    DWORD type;
    std::wstring data;
    bool operator==(const RegValue&) const = default;
};
std::optional<std::map<std::wstring, RegValue>> ReadClassesTree(const std::wstring& key);

// The number of handles this process holds; nothing where the system does
// not tell.
std::optional<DWORD> HandleCount();

}  // namespace korv::exttest
