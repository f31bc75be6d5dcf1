// The file and folder filter dialogs, opened through the main window as the
// Advanced buttons open them and driven by component name from inside their
// modal loop.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "box_answerer.h"
#include "core/data.h"
#include "engine/process.h"
#include "sys/win32/date_format_win32.h"
#include "sys/win32/win32_platform.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/main_form.h"
#include "ui/message_box.h"
#include "ui/message_pump.h"

namespace korv::ui {
namespace {

namespace fs = std::filesystem;

// Registry roots used only by these tests. They are deleted in both SetUp and TearDown, so each
// test starts with nothing stored.
const ConfigKeys kKeys{.root = L"Software\\KorvaneTest\\FilterDialogs",
                       .legacy = L"Software\\KorvaneTest\\FilterLegacy"};

// Returns an empty reading for every path, so a run never finds a photo date.
class NoPhotos final : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

// A failed encoding records a non-fatal test failure and returns 0. The time parts default to
// midnight.
TDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    TDateTime v = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, 0, v));
    return v;
}

// What a test does inside the dialog; run from a thread timer, so that it
// arrives through the dialog's own message loop as a user's input does.
std::function<void()> g_steps;
// A timer set with no window keeps firing every period, so it is killed first, using the id the
// callback received. The steps are taken into a local variable and then run.
void CALLBACK runSteps(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto steps = std::move(g_steps);
    if (steps) steps();
}

