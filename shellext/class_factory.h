// The class factory of KorvExt, handed out by DllGetClassObject.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace korv::ext {

class ClassFactory final : public IClassFactory {
public:
    // Reference count 1; holds one module lock until its last release.
    ClassFactory();

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    ~ClassFactory();
    LONG refs_ = 1;
};

// DllGetClassObject's work: a factory for KorvExt's class identifier, asked
// for `riid`.
HRESULT GetClassObject(REFCLSID classId, REFIID riid, void** object);

}  // namespace korv::ext
