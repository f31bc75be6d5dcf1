// KorvExt: the object the shell asks for the context menu of files, folders
// and drives. It learns the selection (IShellExtInit), adds its three
// commands and a separator (IContextMenu), and runs the chosen command by
// starting korvapp with the selection.
#pragma once

#include <windows.h>
#include <shlobj.h>

namespace korv::ext {

// Command offsets from the first identifier the shell hands out; each is
// also the verb of the hand-over string.
enum Command : UINT { kChange = 0, kUseCurrent = 1, kUseSaved = 2 };
// The identifiers the menu takes, as QueryContextMenu reports them.
inline constexpr UINT kIdentifiersTaken = 4;
// The menu bitmap, 16 x 16 at 32 bits per pixel.
inline constexpr int kMenuBitmapId = 101;

class KorvExt final : public IShellExtInit, public IContextMenu {
public:
    // Reference count 1; holds one module lock until its last release.
    KorvExt();

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY progId) override;

    STDMETHODIMP QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                  UINT flags) override;
    STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* info) override;
    STDMETHODIMP GetCommandString(UINT_PTR command, UINT type, UINT* reserved, CHAR* name,
                                  UINT size) override;

private:
    ~KorvExt();
    HRESULT AddCommands(HMENU menu, UINT indexMenu, UINT idCmdFirst);
    void Run(Command command, HWND owner);

    LONG refs_ = 1;
    HBITMAP bitmap_ = nullptr;
    IDataObject* data_ = nullptr;
    UINT selectionCount_ = 0;
};

}  // namespace korv::ext