// A real drop: a DROPFILES header and a double-null list of paths, as
// Explorer hands it over; the list frees it.
void dropOn(HWND target, const std::vector<std::wstring>& paths) {
    // Each path is followed by a null and a final null is added. For example, {"a", "b"} becomes
    // "a\0b\0\0".
    std::wstring names;
    for (const std::wstring& p : paths) names += p + L'\0';
    names += L'\0';
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    // ASSERT_NE in a void function returns from dropOn only.
    ASSERT_NE(memory, nullptr);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    memcpy(reinterpret_cast<BYTE*>(header) + sizeof(DROPFILES), names.data(),
           names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    ProcessMessages();
}

// A key as the message loop delivers it to the window with the focus.
void press(HWND target, WPARAM key, bool control = false) {
    // Ctrl is set in the thread's key-state table for the length of this one press, as in
    // setControlKey of the list tests.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
    SetFocus(target);
    PostMessageW(target, WM_KEYDOWN, key, 0);
    ProcessMessages();
    // Ctrl is cleared afterwards whether or not it was requested, so no later press sees it down.
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

// Each test gets a temp folder holding three files and a subfolder, a fresh data record, and a
// main window opened on a command-line handover. The filter dialogs are reached only through that
// window.
class FilterDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32.registry.deleteTree(kKeys.root);
        folder = fs::temp_directory_path() / L"korv-filter-dialogs";
        fs::remove_all(folder);
        fs::create_directories(folder / L"Sub");
        for (const wchar_t* name : {L"a.txt", L"b.jpg", L"c.txt"})
            std::ofstream(folder / name) << "data";
    }
    // The window, which was opened over *data, is released before data itself.
    void TearDown() override {
        window.reset();
        data.reset();
        SetMessageBoxObserver(nullptr);
        win32.registry.deleteTree(kKeys.root);
        // The run test makes files read-only, so their attributes are reset before the folder is
        // removed.
        for (const wchar_t* name : {L"a.txt", L"b.jpg", L"c.txt"})
            SetFileAttributesW((folder / name).c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(folder);
    }

    std::wstring path(const wchar_t* name) const { return (folder / name).wstring(); }

    // Builds a new data record and a main window in command-line mode on the given handover.
    // runProcess builds a TProcess from the platform services and executes it, pumping messages
    // through ProcessMessages while it runs. terminate does nothing.
    void open(const std::wstring& handover) {
        data = std::make_unique<TData>(win32.registry, L"fo", L"fi", kKeys);
        MainFormContext context{platform, *data};
        context.photo = &photos;
        context.mode = StartMode::CommandLine;
        context.commandLine = handover;
        context.runProcess = [this](TData& d, korv::RunListener& listener) {
            ProcessServices services{win32.fs,   win32.tz, win32.clock, win32.random,
                                     dateFormat, photos,   nullptr};
            TProcess process(d.F_FI, d.F_FO, d.F_Env, services, {&listener}, ProcessMessages);
            return process.Execute();
        };
        context.terminate = [] {};
        window = std::make_unique<TMN_Form>(std::move(context));
        ASSERT_TRUE(window->Create());
        window->Show();
    }
    // The handover names only a.txt, in the same "0|path|" shape that the run test uses with three
    // paths.
    void openOnOneFile() { open(L"0|" + path(L"a.txt") + L"|"); }

    // A dynamic_cast to a reference throws std::bad_cast if the form is not a Dialog.
    Dialog& dialog(bool fileSide) {
        return dynamic_cast<Dialog&>(fileSide ? window->fileFilterForm()
                                              : window->folderFilterForm());
    }
    // Shows a dialog, runs `steps` inside it and returns how it ended;
    // -1 when the steps left it open (it is then cancelled).
    int show(bool fileSide, const std::function<void(Dialog&)>& steps) {
        Dialog& d = dialog(fileSide);
        // The lambda captures d and steps by reference. This is sound because show does not return
        // until the dialog has ended, and the steps run inside it.
        g_steps = [&] {
            steps(d);
            if (d.isModal()) d.endModal(-1);
        };
        // The timer is armed before ShowFileFilter or ShowFolderFilter is called, because those
        // calls return only when the dialog ends; the timer then fires from the dialog's modal
        // loop.
        SetTimer(nullptr, 0, 0, runSteps);
        return fileSide ? window->ShowFileFilter() : window->ShowFolderFilter();
    }
    // Presses OK and answers the box a failed check shows; the box's text,
    // or empty when none came.
    static std::wstring pressOK(Dialog& d, const std::wstring& prefix) {
        std::wstring shown;
        // shown starts empty, so an OK that passes its checks, and shows no box, returns an empty
        // string.
        SetMessageBoxObserver([&](const std::wstring& text, bool) { shown = text; });
        {
            test::BoxAnswerer answer(IDOK);
            d.get<Button>(prefix + L"ButOK").click();
        }
        SetMessageBoxObserver(nullptr);
        return shown;
    }
    // Returns column 0 of every row in displayed order, which is how the tests see the sorting.
    static std::vector<std::wstring> rows(Dialog& d, const std::wstring& prefix) {
        auto& list = d.get<ListView>(prefix + L"NameList");
        std::vector<std::wstring> out;
        for (int i = 0; i < list.rowCount(); ++i) out.push_back(list.cell(i, 0));
        return out;
    }

    Win32Platform win32;
    // platform is declared after win32, so win32 is already constructed when platform is built
    // from its parts.
    Platform platform{win32.fs, win32.tz, win32.registry, win32.clock, win32.random};
    Win32DateFormat dateFormat;
    NoPhotos photos;
    std::unique_ptr<TData> data;
    std::unique_ptr<TMN_Form> window;
    fs::path folder;
};

// Each show loads the controls from the stored record, and the dialog opens on the Attributes tab
// even when the last show was left on another tab.
TEST_F(FilterDialogTest, EachShowStartsFromTheRecordOnTheAttributesTab) {
    openOnOneFile();
    TFIF& f = data->F_FI.F_Filter;
    f.F_DT = true;
    f.F_DTList = 54;
    f.F_DTDateMin = at(2015, 6, 1);
    f.F_DTTimeMin = at(2020, 1, 1, 12, 30, 15);
    f.F_Size = true;
    f.F_SizeList = 71;
    f.F_SizeMin = 4000000000u;  // stored unsigned, beyond what the field accepts
    f.F_UnitList = 99;          // no such unit: the first entry is taken
    f.F_Hidden = cbChecked;
    f.F_NameInclude = false;
    // The dialog is expected to list these as *.tmp, b.doc, C:\Data\*.*, so b sorts before C
    // without regard to case.
    f.F_NameList = {L"*.tmp", L"C:\\Data\\*.*", L"b.doc"};

    // A second pass proves that the state is loaded anew on each show rather than kept from the
    // first show.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(
            show(true,
                 [&](Dialog& d) {
                     RECT client{};
                     GetClientRect(d.hwnd(), &client);
                     // The client size is the design size passed through d.scale.
                     EXPECT_EQ(client.right, d.scale(448));
                     EXPECT_EQ(client.bottom, d.scale(362));
                     EXPECT_EQ(d.caption(), L"Configure File Filter");
                     EXPECT_EQ(d.get<TabControl>(L"FIF_Interface").activePage(),
                               &d.get<TabPage>(L"FIF_TSAttributes"));
                     EXPECT_TRUE(d.get<CheckBox>(L"FIF_DT").checked());
                     EXPECT_EQ(d.get<ComboList>(L"FIF_DTList").selectedCode(), 54);
                     EXPECT_EQ(d.get<DateTimePicker>(L"FIF_DTDateMin").value(), at(2015, 6, 1));
                     // Only the time of day is compared, with a tolerance of 1e-9 of a day.
                     EXPECT_NEAR(TimeOf(d.get<DateTimePicker>(L"FIF_DTTimeMin").value()),
                                 TimeOf(at(2020, 1, 1, 12, 30, 15)), 1e-9);
                     // The stored unsigned value is shown as it is, even though OK accepts at most
                     // 2147483647 (see the "largest size" case).
                     EXPECT_EQ(d.get<Edit>(L"FIF_SizeMin").text(), L"4000000000");
                     auto& units = d.get<ComboList>(L"FIF_UnitList");
                     // The unit code 99 matches no entry, so index 0, "Bytes", is selected.
                     EXPECT_EQ(units.selectedIndex(), 0);
                     EXPECT_EQ(units.itemText(0), L"Bytes");
                     EXPECT_EQ(units.itemText(2), L"MBytes");
                     EXPECT_EQ(d.get<CheckBox>(L"FIF_Hidden").state(), CheckState::Checked);
                     // ReadOnly was not set above, and the default record shows it grayed.
                     EXPECT_EQ(d.get<CheckBox>(L"FIF_ReadOnly").state(), CheckState::Grayed);
                     // F_NameInclude is false, so the Exclude radio button is the checked one.
                     EXPECT_TRUE(d.get<RadioButton>(L"FIF_NameExclude").checked());
                     EXPECT_EQ(d.get<RadioButton>(L"FIF_NameInclude").caption(),
                               L"&Include all files, except");
                     // Shown sorted by text.
                     EXPECT_EQ(rows(d, L"FIF_"),
                               (std::vector<std::wstring>{L"*.tmp", L"b.doc", L"C:\\Data\\*.*"}));
                     // Leave it on the other tab: the next show starts on Attributes again.
                     d.get<TabControl>(L"FIF_Interface").choose(d.get<TabPage>(L"FIF_TSNames"));
                     d.get<Button>(L"FIF_ButCancel").click();
                 }),
            IDCANCEL);
    }
    // The folder side has its own captions and has no size controls and no NameGroup box at all;
    // find returns nullptr for those.
    EXPECT_EQ(show(false,
                   [&](Dialog& d) {
                       EXPECT_EQ(d.caption(), L"Configure Folder Filter");
                       EXPECT_EQ(d.get<RadioButton>(L"FOF_NameInclude").caption(),
                                 L"Include all folders, except");
                       EXPECT_EQ(d.get<TabPage>(L"FOF_TSNames").caption(), L"Foldernames");
                       EXPECT_EQ(d.find(L"FOF_Size"), nullptr);
                       EXPECT_EQ(d.find(L"FOF_NameGroup"), nullptr);
                       // Esc posted to the OK button cancels the dialog, which gives IDCANCEL.
                       PostMessageW(d.get<Button>(L"FOF_ButOK").hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
                       ProcessMessages();
                   }),
              IDCANCEL);
}

