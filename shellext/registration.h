// The registry entries that make the shell use the handler for every
// file-system object and for drives, all under HKEY_CLASSES_ROOT:
//   CLSID\{class}                     (default) = "KorvExt"
//   CLSID\{class}\InprocServer32      (default) = full path of this DLL
//                                     ThreadingModel = "Apartment"
//   AllFilesystemObjects\shellex\ContextMenuHandlers\KorvExt   (default) = {class}
//   Drive\shellex\ContextMenuHandlers\KorvExt                  (default) = {class}
// The 64-bit and the 32-bit DLL each register their CLSID key in their own
// registry view; the two handler keys live in keys that both views share.
#pragma once

#include <windows.h>

#include <string>

namespace korv::ext {

// The class identifier as the registry writes it: upper case, in braces.
std::wstring ClassIdText();

// Writes the five values for the DLL at `modulePath`, in the order above. The
// first failure ends it and is returned as an HRESULT.
HRESULT RegisterServer(const std::wstring& modulePath);

// Removes the CLSID key with everything below it, then the two handler keys,
// unless the other registry view still registers the class (the other DLL
// of the pair still uses the shared handler keys). Keys that are already
// gone count as removed, so unregistering twice succeeds.
HRESULT UnregisterServer();

}  // namespace korv::ext
