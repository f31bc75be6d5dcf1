// The DLL's entry point and the four functions of an in-process COM server.
#include <windows.h>

#include "shellext/class_factory.h"
#include "shellext/module.h"
#include "shellext/registration.h"
#include "sys/win32/guarded.h"

using korv::win32::GuardedCom;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // The instance is stored for later ModuleHandle and ModulePath calls, such as the bitmap
        // load in KorvExt's constructor.
        korv::ext::SetModuleHandle(instance);
        // The server needs no thread attach or detach notifications.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID riid, LPVOID* object) {
    return korv::ext::GetClassObject(classId, riid, object);
}

// The answer is S_FALSE while any factory or handler is alive or a LockServer(TRUE) is
// outstanding, since each of these holds a lock.
STDAPI DllCanUnloadNow() { return korv::ext::ModuleLocks() > 0 ? S_FALSE : S_OK; }

STDAPI DllRegisterServer() {
    return GuardedCom([]() -> HRESULT {
        const std::wstring path = korv::ext::ModulePath();
        // An empty path means the module's own path could not be read; the error is whatever
        // GetLastError holds at that point.
        if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
        return korv::ext::RegisterServer(path);
    });
}

STDAPI DllUnregisterServer() {
    return GuardedCom([]() -> HRESULT {
        if (korv::ext::ModulePath().empty()) return HRESULT_FROM_WIN32(GetLastError());
        return korv::ext::UnregisterServer();
    });
}

}  // extern "C"