TEST_F(FilterDialogTest, EnablingFollowsTheBoxesTheTestsAndTheVolume) {
    openOnOneFile();
    // F_IntNTFS decides whether Compress and Index can be enabled, so each test runs once with it
    // off and once with it on.
    for (bool ntfs : {false, true}) {
        data->F_Env.F_IntNTFS = ntfs;
        show(true, [&](Dialog& d) {
            // find is used without a null check, so every name passed here must exist on the file
            // side.
            auto on = [&](const wchar_t* name) { return d.find(name)->enabled(); };
            // With every option box off, all the dependent controls start disabled, while
            // NameGroup is enabled from the start.
            for (const wchar_t* name :
                 {L"FIF_DTList", L"FIF_DTDateMin", L"FIF_DTTimeMax", L"FIF_SizeList",
                  L"FIF_SizeMin", L"FIF_UnitList", L"FIF_ReadOnly", L"FIF_Compress",
                  L"FIF_NameInclude", L"FIF_NameList"})
                EXPECT_FALSE(on(name)) << name;
            EXPECT_TRUE(on(L"FIF_NameGroup"));

            d.get<CheckBox>(L"FIF_DT").click();
            // For the codes marked upper, the maximum date, the maximum time and the operator
            // label are enabled; for the others only the minimum stays enabled. Code 57 is checked
            // on the folder side, where it disables the maximum date.
            struct {
                int code;
                bool upper;
            } dateTests[] = {{50, true},  {51, false}, {52, false}, {53, true},
                             {55, false}, {56, true},  {58, false}};
            for (const auto& t : dateTests) {
                d.get<ComboList>(L"FIF_DTList").choose(t.code);
                EXPECT_TRUE(on(L"FIF_DTDateMin")) << t.code;
                EXPECT_EQ(on(L"FIF_DTDateMax"), t.upper) << t.code;
                EXPECT_EQ(on(L"FIF_DTTimeMax"), t.upper) << t.code;
                EXPECT_EQ(on(L"FIF_LDTOperator"), t.upper) << t.code;
            }
            d.get<CheckBox>(L"FIF_Size").click();
            // Of the size codes, only 70 enables the maximum size and its operator label.
            for (int code : {70, 71, 72}) {
                d.get<ComboList>(L"FIF_SizeList").choose(code);
                EXPECT_TRUE(on(L"FIF_SizeMin"));
                EXPECT_EQ(on(L"FIF_SizeMax"), code == 70) << code;
                EXPECT_EQ(on(L"FIF_LSizeOperator"), code == 70) << code;
            }
            d.get<CheckBox>(L"FIF_Attribute").click();
            for (const wchar_t* name :
                 {L"FIF_ReadOnly", L"FIF_Hidden", L"FIF_Archive", L"FIF_System"})
                EXPECT_TRUE(on(name)) << name;
            // Compress and Index follow the volume flag; the other attribute boxes are enabled
            // either way.
            EXPECT_EQ(on(L"FIF_Compress"), ntfs);
            EXPECT_EQ(on(L"FIF_Index"), ntfs);
            d.get<CheckBox>(L"FIF_Name").click();
            EXPECT_TRUE(on(L"FIF_NameList"));
            EXPECT_TRUE(on(L"FIF_NameExclude"));
            d.get<Button>(L"FIF_ButCancel").click();
        });
    }
    show(false, [&](Dialog& d) {
        d.get<CheckBox>(L"FOF_Attribute").click();
        // The loop left F_IntNTFS true, so the folder side's Index box is checked here with NTFS
        // on.
        EXPECT_TRUE(d.get<CheckBox>(L"FOF_Index").enabled());
        d.get<CheckBox>(L"FOF_DT").click();
        d.get<ComboList>(L"FOF_DTList").choose(57);
        EXPECT_FALSE(d.get<DateTimePicker>(L"FOF_DTDateMax").enabled());
        d.get<Button>(L"FOF_ButCancel").click();
    });
}

