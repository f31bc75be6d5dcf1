// The COM server around the handler: registration with regsvr32 in the real
// registry of the test prefix, the class factory, and when the DLL may be
// unloaded.
#include <gtest/gtest.h>

#include "ext_support.h"
#include "shellext/class_id.h"

namespace korv::exttest {
namespace {

// Registry paths below are relative to HKEY_CLASSES_ROOT, and both handler keys must hold this
// class id as text in their default value, as the first registration test checks.
const std::wstring kClassId = L"{4B7E19C2-6D35-4F08-9A1E-3C52D8F07B64}";
const std::wstring kClassKey = L"CLSID\\" + kClassId;
const std::wstring kFilesHandler = L"AllFilesystemObjects\\shellex\\ContextMenuHandlers\\KorvExt";
const std::wstring kDriveHandler = L"Drive\\shellex\\ContextMenuHandlers\\KorvExt";

// The view flag is ORed into the access mask, so 0 reads the process's own view and
// KEY_WOW64_32KEY reads the 32-bit one. Any failure to open, whether the key is missing or access
// is denied, counts as absent.
bool ClassesKeyExists(const std::wstring& key, REGSAM view = 0) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

// The test prefix holds no registration of its own: whatever a test
// registers, it removes, and so does this fixture if a test stops halfway.
class Registration : public ::testing::Test {
protected:
    // RegDeleteTreeW empties a key but leaves the key itself, so RegDeleteKeyW follows it. Return
    // codes are ignored, so keys a test never created or already removed cost nothing.
    void TearDown() override {
        for (const std::wstring& key : {kClassKey, kFilesHandler, kDriveHandler}) {
            RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
            RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
        }
        // RegDeleteKeyExW removes no subkeys, so the 32-bit InprocServer32 goes before its class
        // key.
        RegDeleteKeyExW(HKEY_CLASSES_ROOT, (kClassKey + L"\\InprocServer32").c_str(),
                        KEY_WOW64_32KEY, 0);
        RegDeleteKeyExW(HKEY_CLASSES_ROOT, kClassKey.c_str(), KEY_WOW64_32KEY, 0);
        RegDeleteKeyW(HKEY_CLASSES_ROOT, kSibling.c_str());
    }
    // The DLL path is quoted so spaces in the folder path survive. An empty optional never equals
    // 0u, so a run that yields no exit code fails the comparisons.
    std::optional<DWORD> regsvr32(const std::wstring& options) {
        return RunAndWait(L"regsvr32.exe " + options + L" \"" + folder.dll() + L"\"");
    }
    ExtensionFolder folder;
    const std::wstring kSibling =
        L"AllFilesystemObjects\\shellex\\ContextMenuHandlers\\KorvTestSibling";
};

// The expected maps key each value as subkey path, a bar, then value name; "|" alone is the key's
// own default value. That gives 3 values under the class plus 1 under each handler key, five in
// all.
TEST_F(Registration, WritesExactlyFiveValuesAndUnregisteringRemovesOnlyThem) {
    // An unrelated handler key created beforehand lets the unregister step show that only this
    // DLL's keys go.
    HKEY sibling = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kSibling.c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &sibling, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(sibling);

    ASSERT_EQ(regsvr32(L"/s"), 0u);
    const RegValue handler{REG_SZ, kClassId};
    using Values = std::map<std::wstring, RegValue>;
    EXPECT_EQ(ReadClassesTree(kClassKey),
              (Values{{L"|", {REG_SZ, L"KorvExt"}},
                      {L"InprocServer32|", {REG_SZ, folder.dll()}},
                      {L"InprocServer32|ThreadingModel", {REG_SZ, L"Apartment"}}}));
    EXPECT_EQ(ReadClassesTree(kFilesHandler), (Values{{L"|", handler}}));
    EXPECT_EQ(ReadClassesTree(kDriveHandler), (Values{{L"|", handler}}));

    // Twice: the second run finds nothing to remove and still succeeds.
    for (int run = 0; run < 2; ++run) {
        // Labels any failure below with the pass number.
        SCOPED_TRACE(run);
        EXPECT_EQ(regsvr32(L"/u /s"), 0u);
        EXPECT_FALSE(ClassesKeyExists(kClassKey));
        EXPECT_FALSE(ClassesKeyExists(kFilesHandler));
        EXPECT_FALSE(ClassesKeyExists(kDriveHandler));
        EXPECT_TRUE(ClassesKeyExists(kSibling));
        // Only the handler's own subkey is deleted; the shared parent key must remain.
        EXPECT_TRUE(ClassesKeyExists(L"Drive\\shellex\\ContextMenuHandlers"));
    }
}

// The 32-bit DLL registers its class in the 32-bit view, while the handler
// keys are shared by both views: unregistering one DLL must not take the
// menu away from the other.
TEST_F(Registration, HandlerKeysStayWhileTheOtherViewStillRegistersTheClass) {
    // This imitates the other-bitness DLL by registering the class in the 32-bit view only. If the
    // default view then sees it, the two views are one and the test cannot tell them apart.
    HKEY other = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (kClassKey + L"\\InprocServer32").c_str(), 0,
                              nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &other, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(other);
    if (ClassesKeyExists(kClassKey))
        GTEST_SKIP() << "this Wine prefix keeps one registry view for 32-bit and 64-bit classes";

    ASSERT_EQ(regsvr32(L"/s"), 0u);
    ASSERT_EQ(regsvr32(L"/u /s"), 0u);
    // The class is gone from this view, but the handler keys stay because the 32-bit view still
    // names the class.
    EXPECT_FALSE(ClassesKeyExists(kClassKey));
    EXPECT_TRUE(ClassesKeyExists(kFilesHandler));
    EXPECT_TRUE(ClassesKeyExists(kDriveHandler));

    // The 32-bit registration is removed by hand, subkey first. A second unregister then finds the
    // class in neither view and takes the handler keys too.
    RegDeleteKeyExW(HKEY_CLASSES_ROOT, (kClassKey + L"\\InprocServer32").c_str(), KEY_WOW64_32KEY,
                    0);
    RegDeleteKeyExW(HKEY_CLASSES_ROOT, kClassKey.c_str(), KEY_WOW64_32KEY, 0);
    ASSERT_EQ(regsvr32(L"/u /s"), 0u);
    EXPECT_FALSE(ClassesKeyExists(kFilesHandler));
    EXPECT_FALSE(ClassesKeyExists(kDriveHandler));
}

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadFn = HRESULT(WINAPI*)();

// SetUp asserts that both exports resolved, so a test body never calls through a null pointer.
class Server : public ::testing::Test {
protected:
    void SetUp() override {
        getClassObject = folder.entry<GetClassObjectFn>("DllGetClassObject");
        canUnload = folder.entry<CanUnloadFn>("DllCanUnloadNow");
        ASSERT_TRUE(getClassObject && canUnload);
    }
    // Uses EXPECT because ASSERT cannot return a value from a non-void function. On failure it
    // returns null, and callers stop with ASSERT_TRUE. The caller owns the one reference returned.
    IClassFactory* factory() {
        IClassFactory* f = nullptr;
        EXPECT_EQ(
            getClassObject(ext::kHandlerClassId, IID_IClassFactory, reinterpret_cast<void**>(&f)),
            S_OK);
        return f;
    }
    ExtensionFolder folder;
    GetClassObjectFn getClassObject = nullptr;
    CanUnloadFn canUnload = nullptr;
};

TEST_F(Server, AnotherClassIsNotAvailableAndCreatesNothing) {
    // The non-null start value shows that a refused call clears the out pointer rather than
    // leaving it untouched.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(IID_IUnknown, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    // Nothing was created, so the server reports that it may be unloaded.
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(Server, FactoryAnswersItsInterfacesAndRefusesAggregation) {
    IClassFactory* f = factory();
    ASSERT_TRUE(f);
    IUnknown* unknown = nullptr;
    EXPECT_EQ(f->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    // A count of 1 after this Release means QueryInterface added a reference to the factory's own
    // one.
    EXPECT_EQ(unknown->Release(), 1u);
    void* other = nullptr;
    EXPECT_EQ(f->QueryInterface(IID_IContextMenu, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);

    IUnknown* outer = f;
    void* handler = reinterpret_cast<void*>(1);
    // Any non-null outer unknown is refused, and the out pointer is still cleared.
    EXPECT_EQ(f->CreateInstance(outer, IID_IUnknown, &handler), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(handler, nullptr);
    // The factory may build a handler here and then fail to hand out IClassFactory. The S_OK from
    // canUnload below shows that such a handler does not outlive the call.
    EXPECT_EQ(f->CreateInstance(nullptr, IID_IClassFactory, &handler), E_NOINTERFACE);
    EXPECT_EQ(f->Release(), 0u);
    EXPECT_EQ(canUnload(), S_OK) << "a handler refused by QueryInterface is gone";
}

TEST_F(Server, UnloadIsRefusedWhileAFactoryAHandlerOrALockLives) {
    IClassFactory* f = factory();
    ASSERT_TRUE(f);
    EXPECT_EQ(canUnload(), S_FALSE);

    IContextMenu* menu = nullptr;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IContextMenu, reinterpret_cast<void**>(&menu)), S_OK);
    // The factory can reach zero while its handler lives, because the handler keeps the server
    // busy on its own.
    EXPECT_EQ(f->Release(), 0u);
    EXPECT_EQ(canUnload(), S_FALSE) << "the handler lives";

    // One object behind all three interfaces, counted together.
    IShellExtInit* init = nullptr;
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    ASSERT_EQ(menu->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&init)), S_OK);
    ASSERT_EQ(menu->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(init->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(a, b);
    void* none = nullptr;
    EXPECT_EQ(menu->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    // menu starts at 1, and the three QueryInterface calls raise it to 4. Releasing through any
    // interface counts down 3, 2, 1, 0, so all interfaces share one count.
    EXPECT_EQ(b->Release(), 3u);
    EXPECT_EQ(a->Release(), 2u);
    EXPECT_EQ(init->Release(), 1u);
    EXPECT_EQ(menu->Release(), 0u);
    EXPECT_EQ(canUnload(), S_OK);

    f = factory();
    // The lock outlives the factory that set it; a fresh factory from a second call is needed to
    // undo it.
    EXPECT_EQ(f->LockServer(TRUE), S_OK);
    EXPECT_EQ(f->Release(), 0u);
    EXPECT_EQ(canUnload(), S_FALSE) << "locked";
    f = factory();
    EXPECT_EQ(f->LockServer(FALSE), S_OK);
    EXPECT_EQ(f->Release(), 0u);
    EXPECT_EQ(canUnload(), S_OK);
}

}  // namespace
}  // namespace korv::exttest
