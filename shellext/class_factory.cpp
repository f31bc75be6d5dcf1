/*
 * The COM factory that makes KorvExt objects. Each factory holds one module lock from construction
 * to destruction, which DllCanUnloadNow checks. GetClassObject and CreateInstance work the same
 * way: they create an object with a count of 1, query it for the requested interface and release
 * the creation reference. A failed query therefore destroys the object, and a successful one
 * leaves only the caller's reference. Every COM entry runs inside GuardedCom.
 */
#include "shellext/class_factory.h"

#include <shlwapi.h>

#include <new>

#include "shellext/class_id.h"
#include "shellext/context_menu_handler.h"
#include "shellext/module.h"
#include "sys/win32/guarded.h"

namespace korv::ext {

using win32::GuardedCom;

ClassFactory::ClassFactory() { LockModule(); }
ClassFactory::~ClassFactory() { UnlockModule(); }

STDMETHODIMP ClassFactory::QueryInterface(REFIID riid, void** object) {
    return GuardedCom([&] {
        static const QITAB table[] = {
            QITABENT(ClassFactory, IClassFactory),
            {nullptr, 0},
        };
        return QISearch(this, table, riid, object);
    });
}

STDMETHODIMP_(ULONG) ClassFactory::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
}

STDMETHODIMP_(ULONG) ClassFactory::Release() {
    const LONG left = InterlockedDecrement(&refs_);
    // The decremented value is returned rather than refs_, because refs_ cannot be read after
    // delete.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
    return GuardedCom([&]() -> HRESULT {
        // The out pointer is cleared first, so the caller sees null on every failure path,
        // including aggregation.
        if (object) *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* handler = new (std::nothrow) KorvExt();
        if (!handler) return E_OUTOFMEMORY;
        const HRESULT hr = handler->QueryInterface(riid, object);
        handler->Release();
        return hr;
    });
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
    return GuardedCom([&] {
        // Each LockServer(TRUE) must be matched by a LockServer(FALSE), or DllCanUnloadNow keeps
        // answering S_FALSE.
        if (lock)
            LockModule();
        else
            UnlockModule();
        return S_OK;
    });
}

HRESULT GetClassObject(REFCLSID classId, REFIID riid, void** object) {
    return GuardedCom([&]() -> HRESULT {
        if (object) *object = nullptr;
        if (!IsEqualCLSID(classId, kHandlerClassId)) return CLASS_E_CLASSNOTAVAILABLE;
        auto* factory = new (std::nothrow) ClassFactory();
        if (!factory) return E_OUTOFMEMORY;
        const HRESULT hr = factory->QueryInterface(riid, object);
        factory->Release();
        return hr;
    });
}

}  // namespace korv::ext
