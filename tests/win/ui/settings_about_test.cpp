// The Settings and About pages inside the real main window: the Save
// buttons write the real registry, Help and the links go through the real
// shell, whose file and URL associations a test points at a recorder
// (cmd.exe writing the argument it was given to a file).
#include <gtest/gtest.h>
#include <windows.h>

#include <uxtheme.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "core/config_store.h"
#include "core/data.h"
#include "lang/catalogue.h"
#include "lang/messages.h"
#include "lang/option_lists.h"
#include "sys/win32/win32_platform.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/main_form.h"
#include "ui/message_box.h"
#include "ui/message_pump.h"
#include "ui/pages/painted_static.h"
#include "ui/pages/properties_page.h"
#include "ui/pages/settings_page.h"
#include "box_answerer.h"

namespace korv::ui {
namespace {

namespace fs = std::filesystem;

// A root for these tests only, wiped in `SetUp` and `TearDown`, with a legacy key of its own.
const ConfigKeys kKeys{.root = L"Software\\KorvaneTest\\SettingsAbout",
                       .legacy = L"Software\\KorvaneTest\\Legacy"};

// Points the default value of a key under HKEY_CLASSES_ROOT elsewhere for
// the life of the object, then puts back what was there.
class ClassesDefault {
public:
    // Walks the key's prefixes left to right and keeps the first one that cannot be opened.
    // Example: with `http` present and `http\shell` absent, `created_` becomes `http\shell`, and
    // the loop stops there. Then it notes whether the whole key exists and its text default, and
    // writes the new value.
    ClassesDefault(std::wstring key, const std::wstring& value) : key_(std::move(key)) {
        // The first key of the path that is missing: it goes again at the end.
        for (size_t end = 0; end != std::wstring::npos && created_.empty();) {
            end = key_.find(L'\\', end + 1);
            std::wstring part = key_.substr(0, end);
            HKEY probe = nullptr;
            if (RegOpenKeyExW(HKEY_CLASSES_ROOT, part.c_str(), 0, KEY_READ, &probe) ==
                ERROR_SUCCESS)
                RegCloseKey(probe);
            else
                created_ = part;
        }
        HKEY k = nullptr;
        existed_ = RegOpenKeyExW(HKEY_CLASSES_ROOT, key_.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS;
        if (existed_) {
            wchar_t buffer[1024] = {};
            // One character short of the zeroed buffer, so the read text always stays terminated.
            DWORD size = sizeof(buffer) - sizeof(wchar_t), type = 0;
            // Only a text default is kept; any other type counts as no old value.
            if (RegQueryValueExW(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                                 &size) == ERROR_SUCCESS &&
                type == REG_SZ)
                old_ = std::wstring(buffer);
            RegCloseKey(k);
        }
        set(value);
    }
    // Three ways back. An old text value is written again. A key that existed without one loses
    // the default value. A key that did not exist has the first created key removed along with
    // everything under it.
    ~ClassesDefault() {
        if (old_) {
            set(*old_);
        } else if (existed_) {
            HKEY k = nullptr;
            if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key_.c_str(), 0, KEY_SET_VALUE, &k) ==
                ERROR_SUCCESS) {
                RegDeleteValueW(k, nullptr);
                RegCloseKey(k);
            }
        } else if (!created_.empty()) {
            RegDeleteTreeW(HKEY_CLASSES_ROOT, created_.c_str());
            RegDeleteKeyW(HKEY_CLASSES_ROOT, created_.c_str());
        }
    }
    // Not copyable, so each change is undone exactly once.
    ClassesDefault(const ClassesDefault&) = delete;
    ClassesDefault& operator=(const ClassesDefault&) = delete;

private:
    // A failed create ends only this helper through the `ASSERT`. The size counts the terminator.
    void set(const std::wstring& value) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(k);
    }
    std::wstring key_, created_;
    bool existed_ = false;
    std::optional<std::wstring> old_;
};

