// The handler as the shell meets it: created through CoCreateInstance from
// the registered DLL, initialised with a CF_HDROP data object, asked to fill
// a real menu, and given commands.
#include <gtest/gtest.h>

#include <memory>

#include "ext_support.h"

#include <shellapi.h>
#include <uxtheme.h>
#include "shellext/class_id.h"
#include "shellext/menu_settings.h"

namespace korv::exttest {
namespace {

// Equality ignores the bitmap, so layout comparisons hold with or without an icon; the OtherIcon
// test checks bitmaps on their own.
struct Item {
    std::wstring text;  // empty for the separator
    UINT id = 0;
    bool separator = false;
    HBITMAP bitmap = nullptr;
    bool operator==(const Item& o) const {
        return text == o.text && id == o.id && separator == o.separator;
    }
};

// The hook gtest uses to print an Item in a failure message: "----" for a separator, otherwise
// "text #id".
void PrintTo(const Item& item, std::ostream* os) {
    *os << (item.separator ? std::string("----")
                           : ToUtf8(item.text) + " #" + std::to_string(item.id));
}

// Items are read by position; a separator gets empty text and id 0, so it compares equal to
// kSeparator whatever the menu stored.
std::vector<Item> Items(HMENU menu) {
    std::vector<Item> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_BITMAP;
        info.dwTypeData = text;
        info.cch = 256;
        GetMenuItemInfoW(menu, i, TRUE, &info);
        Item item;
        item.separator = (info.fType & MFT_SEPARATOR) != 0;
        item.text = item.separator ? L"" : text;
        item.id = item.separator ? 0 : info.wID;
        item.bitmap = info.hbmpItem;
        items.push_back(item);
    }
    return items;
}

const Item kSeparator{L"", 0, true};
const std::wstring kChange = L"Change Attributes";
const std::wstring kUseCurrent = L"Change Attributes / Use Current";
const std::wstring kUseSaved = L"Change Attributes / Use Saved";
// These paths need not exist; the handler only reads the list.
const std::vector<std::wstring> kOneFile = {L"C:\\t.txt"};
const std::vector<std::wstring> kThreeFiles = {L"C:\\t.txt", L"C:\\a.txt", L"C:\\b.txt"};

class Handler : public ::testing::Test {
protected:
    // One registered folder serves the whole suite; each test creates its own handlers from it.
    static void SetUpTestSuite() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        folder = new ExtensionFolder();
        auto reg = folder->entry<HRESULT(WINAPI*)()>("DllRegisterServer");
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
    }
    // Unregistering happens before delete, while the folder and its DLL still exist.
    static void TearDownTestSuite() {
        folder->entry<HRESULT(WINAPI*)()>("DllUnregisterServer")();
        CoUninitialize();
        delete folder;
    }
    // Removing messages.ini after each test leaves the next test with the built-in texts.
    void TearDown() override { folder->removeFile(L"messages.ini"); }

    // A new handler, as the shell makes one per menu, initialised with
    // `paths` (no file list at all without `withList`).
    IContextMenu* create(const std::vector<std::wstring>& paths, bool withList = true) {
        IShellExtInit* init = nullptr;
        EXPECT_EQ(CoCreateInstance(ext::kHandlerClassId, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IShellExtInit, reinterpret_cast<void**>(&init)),
                  S_OK);
        if (!init) return nullptr;
        // The test's reference is dropped right after Initialize, so the data object lives on only
        // through the handler's own reference.
        DropData* data = DropData::Create(paths, withList);
        EXPECT_EQ(init->Initialize(nullptr, data, nullptr), S_OK);
        data->Release();
        IContextMenu* menu = nullptr;
        // A null handler returned from here makes show report E_FAIL with no items.
        init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&menu));
        init->Release();
        return menu;
    }

    struct Shown {
        HRESULT result;
        std::vector<Item> items;
    };
    Shown show(const std::vector<std::wstring>& paths, UINT flags = CMF_NORMAL, UINT first = 100,
               UINT last = 0x7FFF, bool withList = true) {
        IContextMenu* handler = create(paths, withList);
        if (!handler) return {E_FAIL, {}};
        HMENU menu = CreatePopupMenu();
        // The items are read before the menu is destroyed; QueryContextMenu is called first, so
        // its result and the filled menu belong together.
        Shown shown{handler->QueryContextMenu(menu, 0, first, last, flags), Items(menu)};
        DestroyMenu(menu);
        handler->Release();
        return shown;
    }

    static ExtensionFolder* folder;
};
ExtensionFolder* Handler::folder = nullptr;

