/*
 * Reads the shell's file selection from the CF_HDROP medium of a data object and formats it for
 * korvapp. DropList holds the medium and its locked HDROP for one scope, so CountSelection and
 * ReadSelection each fetch the data afresh. Both report nothing when the medium cannot be fetched
 * or is not global memory.
 */
#include "shellext/selection.h"

#include <shellapi.h>

namespace korv::ext {

namespace {

// The locked CF_HDROP list of a data object, released with its medium.
class DropList {
public:
    explicit DropList(IDataObject* data) {
        if (!data) return;
        FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        // On failure held_ stays false, so the destructor releases nothing.
        if (FAILED(data->GetData(&format, &medium_))) return;
        held_ = true;
        // A medium of another kind is still held and released, but get() stays null, so callers
        // see no list.
        if (medium_.tymed == TYMED_HGLOBAL) drop_ = static_cast<HDROP>(GlobalLock(medium_.hGlobal));
    }
    ~DropList() {
        if (drop_) GlobalUnlock(medium_.hGlobal);
        if (held_) ReleaseStgMedium(&medium_);
    }
    DropList(const DropList&) = delete;
    DropList& operator=(const DropList&) = delete;

    HDROP get() const { return drop_; }

private:
    STGMEDIUM medium_{};
    bool held_ = false;
    HDROP drop_ = nullptr;
};

}  // namespace

std::optional<UINT> CountSelection(IDataObject* data) {
    DropList list(data);
    if (!list.get()) return std::nullopt;
    // Index 0xFFFFFFFF makes DragQueryFileW return the number of files instead of copying a name.
    return DragQueryFileW(list.get(), 0xFFFFFFFF, nullptr, 0);
}

std::optional<std::vector<std::wstring>> ReadSelection(IDataObject* data) {
    DropList list(data);
    if (!list.get()) return std::nullopt;
    std::vector<std::wstring> paths;
    const UINT count = DragQueryFileW(list.get(), 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(list.get(), i, nullptr, 0);
        // The returned length excludes the null, so one extra character is allocated here and
        // later trimmed by resize(got).
        std::wstring path(length + 1, L'\0');
        const UINT got = DragQueryFileW(list.get(), i, path.data(), length + 1);
        path.resize(got);
        paths.push_back(std::move(path));
    }
    return paths;
}

std::wstring BuildHandOver(int verb, const std::vector<std::wstring>& paths) {
    // The 2 covers the verb character and its bar; each path then adds its length plus one bar.
    size_t size = 2;
    for (const auto& path : paths) size += path.size() + 1;
    std::wstring text;
    text.reserve(size);
    // The verb is written as the single character L'0' + verb, so verb 1 gives '1'.
    text += static_cast<wchar_t>(L'0' + verb);
    text += L'|';
    for (const auto& path : paths) {
        text += path;
        text += L'|';
    }
    return text;
}

}  // namespace korv::ext