class SettingsAboutTest : public ::testing::Test {
protected:
    // Every test collects message box texts in `boxes` through this observer.
    void SetUp() override {
        win32.registry.deleteTree(kKeys.root);
        folder = fs::temp_directory_path() / L"korv-settings-about";
        fs::remove_all(folder);
        fs::create_directories(folder / L"Sub");
        std::ofstream(folder / L"a.txt") << "x";
        record = folder / L"opened.txt";
        SetMessageBoxObserver([this](const std::wstring& text, bool) { boxes.push_back(text); });
    }
    void TearDown() override {
        window.reset();
        data.reset();
        SetMessageBoxObserver(nullptr);
        win32.registry.deleteTree(kKeys.root);
        fs::remove_all(folder);
    }

    // Opens with `a.txt` and `Sub` selected. `programFile` tells the window where the program
    // lives, which is where the Help tests put the guide.
    void open(const std::wstring& programFile = {}) {
        data = std::make_unique<TData>(win32.registry, L"fo", L"fi", kKeys);
        MainFormContext context{platform, *data};
        context.catalogue = catalogue.get();
        context.mode = StartMode::CommandLine;
        context.commandLine = L"0|" + (folder / L"a.txt").wstring() + L"|" +
                              (folder / L"Sub").wstring() + L"|";
        context.programFile = programFile;
        context.runProcess = [this](TData& d, korv::RunListener& listener) {
            d.F_Env.F_RunProcessing = true;
            listener.Log_Messages(0);
            if (duringRun) duringRun();
            d.F_Env.F_RunProcessing = false;
            return RunOutcome{};
        };
        context.terminate = [] {};
        window = std::make_unique<TMN_Form>(std::move(context));
        ASSERT_TRUE(window->Create());
        window->Show();
    }

    template <typename T>
    T& get(const wchar_t* name) {
        return window->form().get<T>(name);
    }
    // Writes a DWORD under the global settings key before `open` reads it.
    void storeSetting(const wchar_t* name, uint32_t value) {
        win32.registry.writeValue(kKeys.globalSettings(), name, RegValue::dword(value));
    }
    // True as soon as either command is enabled, which an option change brings about.
    bool commandsEnabled() {
        return get<Button>(L"MN_ButOK").enabled() || get<Button>(L"MN_ButApply").enabled();
    }
    // Reads the registry itself, not the in-memory records.
    TSettings storedSettings() {
        TSettings s;
        ReadSettingsKey(win32.registry, kKeys.globalSettings(), s);
        return s;
    }