TEST_F(FilterDialogTest, OkChecksTheValuesFirstAndAFailureKeepsTheEdits) {
    openOnOneFile();
    const std::wstring numerical = L"Please enter a numerical value",
                       dates = L"Date and time : Min value > Max value",
                       sizes = L"Size : Please check min and max values";
    using Setup = std::function<void(Dialog&, const std::wstring& prefix)>;
    // Sets only the field and clicks no checkbox, so "abc" typed while Use size is off still fails
    // the numeric check.
    auto text = [](const wchar_t* field, const wchar_t* value) {
        return [=](Dialog& d, const std::wstring& p) { d.get<Edit>(p + field).setText(value); };
    };
    // The same value goes into the date picker and the time picker. With equal bounds at 12:00 the
    // check passes, but an upper bound of 11:59:59 fails with the dates message, so date and time
    // are compared together.
    auto dateTest = [](int code, TDateTime low, TDateTime high) {
        return [=](Dialog& d, const std::wstring& p) {
            d.get<CheckBox>(p + L"DT").click();
            d.get<ComboList>(p + L"DTList").choose(code);
            d.get<DateTimePicker>(p + L"DTDateMin").userChange(low, true);
            d.get<DateTimePicker>(p + L"DTTimeMin").userChange(low, true);
            d.get<DateTimePicker>(p + L"DTDateMax").userChange(high, true);
            d.get<DateTimePicker>(p + L"DTTimeMax").userChange(high, true);
        };
    };
    auto sizeTest = [](int code, const wchar_t* min, const wchar_t* max) {
        return [=](Dialog& d, const std::wstring& p) {
            d.get<CheckBox>(p + L"Size").click();
            d.get<ComboList>(p + L"SizeList").choose(code);
            d.get<Edit>(p + L"SizeMin").setText(min);
            d.get<Edit>(p + L"SizeMax").setText(max);
        };
    };
    // The rows are added straight to the list, without in-place editing.
    auto entries = [](bool exclude, std::vector<std::wstring> typed) {
        return [=](Dialog& d, const std::wstring& p) {
            d.get<CheckBox>(p + L"Name").click();
            if (exclude) d.get<RadioButton>(p + L"NameExclude").click();
            auto& list = d.get<ListView>(p + L"NameList");
            for (const std::wstring& t : typed) list.addRow({t});
        };
    };
    // "Exclude" while "Use filenames" is off, as a stored filter can have it.
    auto excludeWithNamesOff = [](Dialog& d, const std::wstring& p) {
        // This puts the radio buttons into a state the user cannot reach, with Exclude on while
        // Use filenames is off.
        d.get<RadioButton>(p + L"NameInclude").setChecked(false);
        d.get<RadioButton>(p + L"NameExclude").setChecked(true);
    };
    // Valid numbers run from 0 to 2147483647; "-5", an empty field and 2147483648 all fail. Mask
    // positions count from 1 and point at the "[". For example, in "C:\Da[ta\*.txt" the "[" is the
    // sixth character, so the position is 6.
    struct Case {
        const char* what;
        bool fileSide;
        Setup setup;
        std::wstring message;  // empty: OK passes
    } cases[] = {
        {"size text abc while Use size is off", true, text(L"SizeMin", L"abc"), numerical},
        {"negative size", true, text(L"SizeMax", L"-5"), numerical},
        {"size beyond 32 bits signed", true, text(L"SizeMin", L"2147483648"), numerical},
        {"empty size", true, text(L"SizeMax", L""), numerical},
        {"largest size", true, text(L"SizeMin", L"2147483647"), L""},
        {"modified between, equal bounds", true,
         dateTest(53, at(2015, 6, 1, 12), at(2015, 6, 1, 12)), L""},
        {"modified between, upper one second less", true,
         dateTest(53, at(2015, 6, 1, 12), at(2015, 6, 1, 11, 59, 59)), dates},
        {"created before ignores the upper bound", true,
         dateTest(51, at(2016, 1, 1), at(2015, 1, 1)), L""},
        {"size between 100 and 50", true, sizeTest(70, L"100", L"50"), sizes},
        {"size greater 100 with 50 beside", true, sizeTest(72, L"100", L"50"), L""},
        {"exclude all with an empty list, names off", true, excludeWithNamesOff,
         L"Exception list : Impossible to exclude all files"},
        {"unclosed set in the name part", true, entries(false, {L"*.txt", L"C:\\Data\\[ab.txt"}),
         L"Exception list : The mask \"C:\\Data\\[ab.txt\" is not valid at position 9"},
        {"unclosed set in the folder part", true, entries(false, {L"C:\\Da[ta\\*.txt"}),
         L"Exception list : The mask \"C:\\Da[ta\\*.txt\" is not valid at position 6"},
        {"accessed between, lower a day later", false, dateTest(56, at(2015, 6, 2), at(2015, 6, 1)),
         dates},
        {"accessed after, lower a day later", false, dateTest(58, at(2015, 6, 2), at(2015, 6, 1)),
         L""},
        {"exclude all folders with an empty list", false, excludeWithNamesOff,
         L"Exception list : Impossible to exclude all folders"},
        {"folder mask with an unclosed set", false, entries(true, {L"C:\\[Temp"}),
         L"Exception list : The mask \"C:\\[Temp\" is not valid at position 4"},
        {"folder entries", false, entries(true, {L"*\\Temp", L"C:\\Windows\\"}), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are reset to their defaults so that no case sees what an earlier OK stored.
        data->F_FI.F_Filter = TFIF{};
        data->F_FO.F_Filter = TFOF{};
        const std::wstring prefix = c.fileSide ? L"FIF_" : L"FOF_";
        int code = show(c.fileSide, [&](Dialog& d) {
            c.setup(d, prefix);
            EXPECT_EQ(pressOK(d, prefix), c.message);
            if (!c.message.empty()) {
                EXPECT_TRUE(d.isModal()) << "a failed check keeps the dialog open";
                d.get<Button>(prefix + L"ButCancel").click();
            }
        });
        // A failing case ends through its Cancel click, while a passing one ends with OK.
        EXPECT_EQ(code, c.message.empty() ? IDOK : IDCANCEL);
    }
    // The malformed entry is shown, selected, on its tab.
    show(true, [&](Dialog& d) {
        // "a[" sorts before "b", so the bad entry is row 0. After the failed OK the dialog
        // switches to the Names tab and selects that row.
        entries(false, {L"a[", L"b"})(d, L"FIF_");
        pressOK(d, L"FIF_");
        EXPECT_EQ(d.get<TabControl>(L"FIF_Interface").activePage(),
                  &d.get<TabPage>(L"FIF_TSNames"));
        EXPECT_EQ(d.get<ListView>(L"FIF_NameList").selectedRows(), std::vector<int>{0});
        d.get<Button>(L"FIF_ButCancel").click();
    });
}

TEST_F(FilterDialogTest, OnlyOkStoresAndOnlyAChangeMarksTheOptionsChanged) {
    openOnOneFile();
    ASSERT_FALSE(data->F_Env.F_RunChanged);
    // A copy of the record, compared whole afterwards through operator==.
    const TFIF before = data->F_FI.F_Filter;

    // Cancel, the close box: nothing stored, but the place is kept.
    show(true, [&](Dialog& d) {
        d.get<CheckBox>(L"FIF_Size").click();
        d.get<CheckBox>(L"FIF_Name").click();
        d.get<ListView>(L"FIF_NameList").addRow({L"*.bak"});
        d.moveTo(123, 45);
        d.get<Button>(L"FIF_ButCancel").click();
    });
    // Cancel leaves both the record and the changed flag untouched, but it still stores the
    // dialog's position.
    EXPECT_EQ(data->F_FI.F_Filter, before);
    EXPECT_FALSE(data->F_Env.F_RunChanged);
    RECT r = dialog(true).windowRect();
    // The position is stored as "top,left,0,0". For example, a window at left 123 stores
    // "<top>,123,0,0".
    EXPECT_EQ(data->F_Settings.F_PosFIF,
              std::to_wstring(r.top) + L"," + std::to_wstring(r.left) + L",0,0");
    EXPECT_EQ(r.left, 123);
    // The close box on the folder side also stores a position.
    show(false, [&](Dialog& d) { d.close(); });
    EXPECT_FALSE(data->F_Settings.F_PosFOF.empty());

    // The next show is placed where the last one closed.
    show(true, [&](Dialog& d) {
        // The dialog reopens at the stored left of 123. The cancelled Size click and the *.bak
        // entry are gone.
        EXPECT_EQ(d.windowRect().left, 123);
        EXPECT_FALSE(d.get<CheckBox>(L"FIF_Size").checked());
        EXPECT_TRUE(rows(d, L"FIF_").empty());
        d.get<Button>(L"FIF_ButOK").click();
    });
    EXPECT_EQ(data->F_FI.F_Filter, before);
    // Pressing OK with nothing changed neither sets the changed flag nor enables Apply.
    EXPECT_FALSE(data->F_Env.F_RunChanged) << "OK without a change";
    EXPECT_FALSE(window->form().get<Button>(L"MN_ButApply").enabled());

    // A changed exception list alone is a change; entries lose a trailing "\".
    EXPECT_EQ(show(true,
                   [&](Dialog& d) {
                       d.get<ListView>(L"FIF_NameList").addRow({L"C:\\Temp\\"});
                       d.get<Button>(L"FIF_ButOK").click();
                   }),
              IDOK);
    EXPECT_EQ(data->F_FI.F_Filter.F_NameList, std::vector<std::wstring>{L"C:\\Temp"});
    EXPECT_TRUE(data->F_Env.F_RunChanged);
    EXPECT_TRUE(window->form().get<Button>(L"MN_ButApply").enabled());

    // Every option control counts, even when set back.
    data->F_Env.F_RunChanged = false;
    show(false, [&](Dialog& d) {
        // The box is clicked twice, so it ends where it started, yet the flag is still set.
        d.get<CheckBox>(L"FOF_Attribute").click();
        d.get<CheckBox>(L"FOF_Attribute").click();
        d.get<Button>(L"FOF_ButOK").click();
    });
    EXPECT_TRUE(data->F_Env.F_RunChanged);

    // What OK stores, field by field.
    show(true, [&](Dialog& d) {
        d.get<CheckBox>(L"FIF_DT").click();
        d.get<ComboList>(L"FIF_DTList").choose(55);
        d.get<DateTimePicker>(L"FIF_DTDateMin").userChange(at(2014, 3, 4, 5, 6, 7), true);
        d.get<DateTimePicker>(L"FIF_DTTimeMin").userChange(at(2019, 9, 9, 8, 9, 10), true);
        d.get<CheckBox>(L"FIF_Size").click();
        d.get<ComboList>(L"FIF_SizeList").choose(72);
        d.get<Edit>(L"FIF_SizeMin").setText(L"12");
        d.get<ComboList>(L"FIF_UnitList").choose(82);
        d.get<CheckBox>(L"FIF_Attribute").click();
        d.get<CheckBox>(L"FIF_Archive").click();  // grayed -> unchecked
        d.get<CheckBox>(L"FIF_NameGroup").click();
        d.get<CheckBox>(L"FIF_Name").click();
        d.get<Button>(L"FIF_ButOK").click();
    });
    const TFIF& f = data->F_FI.F_Filter;
    EXPECT_TRUE(f.F_DT);
    EXPECT_EQ(f.F_DTList, 55u);
    // Only the date part of the minimum date is stored, so the time 05:06:07 is dropped.
    EXPECT_EQ(f.F_DTDateMin, at(2014, 3, 4));
    // Only the time of day of the minimum time is stored.
    EXPECT_EQ(f.F_DTTimeMin, TimeOf(at(2019, 9, 9, 8, 9, 10)));
    EXPECT_TRUE(f.F_Size);
    EXPECT_EQ(f.F_SizeList, 72u);
    EXPECT_EQ(f.F_SizeMin, 12u);
    EXPECT_EQ(f.F_UnitList, 82u);
    EXPECT_TRUE(f.F_Attribute);
    EXPECT_EQ(f.F_Archive, cbUnchecked);
    EXPECT_EQ(f.F_Hidden, cbGrayed);
    EXPECT_TRUE(f.F_NameGroup);
    EXPECT_TRUE(f.F_Name);
    // Include stays the default because Exclude was never clicked.
    EXPECT_TRUE(f.F_NameInclude);
}

TEST_F(FilterDialogTest, ListCommandsAndTheirKeys) {
    openOnOneFile();
    // The list starts with two entries, so the inserts and renames below have neighbours to sort
    // between.
    data->F_FI.F_Filter.F_NameList = {L"m.txt", L"z.txt"};
    show(true, [&](Dialog& d) {
        d.get<TabControl>(L"FIF_Interface").choose(d.get<TabPage>(L"FIF_TSNames"));
        d.get<CheckBox>(L"FIF_Name").click();
        auto& list = d.get<ListView>(L"FIF_NameList");
        // Types into the open in-place editor and ends the edit with Enter. A failed ASSERT_NE
        // returns only from this lambda.
        auto typeInto = [&](const wchar_t* text) {
            HWND editor = reinterpret_cast<HWND>(
                SendMessageW(list.hwnd(), LVM_GETEDITCONTROL, 0, 0));
            ASSERT_NE(editor, nullptr) << "no entry is being edited";
            SetWindowTextW(editor, text);
            PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
            ProcessMessages();
        };
        // A non-null editor handle means an entry is being edited at that moment.
        auto editing = [&] { return SendMessageW(list.hwnd(), LVM_GETEDITCONTROL, 0, 0) != 0; };

        // Ins adds one "New item..." and opens it; a second Ins adds nothing.
        press(list.hwnd(), VK_INSERT);
        // The first Ins both adds the entry and opens it for editing. Esc then cancels only the
        // edit: the new row stays and the dialog stays modal.
        EXPECT_TRUE(editing());
        PostMessageW(reinterpret_cast<HWND>(SendMessageW(list.hwnd(), LVM_GETEDITCONTROL, 0, 0)),
                     WM_KEYDOWN, VK_ESCAPE, 0);
        ProcessMessages();
        EXPECT_TRUE(d.isModal()) << "Esc in the editor ends the edit only";
        // A second Ins adds nothing while a "New item..." entry already exists, and it opens no
        // editor.
        press(list.hwnd(), VK_INSERT);
        EXPECT_FALSE(editing());
        // The rows sort without regard to case, so "New item..." falls between m.txt and z.txt.
        EXPECT_EQ(rows(d, L"FIF_"),
                  (std::vector<std::wstring>{L"m.txt", L"New item...", L"z.txt"}));

        // F2 opens the first selected entry; the new text moves to its sorted place.
        list.setSelected(-1, false);
        // Rows 1 and 2 are selected and the focus is on row 0. Here F2 opens the first selected
        // row, "New item...", not the focused one.
        list.setSelected(1, true);
        list.setSelected(2, true);
        list.setFocusedRow(0);
        press(list.hwnd(), VK_F2);
        typeInto(L"a.txt");
        // The renamed text "a.txt" sorts to row 0, and the selection moves with it.
        EXPECT_EQ(rows(d, L"FIF_"), (std::vector<std::wstring>{L"a.txt", L"m.txt", L"z.txt"}));
        ASSERT_FALSE(list.selectedRows().empty());
        EXPECT_EQ(list.selectedRows().front(), 0) << "the renamed entry stays selected";

        // Ctrl+A selects all; Del deletes the selection, but not while
        // another control has the focus.
        list.setSelected(-1, false);
        press(list.hwnd(), 'A', true);
        EXPECT_EQ(list.selectedRows().size(), 3u);
        // Row 0 is deselected so that Del removes only m.txt and z.txt, leaving a.txt.
        list.setSelected(0, false);
        auto& size = d.get<Edit>(L"FIF_SizeMin");
        // The caret is put at the start of the size field, so Delete removes the field's "0" and
        // leaves the list alone.
        SendMessageW(size.hwnd(), EM_SETSEL, 0, 0);
        press(size.hwnd(), VK_DELETE);  // deletes the "0" in the field
        EXPECT_EQ(list.rowCount(), 3);
        // "0" is restored because an empty size field would fail the numeric check when OK is
        // pressed at the end.
        size.setText(L"0");
        press(list.hwnd(), VK_DELETE);
        EXPECT_EQ(rows(d, L"FIF_"), std::vector<std::wstring>{L"a.txt"});

        // The context menu's entries, and what each enables.
        list.setSelected(-1, false);
        // The menu item's handler is called directly, without opening the menu. It adds an entry
        // and opens it for editing.
        d.get<MenuItem>(L"FIF_PopupAdd").onClick();
        typeInto(L"b.txt");
        EXPECT_EQ(rows(d, L"FIF_"), (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
        // The Esc is queued first, so it is already waiting when the menu's own loop starts and
        // closes the menu. The enabled states read afterwards are the ones set when the menu
        // opened.
        auto menuStates = [&] {
            // The menu opens for real; the Esc waiting in the queue closes it.
            PostMessageW(list.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
            SendMessageW(list.hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.hwnd()),
                         MAKELPARAM(-1, -1));
            std::vector<bool> states;
            for (const wchar_t* name : {L"FIF_PopupAdd", L"FIF_PopupDelete", L"FIF_PopupRename",
                                        L"FIF_PopupAll", L"FIF_PopupClear"})
                states.push_back(d.get<MenuItem>(name).enabled());
            return states;
        };
        // With one row selected every entry is enabled. With two rows Rename is disabled, and with
        // none Delete and Rename are disabled.
        list.setSelected(-1, false);
        list.setSelected(0, true);
        EXPECT_EQ(menuStates(), (std::vector<bool>{true, true, true, true, true}));
        list.setSelected(1, true);
        EXPECT_EQ(menuStates(), (std::vector<bool>{true, true, false, true, true}));
        list.setSelected(-1, false);
        EXPECT_EQ(menuStates(), (std::vector<bool>{true, false, false, true, true}));
        d.get<MenuItem>(L"FIF_PopupRename").onClick();  // nothing selected: nothing to edit
        EXPECT_FALSE(editing());
        // After Clear the list is empty, so All and Clear are disabled as well and only Add stays
        // enabled.
        d.get<MenuItem>(L"FIF_PopupClear").onClick();
        EXPECT_EQ(list.rowCount(), 0);
        EXPECT_EQ(menuStates(), (std::vector<bool>{true, false, false, false, false}));
        d.get<Button>(L"FIF_ButOK").click();
    });
    // OK stores the emptied list.
    EXPECT_TRUE(data->F_FI.F_Filter.F_NameList.empty());
}

TEST_F(FilterDialogTest, DroppedFilesAndFoldersBecomeEntries) {
    openOnOneFile();
    const std::wstring dir = folder.wstring();
    const std::wstring sub = path(L"Sub");
    show(true, [&](Dialog& d) {
        HWND list = d.get<ListView>(L"FIF_NameList").hwnd();
        // An existing entry in upper case: dropping a.txt later adds nothing beside it, so the
        // match ignores case.
        d.get<ListView>(L"FIF_NameList").addRow({dir + L"\\A.TXT"});
        // A drive root ends in "\\" already: its entry has no second one.
        dropOn(list, {path(L"a.txt"), path(L"b.jpg"), sub, L"C:\\"});
        d.get<CheckBox>(L"FIF_NameGroup").click();
        dropOn(list, {path(L"b.jpg"), path(L"c.txt"), sub, dir + L"\\noext", L"C:\\"});
        EXPECT_EQ(rows(d, L"FIF_"),
                  (std::vector<std::wstring>{L"C:\\*", L"C:\\*.*", dir + L"\\*", dir + L"\\*.jpg",
                                             dir + L"\\*.txt", dir + L"\\A.TXT", dir + L"\\b.jpg",
                                             sub + L"\\*", sub + L"\\*.*"}));
        d.get<Button>(L"FIF_ButCancel").click();
    });
    // On the folder side a dropped file yields its folder: a.txt and c.txt both give dir, but only
    // once. The upper-cased Sub matches the existing Sub entry and is not added again.
    show(false, [&](Dialog& d) {
        HWND list = d.get<ListView>(L"FOF_NameList").hwnd();
        d.get<ListView>(L"FOF_NameList").addRow({sub});
        std::wstring upper = sub;
        for (wchar_t& c : upper) c = towupper(c);
        dropOn(list, {path(L"a.txt"), path(L"c.txt"), upper});
        EXPECT_EQ(rows(d, L"FOF_"), (std::vector<std::wstring>{dir, path(L"Sub")}));
        d.get<Button>(L"FOF_ButCancel").click();
    });
}

TEST_F(FilterDialogTest, ARunExcludesExactlyWhatTheDialogsFilterSays) {
    // The handover names all three files, so the run has three candidates.
    open(L"0|" + path(L"a.txt") + L"|" + path(L"b.jpg") + L"|" + path(L"c.txt") + L"|");
    // Every .txt file in the folder is left alone: a dropped file, grouped.
    EXPECT_EQ(show(true,
                   [&](Dialog& d) {
                       d.get<CheckBox>(L"FIF_Name").click();
                       d.get<CheckBox>(L"FIF_NameGroup").click();
                       dropOn(d.get<ListView>(L"FIF_NameList").hwnd(), {path(L"a.txt")});
                       d.get<Button>(L"FIF_ButOK").click();
                   }),
              IDOK);
    auto& readOnly = window->form().get<CheckBox>(L"FI_ReadOnly");
    // The check box has three states. It is clicked up to three times until it reads Checked, and
    // the assertion guards against it never getting there.
    for (int i = 0; i < 3 && readOnly.state() != CheckState::Checked; ++i) readOnly.click();
    ASSERT_EQ(readOnly.state(), CheckState::Checked);
    // Apply runs the process through the context's runProcess, using the stored filter.
    ASSERT_TRUE(window->form().get<Button>(L"MN_ButApply").click());

    auto isReadOnly = [&](const wchar_t* name) {
        return (GetFileAttributesW(path(name).c_str()) & FILE_ATTRIBUTE_READONLY) != 0;
    };
    // Only b.jpg gets the read-only attribute. Both .txt files are counted as excluded and b.jpg
    // as the one success.
    EXPECT_TRUE(isReadOnly(L"b.jpg"));
    EXPECT_FALSE(isReadOnly(L"a.txt"));
    EXPECT_FALSE(isReadOnly(L"c.txt"));
    EXPECT_EQ(data->F_Env.F_RunFIExclude, 2u);
    EXPECT_EQ(data->F_Env.F_RunFISuccess, 1u);
}

}  // namespace
}  // namespace korv::ui