TEST_F(Handler, MenuFollowsTheSelectionTheFlagsAndTheFreeIdentifiers) {
    // Code 4 is expected whenever items are added, even for one file, where Use Current is left
    // out but Use Saved keeps id first + 2.
    const HRESULT four = MAKE_HRESULT(SEVERITY_SUCCESS, 0, 4);
    struct Case {
        const char* name;
        std::vector<std::wstring> paths;
        UINT flags, first, last;
        bool withList;
        HRESULT result;
        std::vector<Item> items;
    };
    // A list with no file behaves like one file. CMF_DEFAULTONLY, CMF_VERBSONLY, or fewer than
    // three free identifiers (100..101, or last below first) add nothing and return S_OK; 7..9 is
    // just enough.
    const std::vector<Case> cases = {
        {"one file",
         kOneFile,
         CMF_NORMAL,
         100,
         0x7FFF,
         true,
         four,
         {{kChange, 100}, {kUseSaved, 102}, kSeparator}},
        {"three files",
         kThreeFiles,
         CMF_EXPLORE,
         100,
         0x7FFF,
         true,
         four,
         {{kChange, 100}, {kUseCurrent, 101}, {kUseSaved, 102}, kSeparator}},
        {"exactly three identifiers",
         kThreeFiles,
         CMF_NORMAL,
         7,
         9,
         true,
         four,
         {{kChange, 7}, {kUseCurrent, 8}, {kUseSaved, 9}, kSeparator}},
        {"no file list",
         {},
         CMF_NORMAL,
         100,
         0x7FFF,
         false,
         four,
         {{kChange, 100}, {kUseSaved, 102}, kSeparator}},
        {"default only", kThreeFiles, CMF_DEFAULTONLY, 100, 0x7FFF, true, S_OK, {}},
        {"verbs only", kThreeFiles, CMF_VERBSONLY, 100, 0x7FFF, true, S_OK, {}},
        {"two identifiers free", kThreeFiles, CMF_NORMAL, 100, 101, true, S_OK, {}},
        {"no identifier free", kOneFile, CMF_NORMAL, 100, 99, true, S_OK, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown = show(c.paths, c.flags, c.first, c.last, c.withList);
        EXPECT_EQ(shown.result, c.result);
        EXPECT_EQ(shown.items, c.items);
    }
}

TEST_F(Handler, CommandsGoInAtTheShellsPosition) {
    IContextMenu* handler = create(kOneFile);
    ASSERT_TRUE(handler);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"Open");
    AppendMenuW(menu, MF_STRING, 2, L"Properties");
    // Position 1 puts the commands and their separator between "Open" and "Properties", with
    // identifiers counted from 10.
    EXPECT_EQ(handler->QueryContextMenu(menu, 1, 10, 20, CMF_NORMAL),
              MAKE_HRESULT(SEVERITY_SUCCESS, 0, 4));
    EXPECT_EQ(Items(menu),
              (std::vector<Item>{
                  {L"Open", 1}, {kChange, 10}, {kUseSaved, 12}, kSeparator, {L"Properties", 2}}));
    // After DestroyMenu the handle is invalid, so the next call meets a menu that cannot take
    // items.
    DestroyMenu(menu);
    // A menu the commands cannot go into: the system's error.
    EXPECT_EQ(handler->QueryContextMenu(menu, 0, 10, 20, CMF_NORMAL),
              HRESULT_FROM_WIN32(ERROR_INVALID_MENU_HANDLE));
    handler->Release();
}

TEST_F(Handler, TextsComeFromMessagesIniInEachEncoding) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::wstring> texts;
    };
    // Key names match without regard to case ("msg_glmenulast"), an empty MSG_GLMenuPick keeps the
    // built-in Use Current text, and "*|*" passes through literally.
    const std::wstring misc =
        L"[Misc]\r\nMSG_GLMenu=Attribute \u00E4ndern\r\nMSG_GLMenuPick=\r\n"
        L"msg_glmenulast=Gespeichert \u03A9 *|* bleibt\r\n";
    const std::vector<Case> cases = {
        {"UTF-16LE",
         Utf16File(misc),
         {L"Attribute \u00E4ndern", kUseCurrent, L"Gespeichert \u03A9 *|* bleibt"}},
        {"UTF-8",
         Utf8File(misc),
         {L"Attribute \u00E4ndern", kUseCurrent, L"Gespeichert \u03A9 *|* bleibt"}},
        {"key missing",
         Utf8File(L"[Misc]\r\nMSG_GLMenuPick=Vorlage\r\n"),
         {kChange, L"Vorlage", kUseSaved}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder->writeFile(L"messages.ini", c.file);
        Shown shown = show(kThreeFiles);
        // Three commands and the separator; only the commands' texts are compared.
        ASSERT_EQ(shown.items.size(), 4u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(shown.items[i].text, c.texts[i]) << i;
    }
}

// "OtherIcon" of korvapp's global settings, put back afterwards.
class OtherIcon : public Handler {
protected:
    // The current OtherIcon value is saved and had_ notes whether it existed, so TearDown can put
    // the key back as found.
    void SetUp() override {
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr);
        DWORD size = sizeof(saved_);
        had_ = RegQueryValueExW(key_, L"OtherIcon", nullptr, nullptr,
                                reinterpret_cast<BYTE*>(&saved_), &size) == ERROR_SUCCESS;
    }
    void TearDown() override {
        if (had_)
            RegSetValueExW(key_, L"OtherIcon", 0, REG_DWORD, reinterpret_cast<BYTE*>(&saved_),
                           sizeof(saved_));
        else
            RegDeleteValueW(key_, L"OtherIcon");
        RegCloseKey(key_);
    }
    // std::nullopt deletes the value, to test a missing setting.
    void set(std::optional<DWORD> value) {
        if (value)
            RegSetValueExW(key_, L"OtherIcon", 0, REG_DWORD, reinterpret_cast<BYTE*>(&*value),
                           sizeof(DWORD));
        else
            RegDeleteValueW(key_, L"OtherIcon");
    }
    static constexpr wchar_t kKey[] = L"Software\\Korvane\\Global Settings";
    HKEY key_ = nullptr;
    DWORD saved_ = 0;
    bool had_ = false;
};