    // The command a recorder association runs: the argument the shell
    // passes goes to the record file.
    std::wstring recorder() const {
        return L"C:\\windows\\system32\\cmd.exe /c echo %1>\"" + record.wstring() + L"\"";
    }
    // What the recorder was given; empty when nothing arrived in 10 s.
    std::wstring recorded() {
        for (int i = 0; i < 200 && !fs::exists(record); ++i) {
            ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::string line;
        for (int i = 0; i < 20 && line.empty(); ++i) {  // the writer may not be done yet
            std::ifstream in(record);
            std::getline(in, line);
            if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        fs::remove(record);
        return std::wstring(line.begin(), line.end());
    }

    Win32Platform win32;
    Platform platform{win32.fs, win32.tz, win32.registry, win32.clock, win32.random};
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<TData> data;
    std::unique_ptr<TMN_Form> window;
    std::function<void()> duringRun;
    std::vector<std::wstring> boxes;
    fs::path folder, record;
};

// ---- Settings -------------------------------------------------------------------

TEST_F(SettingsAboutTest, SaveWritesItsPageAndTheSettingsAtOnceWhateverSaveOnExitSays) {
    // Save button, the page box to toggle, and the key names of its own and of the other page.
    struct Case {
        const wchar_t *button, *subDir, *ownKey, *otherKey;
    };
    for (const Case& c :
         {Case{L"GS_ButFileSave", L"FI_SubDir", L"File Settings", L"Folder Settings"},
          Case{L"GS_ButFolderSave", L"FO_SubDir", L"Folder Settings", L"File Settings"}}) {
        SCOPED_TRACE(testing::Message() << std::string(c.button, c.button + wcslen(c.button)));
        // Each round starts with an empty root, and both save-on-exit settings are stored off.
        win32.registry.deleteTree(kKeys.root);
        storeSetting(L"FileSave", 0);
        storeSetting(L"FolderSave", 0);
        open();
        // Just opened, nothing has changed yet.
        ASSERT_FALSE(commandsEnabled());
        // A page control changed without its handler: only Save's store of
        // the page can carry it to the record.
        auto& subDir = get<CheckBox>(c.subDir);
        // The opposite of the box's loaded state, so the stored value proves Save wrote it.
        const bool wanted = !subDir.checked();
        subDir.setChecked(wanted);
        // Settings boxes have no change handler: ticking one is no change.
        ASSERT_TRUE(get<CheckBox>(L"GS_OtherShow").click());
        EXPECT_FALSE(commandsEnabled());

        ASSERT_TRUE(get<Button>(c.button).click());
        EXPECT_FALSE(commandsEnabled()) << "Save is no option change";
        EXPECT_FALSE(data->F_Env.F_RunChanged);
        EXPECT_FALSE(window->Closed());

        const std::wstring own = kKeys.root + L"\\" + c.ownKey;
        // Only the button's own page is written.
        EXPECT_FALSE(win32.registry.keyExists(kKeys.root + L"\\" + c.otherKey));
        if (std::wstring(c.ownKey) == L"File Settings") {
            TFI stored;
            ReadFileKey(win32.registry, own, stored);
            EXPECT_EQ(stored, data->F_FI);
            EXPECT_EQ(stored.F_SubDir, wanted);
        } else {
            TFO stored;
            ReadFolderKey(win32.registry, own, stored);
            EXPECT_EQ(stored, data->F_FO);
            EXPECT_EQ(stored.F_SubDir, wanted);
        }
        const TSettings settings = storedSettings();
        EXPECT_EQ(settings, data->F_Settings);
        EXPECT_FALSE(settings.F_OtherShow) << "the ticked box was stored before the write";
        EXPECT_FALSE(settings.F_FileSave);
        EXPECT_FALSE(settings.F_FolderSave);
        // Closed before the next round builds a new window over fresh records.
        window.reset();
    }
}

TEST_F(SettingsAboutTest, SaveAfterAChangeLeavesTheCommandsEnabled) {
    open();
    // A click goes through the change handler, unlike `setChecked`, so the commands become
    // enabled.
    ASSERT_TRUE(get<CheckBox>(L"FI_SubDir").click());
    ASSERT_TRUE(commandsEnabled());
    ASSERT_TRUE(get<Button>(L"GS_ButFileSave").click());
    EXPECT_TRUE(get<Button>(L"MN_ButOK").enabled());
    EXPECT_TRUE(get<Button>(L"MN_ButApply").enabled());
    EXPECT_TRUE(data->F_Env.F_RunChanged);
}

TEST_F(SettingsAboutTest, BoxesLoadTheStoredSettingsAndClosingWritesWhatTheyShow) {
    storeSetting(L"FileSave", 0);
    storeSetting(L"FolderSave", 0);
    storeSetting(L"OtherIcon", 0);
    storeSetting(L"OtherOK", 1);
    storeSetting(L"OtherShow", 0);
    open();
    EXPECT_FALSE(get<CheckBox>(L"GS_FileSave").checked());
    EXPECT_FALSE(get<CheckBox>(L"GS_FolderSave").checked());
    EXPECT_FALSE(get<CheckBox>(L"GS_OtherIcon").checked());
    EXPECT_TRUE(get<CheckBox>(L"GS_OtherOK").checked());
    EXPECT_FALSE(get<CheckBox>(L"GS_OtherShow").checked());

    // Ticked for files only: Cancel writes the file options as they stand
    // on the page, changed or not, and leaves the folder options alone.
    ASSERT_TRUE(get<CheckBox>(L"GS_FileSave").click());
    ASSERT_TRUE(get<CheckBox>(L"GS_OtherIcon").click());
    auto& subDir = get<CheckBox>(L"FI_SubDir");
    const bool wanted = !subDir.checked();
    subDir.setChecked(wanted);
    // Cancel closes the window. With file saving ticked, it writes the file options and the
    // settings.
    ASSERT_TRUE(get<Button>(L"MN_ButCancel").click());
    ASSERT_TRUE(window->Closed());

    TFI stored;
    ReadFileKey(win32.registry, kKeys.fileSettings(), stored);
    EXPECT_EQ(stored.F_SubDir, wanted);
    EXPECT_FALSE(win32.registry.keyExists(kKeys.folderSettings()));
    const TSettings settings = storedSettings();
    EXPECT_TRUE(settings.F_FileSave);
    EXPECT_FALSE(settings.F_FolderSave);
    // Stored as ticked by the click above, against the 0 written at the start.
    EXPECT_TRUE(settings.F_OtherIcon);
    EXPECT_TRUE(settings.F_OtherOK);
    EXPECT_FALSE(settings.F_OtherShow);
}

TEST_F(SettingsAboutTest, DuringARunSettingsAreDisabledWhileAboutStaysUsable) {
    open();
    const wchar_t* settingsControls[] = {L"GS_LSettings",  L"GS_FileSave",      L"GS_ButFileSave",
                                         L"GS_FolderSave", L"GS_ButFolderSave", L"GS_OtherIcon",
                                         L"GS_OtherOK",    L"GS_OtherShow"};
    // -1 shows the probe never ran. Each enabled control then adds 1, so 0 means all eight were
    // disabled mid-run.
    int enabledDuringRun = -1;
    bool helpDuringRun = false;
    duringRun = [&] {
        enabledDuringRun = 0;
        for (const wchar_t* name : settingsControls)
            enabledDuringRun += window->form().find(name)->enabled();
        helpDuringRun = get<Button>(L"AB_ButUserGuide").enabled();
    };
    ASSERT_TRUE(get<CheckBox>(L"FI_SubDir").click());
    ASSERT_TRUE(get<Button>(L"MN_ButApply").click());
    EXPECT_EQ(enabledDuringRun, 0);
    EXPECT_TRUE(helpDuringRun);
    for (const wchar_t* name : settingsControls) {
        // The icon box follows the desktop's themes (active under Wine).
        bool expected = std::wstring(name) != L"GS_OtherIcon" || IsThemeActive();
        EXPECT_EQ(window->form().find(name)->enabled(), expected)
            << std::string(name, name + wcslen(name));
    }
}

// The theme rule on the page itself: no active theme can be had on demand
// under Wine, so the page is asked with a chosen answer.
TEST(SettingsPageThemes, IconBoxIsDisabledWithoutThemesAndKeepsItsState) {
    // Builds a bare form holding a tab page, both property pages and the Settings page. The page
    // is given the theme answer of each case.
    Win32Platform win32;
    TData data(win32.registry, L"fo", L"fi", kKeys);
    const TMessages messages = ResolveMessages(nullptr);
    const TOptionLists lists = BuildOptionLists(nullptr);
    struct Case {
        bool themes, enabled, iconEnabled;
    };
    // The icon box is enabled only when themes are active and the page is enabled; OK follows the
    // page alone.
    for (const Case& c : {Case{true, true, true}, Case{false, true, false},
                          Case{true, false, false}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "themes " << c.themes << ", enabled " << c.enabled);
        Form form(L"T_Form",
                  Form::Params{.className = L"KorvSettingsThemeTest", .caption = L"Settings"});
        ASSERT_TRUE(form.create());
        auto& tabs = form.add<TabControl>(L"T_Tabs", form,
                                          TabControl::Params{.bounds = {0, 0, 400, 400}});
        auto& host = form.add<TabPage>(L"T_TSSettings", tabs,
                                       TabPage::Params{.caption = L"Settings"});
        PageContext context{form, data, messages, lists, [](Component*) {}};
        FilePropertiesPage filePage(context, host);
        FolderPropertiesPage folderPage(context, host);
        SettingsPage page(context, host, filePage, folderPage, [&] { return c.themes; });
        page.build();
        // Set before `load`, so the box must come up ticked in every case.
        data.F_Settings.F_OtherIcon = true;
        page.load();
        page.updateState(c.enabled);

        auto& icon = form.get<CheckBox>(L"GS_OtherIcon");
        EXPECT_EQ(icon.enabled(), c.iconEnabled);
        EXPECT_EQ(form.get<CheckBox>(L"GS_OtherOK").enabled(), c.enabled);
        EXPECT_TRUE(icon.checked());
        // Cleared so only `store` can bring the value back from the box.
        data.F_Settings.F_OtherIcon = false;
        page.store(nullptr);
        EXPECT_TRUE(data.F_Settings.F_OtherIcon) << "a disabled box is still stored";
        // Each round builds and destroys its own form.
        form.destroy();
    }
}

// ---- About ----------------------------------------------------------------------

TEST_F(SettingsAboutTest, AboutShowsTitleBuildAndABlueLinkWithAHandCursor) {
    open();
    auto& title = get<PaintedStatic>(L"AB_Title");
    EXPECT_EQ(title.caption(), L"Korvane 8.0b");
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(title.font(), sizeof(lf), &lf));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    // A negative height asks for a character height of 10 points at the window's DPI: at 96 dpi,
    // `MulDiv(10, 96, 72)` gives 13, so -13.
    EXPECT_EQ(lf.lfHeight, -MulDiv(10, window->form().dpi(), 72));
    EXPECT_EQ(get<Label>(L"AB_Build").caption(), L"( Build 2015.8.13 )");

    auto& web = get<PaintedStatic>(L"AB_WebValue");
    EXPECT_EQ(web.caption(), L"www.korvane.example");
    EXPECT_EQ(web.textColor(), RGB(0, 0, 255));
    for (const wchar_t* name : {L"AB_WebValue", L"AB_Donate"}) {
        HWND link = get<PaintedStatic>(name).hwnd();
        // The arrow is set first, so only the control's `WM_SETCURSOR` handling can turn it into
        // the hand.
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        // Sent as if the mouse moved over the control's client area.
        SendMessageW(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND))
            << std::string(name, name + wcslen(name));
    }
    // The title is no link: the arrow stays.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(title.hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(title.hwnd()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(SettingsAboutTest, AddressesComeFromTheCatalogueAndFallBackToTheBuiltInOnes) {
    struct Case {
        const char* name;
        const wchar_t* file;          // null: no language file
        const wchar_t *web, *donate;  // null: hidden
    };
    const Case cases[] = {
        {"no file", nullptr, L"www.korvane.example", L"http://www.korvane.example/donate"},
        {"file without the keys", L"[Misc]\nMSG_GLButOkWarning=Wirklich?\n", L"www.korvane.example",
         L"http://www.korvane.example/donate"},
        {"addresses of its own",
         L"[Misc]\nMSG_ABWebAddress=korvane.example/de\nMSG_ABDonateAddress=https://pay.example/"
         L"donate\n",
         L"korvane.example/de", L"https://pay.example/donate"},
        {"emptied addresses", L"[Misc]\nMSG_ABWebAddress=\nMSG_ABDonateAddress=\n", nullptr,
         nullptr},
        // The shell would run these as programs.
        {"addresses that are no web pages",
         L"[Misc]\nMSG_ABWebAddress=file:///C:/windows/notepad.exe\nMSG_ABDonateAddress=FILE:///C:/"
         L"windows/notepad.exe\n",
         nullptr, nullptr},
    };
    // A click would reach the browser: the recorder stands in for it.
    ClassesDefault http(L"http\\shell\\open\\command", recorder());
    // The https association is needed as well, because one case's donation page starts with https.
    ClassesDefault https(L"https\\shell\\open\\command", recorder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No catalogue at all for the case without a file.
        catalogue = c.file ? std::make_unique<Catalogue>(Catalogue::parse(c.file)) : nullptr;
        const TMessages messages = ResolveMessages(catalogue.get());
        // Only when the catalogue lacks the key can the resolved text be the built-in address.
        if (catalogue && !catalogue->hasKey(L"Misc", L"MSG_ABWebAddress")) {
            EXPECT_EQ(messages.MSG_ABWebAddress, L"www.korvane.example")
                << "a missing key keeps the address";
        }
        open();
        auto& web = get<PaintedStatic>(L"AB_WebValue");
        auto& donate = get<PaintedStatic>(L"AB_Donate");
        // Each link is shown exactly when its case has an address.
        EXPECT_EQ(web.visible(), c.web != nullptr);
        EXPECT_EQ(donate.visible(), c.donate != nullptr);
        if (c.web) {
            EXPECT_EQ(web.caption(), c.web);
        }
        // `click` reports whether the link took the click.
        EXPECT_EQ(web.click(), c.web != nullptr) << "a hidden link cannot be clicked";
        if (c.web) {
            EXPECT_EQ(recorded(), std::wstring(L"http://") + c.web);
        }
        EXPECT_EQ(donate.click(), c.donate != nullptr);
        if (c.donate) {
            EXPECT_EQ(recorded(), c.donate);
        }
        window.reset();
    }
}

