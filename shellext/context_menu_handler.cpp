/*
 * The shell creates a KorvExt for each context menu. Initialize keeps a referenced data object and
 * the selection count. QueryContextMenu inserts up to three commands with identifiers idCmdFirst
 * plus the Command offset, followed by a separator. InvokeCommand maps the integer verb back to a
 * Command. Run then reads the selection again and starts korvapp through LaunchAndHandOver,
 * showing the menu texts' noMain message when the launch fails. The bitmap and a module lock are
 * taken in the constructor and given back, together with the data object, in the destructor.
 */
#include "shellext/context_menu_handler.h"

#include <shellapi.h>
#include <shlwapi.h>
#include <uxtheme.h>

#include <string>

#include "shellext/launch.h"
#include "shellext/menu_settings.h"
#include "shellext/module.h"
#include "shellext/selection.h"
#include "sys/win32/guarded.h"

namespace korv::ext {

namespace {

using win32::GuardedCom;

// Windows 6.0 or later: the version from which menu items draw 32-bit
// bitmaps with their alpha channel.
bool VistaOrLater() {
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    version.dwMajorVersion = 6;
    version.dwMinorVersion = 0;
    version.wServicePackMajor = 0;
    // Each field is compared greater-or-equal, so 6.0 with no service pack passes, as does any
    // later version.
    DWORDLONG condition = 0;
    condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                              condition) != FALSE;
}

bool IsVerbString(const CMINVOKECOMMANDINFO* info) {
    // A pointer that is not an integer resource is a verb name, and these commands have none.
    if (!IS_INTRESOURCE(info->lpVerb)) return true;
    // The Unicode verb is read only when the structure is the extended one and the mask declares
    // it Unicode.
    if (info->cbSize >= sizeof(CMINVOKECOMMANDINFOEX) && (info->fMask & CMIC_MASK_UNICODE)) {
        const auto* ex = reinterpret_cast<const CMINVOKECOMMANDINFOEX*>(info);
        if (!IS_INTRESOURCE(ex->lpVerbW)) return true;
    }
    return false;
}

}  // namespace

KorvExt::KorvExt() {
    LockModule();
    // If loading fails, bitmap_ stays null and AddCommands then inserts the items without an icon.
    bitmap_ = static_cast<HBITMAP>(LoadImageW(ModuleHandle(), MAKEINTRESOURCEW(kMenuBitmapId),
                                              IMAGE_BITMAP, 0, 0,
                                              LR_DEFAULTSIZE | LR_LOADTRANSPARENT));
}

KorvExt::~KorvExt() {
    if (bitmap_) DeleteObject(bitmap_);
    if (data_) data_->Release();
    UnlockModule();
}

STDMETHODIMP KorvExt::QueryInterface(REFIID riid, void** object) {
    return GuardedCom([&] {
        static const QITAB table[] = {
            QITABENT(KorvExt, IShellExtInit),
            QITABENT(KorvExt, IContextMenu),
            {nullptr, 0},
        };
        return QISearch(this, table, riid, object);
    });
}

STDMETHODIMP_(ULONG) KorvExt::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

STDMETHODIMP_(ULONG) KorvExt::Release() {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP KorvExt::Initialize(PCIDLIST_ABSOLUTE, IDataObject* data, HKEY) {
    return GuardedCom([&]() -> HRESULT {
        if (!data) return E_INVALIDARG;
        // The new object is referenced before the old one is released, so initializing twice with
        // the same object never frees it in between.
        data->AddRef();
        if (data_) data_->Release();
        data_ = data;
        // If the count cannot be read, selectionCount_ keeps its earlier value, 0 at first, which
        // hides the "use current" command.
        if (auto count = CountSelection(data_)) selectionCount_ = *count;
        return S_OK;
    });
}

STDMETHODIMP KorvExt::QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                       UINT flags) {
    return GuardedCom([&]() -> HRESULT {
        // A request for the default or for verbs only adds nothing and reports zero identifiers
        // taken.
        if (flags & (CMF_DEFAULTONLY | CMF_VERBSONLY)) return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);
        // The three commands need three identifiers of the shell's range.
        if (idCmdLast < idCmdFirst || idCmdLast - idCmdFirst < kUseSaved)
            return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 0);
        const HRESULT added = AddCommands(menu, indexMenu, idCmdFirst);
        if (FAILED(added)) return added;
        // The same count is reported whether or not the second command was inserted.
        return MAKE_HRESULT(SEVERITY_SUCCESS, 0, kIdentifiersTaken);
    });
}