TEST_F(OtherIcon, OneOrMissingShowsTheBitmapWhenThemesAreActive) {
    struct Case {
        std::optional<DWORD> value;
        bool setting;
    };
    // Only 1 or a missing value turn the setting on; 0 and 2 both turn it off.
    for (const Case& c :
         {Case{1, true}, Case{std::nullopt, true}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(c.value ? std::to_string(*c.value) : "missing");
        set(c.value);
        EXPECT_EQ(ext::OtherIconSetting(), c.setting);
        Shown shown = show(kThreeFiles);
        ASSERT_EQ(shown.items.size(), 4u);
        // A bitmap is expected only when the setting is on and themes are active.
        const bool expectBitmap = c.setting && IsThemeActive();
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(shown.items[i].bitmap != nullptr, expectBitmap) << i;
    }
    if (!IsThemeActive())
        GTEST_SKIP() << "visual themes are not active under this Wine, so no command may carry the "
                        "bitmap; the setting itself was read as asserted";
}

TEST_F(Handler, VerbStringsUnknownCommandsAndCommandStringsAreRefused) {
    IContextMenu* handler = create(kThreeFiles);
    ASSERT_TRUE(handler);
    HMENU menu = CreatePopupMenu();
    handler->QueryContextMenu(menu, 0, 100, 200, CMF_NORMAL);

    // The extended structure is passed through the base pointer; its cbSize lets the handler read
    // the Unicode fields.
    CMINVOKECOMMANDINFOEX info{};
    info.cbSize = sizeof(info);
    info.lpVerb = "open";
    EXPECT_EQ(handler->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&info)), E_FAIL);
    // With CMIC_MASK_UNICODE the Unicode string verb is what is refused, even though lpVerb alone
    // would name the first command.
    info.lpVerb = MAKEINTRESOURCEA(0);
    info.fMask = CMIC_MASK_UNICODE;
    info.lpVerbW = L"open";
    EXPECT_EQ(handler->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&info)), E_FAIL);
    info.fMask = 0;
    info.lpVerbW = nullptr;
    // Offset 3 lies past the last of the three commands (0..2).
    info.lpVerb = MAKEINTRESOURCEA(3);
    EXPECT_EQ(handler->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&info)), E_FAIL);
    EXPECT_EQ(handler->InvokeCommand(nullptr), E_INVALIDARG);

    char name[64] = {};
    // Every kind of command string is refused, for a valid command offset too.
    for (UINT type : {GCS_VERBA, GCS_VERBW, GCS_HELPTEXTW, GCS_VALIDATEA})
        EXPECT_EQ(handler->GetCommandString(0, type, nullptr, name, 64), E_INVALIDARG);

    IShellExtInit* init = nullptr;
    ASSERT_EQ(handler->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&init)), S_OK);
    EXPECT_EQ(init->Initialize(nullptr, nullptr, nullptr), E_INVALIDARG);
    init->Release();
    DestroyMenu(menu);
    handler->Release();
}

TEST_F(Handler, ReleasingTheHandlerReleasesTheDataObject) {
    IShellExtInit* init = nullptr;
    ASSERT_EQ(CoCreateInstance(ext::kHandlerClassId, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IShellExtInit, reinterpret_cast<void**>(&init)),
              S_OK);
    DropData* first = DropData::Create(kOneFile);
    DropData* second = DropData::Create(kOneFile);
    // A second Initialize must let go of the first data object: its count falls back to the test's
    // single reference.
    init->Initialize(nullptr, first, nullptr);
    init->Initialize(nullptr, second, nullptr);
    EXPECT_EQ(first->refs(), 1) << "the first selection was let go";
    EXPECT_EQ(second->refs(), 2);
    // Releasing the last handler reference releases the data object it still held.
    init->Release();
    EXPECT_EQ(second->refs(), 1);
    first->Release();
    second->Release();
}

}  // namespace
}  // namespace korv::exttest