TEST_F(SettingsAboutTest, LinksOpenTheWebSiteAndTheDonationPageThroughTheShell) {
    // Clicks reach the recorder instead of a browser.
    ClassesDefault http(L"http\\shell\\open\\command", recorder());
    open();
    ASSERT_TRUE(get<PaintedStatic>(L"AB_WebValue").click());
    EXPECT_EQ(recorded(), L"http://www.korvane.example");
    ASSERT_TRUE(get<PaintedStatic>(L"AB_Donate").click());
    EXPECT_EQ(recorded(), L"http://www.korvane.example/donate");
    // No message box came up for either link.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsAboutTest, HelpOpensTheGuideBesideTheProgramByAPathWithoutBlanks) {
    // `.pdf` files are pointed at a class of the test's own, whose open command is the recorder.
    ClassesDefault pdf(L".pdf", L"KorvaneTest.Guide");
    ClassesDefault viewer(L"KorvaneTest.Guide\\shell\\open\\command", recorder());
    // One program folder holds a blank and one does not.
    for (const wchar_t* programFolder : {L"Program Files\\Korvane", L"Korvane"}) {
        SCOPED_TRACE(testing::Message()
                     << std::string(programFolder, programFolder + wcslen(programFolder)));
        const fs::path installed = folder / programFolder;
        fs::create_directories(installed);
        // A file that only has to exist where the guide is looked for.
        std::ofstream(installed / L"kv.pdf") << "%PDF-1.4\n";
        open((installed / L"korvapp.exe").wstring());
        ASSERT_TRUE(get<Button>(L"AB_ButUserGuide").click());
        const std::wstring opened = recorded();
        EXPECT_TRUE(boxes.empty());
        // Even from the folder with a blank, the path handed over has none. It must still name the
        // same file, which `fs::equivalent` checks.
        EXPECT_EQ(opened.find(L' '), std::wstring::npos)
            << "given to the viewer whole: " << fs::path(opened).string();
        EXPECT_EQ(fs::path(opened).filename(), L"kv.pdf");
        EXPECT_TRUE(fs::equivalent(fs::path(opened), installed / L"kv.pdf"));
        // A path without blanks is passed unchanged.
        if (installed.wstring().find(L' ') == std::wstring::npos) {
            EXPECT_EQ(opened, (installed / L"kv.pdf").wstring()) << "a path without blanks is kept";
        }
        window.reset();
    }
}