HRESULT KorvExt::AddCommands(HMENU menu, UINT indexMenu, UINT idCmdFirst) {
    const MenuTexts texts = ReadMenuTexts(ModuleFolder());
    // An icon needs all four conditions: a loaded bitmap, the setting, Windows 6.0 or later, and
    // an active theme.
    const bool icon = bitmap_ && OtherIconSetting() && VistaOrLater() && IsThemeActive();

    UINT position = indexMenu;
    // position advances after each insertion, so the commands follow each other from indexMenu and
    // the separator lands right after the last one.
    auto insert = [&](UINT offset, const std::wstring& text) -> bool {
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_FTYPE;
        item.fType = MFT_STRING;
        item.fState = MFS_ENABLED;
        item.wID = idCmdFirst + offset;
        item.dwTypeData = const_cast<wchar_t*>(text.c_str());
        if (icon) {
            item.fMask |= MIIM_BITMAP;
            item.hbmpItem = bitmap_;
        }
        return InsertMenuItemW(menu, position++, TRUE, &item) != FALSE;
    };

    bool ok = insert(kChange, texts.change);
    // "Use current" is offered only when more than one item is selected.
    if (ok && selectionCount_ > 1) ok = insert(kUseCurrent, texts.useCurrent);
    if (ok) ok = insert(kUseSaved, texts.useSaved);
    if (ok) {
        MENUITEMINFOW separator{};
        separator.cbSize = sizeof(separator);
        separator.fMask = MIIM_FTYPE;
        separator.fType = MFT_SEPARATOR;
        ok = InsertMenuItemW(menu, position, TRUE, &separator) != FALSE;
    }
    if (ok) return S_OK;
    const DWORD error = GetLastError();
    // If GetLastError gives 0 after a failed insertion, HRESULT_FROM_WIN32 would yield S_OK, so
    // ERROR_INVALID_MENU_HANDLE is used to keep the result a failure.
    return HRESULT_FROM_WIN32(error ? error : ERROR_INVALID_MENU_HANDLE);
}

STDMETHODIMP KorvExt::InvokeCommand(CMINVOKECOMMANDINFO* info) {
    return GuardedCom([&]() -> HRESULT {
        if (!info) return E_INVALIDARG;
        if (IsVerbString(info)) return E_FAIL;
        // The integer verb is the offset from idCmdFirst; for example, choosing idCmdFirst + 2
        // arrives here as 2, which is kUseSaved.
        const UINT offset = LOWORD(reinterpret_cast<UINT_PTR>(info->lpVerb));
        // Any offset above kUseSaved is rejected, including 3, which is among the four reported
        // but unused.
        if (offset > kUseSaved) return E_FAIL;
        Run(static_cast<Command>(offset), info->hwnd);
        return S_OK;
    });
}

void KorvExt::Run(Command command, HWND owner) {
    // The list is read again: the shell may have changed the data object's
    // contents since Initialize.
    const auto paths = ReadSelection(data_);
    // When the selection can't be read or is empty, nothing is launched and no message appears.
    if (!paths || paths->empty()) return;
    const std::wstring folder = ModuleFolder();
    // Without our own folder there is no full path to start: never let the
    // system look for a korvapp.exe elsewhere.
    const LaunchOutcome outcome = folder.empty()
                                      ? LaunchOutcome{}
                                      : LaunchAndHandOver(folder + L"korvapp.exe",
                                                          BuildHandOver(command, *paths));
    if (LaunchFailed(outcome))
        MessageBoxW(owner, ReadMenuTexts(folder).noMain.c_str(), L"Korvane",
                    MB_OK | MB_ICONINFORMATION);
}

// The commands have no verb names and no help texts.
STDMETHODIMP KorvExt::GetCommandString(UINT_PTR, UINT, UINT*, CHAR*, UINT) {
    // Every kind of request fails the same way.
    return GuardedCom([] { return E_INVALIDARG; });
}

}  // namespace korv::ext