TEST_F(SettingsAboutTest, HelpSaysSoWhenTheGuideCannotBeOpened) {
    const fs::path installed = folder / L"Korvane";
    fs::create_directories(installed);
    const std::wstring guide = (installed / L"kv.pdf").wstring();
    struct Case {
        const char* name;
        bool guidePresent;
        const wchar_t* pdfClass;
        std::wstring message;
    };
    const Case cases[] = {
        {"no guide", false, L"KorvaneTest.Guide", L"The user guide " + guide + L" was not found."},
        {"no program for PDF files", true, L"KorvaneTest.NoViewer",
         L"The user guide " + guide + L" cannot be opened: no program for PDF files is set up."},
    };
    // The viewer class is set up for every case; only the `.pdf` association changes per case.
    ClassesDefault viewer(L"KorvaneTest.Guide\\shell\\open\\command", recorder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the second case `.pdf` points at a class given no open command here.
        ClassesDefault pdf(L".pdf", c.pdfClass);
        // Removed every round and written again only when the case wants the guide present.
        fs::remove(installed / L"kv.pdf");
        if (c.guidePresent) std::ofstream(installed / L"kv.pdf") << "%PDF-1.4\n";
        boxes.clear();
        open((installed / L"korvapp.exe").wstring());
        {
            // The one error box is answered OK.
            test::BoxAnswerer answer(IDOK);
            ASSERT_TRUE(get<Button>(L"AB_ButUserGuide").click());
            EXPECT_EQ(answer.answered(), 1);
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.message);
        // The recorder never ran, since no record file appeared.
        EXPECT_FALSE(fs::exists(record)) << "nothing was opened";
        window.reset();
    }
}

}  // namespace
}  // namespace korv::ui
