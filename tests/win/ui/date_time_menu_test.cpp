// The date/time menu of the date-row pickers and the copy buttons, in the
// real main window: the menu is opened with a right click and read and
// chosen from while the system shows it; pickers and records are read back.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "box_answerer.h"
#include "core/data.h"
#include "engine/process.h"
#include "lang/catalogue.h"
#include "sys/win32/win32_platform.h"
#include "tests/support/manual_clock.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/main_form.h"
#include "ui/message_box.h"

namespace korv::ui {
namespace {

namespace fs = std::filesystem;

// Registry locations for the data under test; SetUp and TearDown wipe the root, so saved settings
// never carry over between tests.
const ConfigKeys kKeys{.root = L"Software\\KorvaneTest\\DateTimeMenu",
                       .legacy = L"Software\\KorvaneTest\\Legacy"};

// Builds a local date and time to compare with picker values and records; a failed encoding is
// reported as a test failure.
TDateTime at(int y, int mo, int d, int h, int mi, int s) {
    TDateTime v = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, 0, v));
    return v;
}

// Photo date source that returns an empty reading for every path, so the photo row holds only what
// the tests set.
class NoPhotos final : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

// What a shown popup menu offered, and which entry to pick from it.
struct MenuVisit {
    std::vector<std::wstring> shown;
    std::wstring choose;  // empty: close the menu
    bool seen = false;
};
// Set only while rightClick runs; a thread timer callback receives no context, so the visit is
// reached through this global.
MenuVisit* g_visit = nullptr;

// Runs inside the menu's own message loop: reads the entries of the menu
// window and then picks one with the keyboard, as a user would, or closes it.
void CALLBACK ReadShownMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    // The popup menu window class; until one exists the callback returns and the timer fires again
    // 20 ms later.
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !g_visit) return;
    // MN_GETHMENU yields the menu handle behind the menu window, which GetMenuStringW and
    // GetMenuState need.
    auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    if (!menu) return;
    // The timer stops as soon as a menu is found, so each visit reads and answers the menu once.
    KillTimer(nullptr, timer);
    g_visit->seen = true;
    int pick = -1;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        std::wstring entry = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR
                                 ? L"-"
                                 : text;
        // If the same text appears twice, the later entry is picked.
        if (entry == g_visit->choose) pick = i;
        g_visit->shown.push_back(entry);
    }
    // No entry matched `choose`, for example when it is empty, so the menu closes without running
    // a command.
    if (pick < 0) {
        EndMenu();
        return;
    }
    // The first down arrow highlights entry 0, so pick + 1 presses land on entry pick: with pick
    // 2, three presses reach the third entry. Keys are posted, so the menu loop handles them in
    // order after this callback returns.
    for (int i = 0; i <= pick; ++i) PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(popup, WM_CHAR, L'\r', 0);
}

// The six entries every date or time picker's menu starts with, in the order shown.
const std::vector<std::wstring> kNowItems = {L"Date and time Now", L"Date Now",
                                             L"Time Now",          L"All Date and time Now",
                                             L"All Date Now",      L"All Time Now"};
// Copy entries are named after the row copied from and follow the Now items in the menu.
constexpr wchar_t kCopyCreated[] = L"Copy Created date and time value";
constexpr wchar_t kCopyModified[] = L"Copy Modified date and time value";
constexpr wchar_t kCopyAccessed[] = L"Copy Accessed date and time value";
constexpr wchar_t kCopyPhoto[] = L"Copy Photo date and time value";

// Every date and time picker of both pages; seed numbers them 1 to 14 in this order.
const std::vector<std::wstring> kPickers = {
    L"FI_CreatedDate",  L"FI_CreatedTime",  L"FI_ModifiedDate", L"FI_ModifiedTime",
    L"FI_AccessedDate", L"FI_AccessedTime", L"FI_PhotoDate",    L"FI_PhotoTime",
    L"FO_CreatedDate",  L"FO_CreatedTime",  L"FO_ModifiedDate", L"FO_ModifiedTime",
    L"FO_AccessedDate", L"FO_AccessedTime"};

class DateTimeMenuTest : public ::testing::Test {
protected:
    // Gives each test a fresh registry root and a temp folder holding a.txt and an empty Sub. It
    // also sets the manual clock to 2024-05-06 10:11:12 local, the "now" every Now command must
    // produce.
    void SetUp() override {
        win32.registry.deleteTree(kKeys.root);
        folder = fs::temp_directory_path() / L"korv-dt-menu";
        fs::remove_all(folder);
        fs::create_directories(folder / L"Sub");
        std::ofstream(folder / L"a.txt") << "x";
        SystemTime now;
        now.year = 2024;
        now.month = 5;
        now.day = 6;
        now.hour = 10;
        now.minute = 11;
        now.second = 12;
        clock.setLocal(now);
    }
    // The window goes first, before the data that was handed to it through its context; then the
    // observer, registry root and folder are cleared.
    void TearDown() override {
        window.reset();
        data.reset();
        SetMessageBoxObserver(nullptr);
        win32.registry.deleteTree(kKeys.root);
        fs::remove_all(folder);
    }

    // Builds a new TData and main window on each call, so a test may open again after
    // window.reset(). The handover names a.txt and, with withFolder, also the Sub folder, each
    // closed by '|'.
    void open(bool withFolder = true) {
        std::wstring handover = L"0|" + (folder / L"a.txt").wstring() + L"|";
        if (withFolder) handover += (folder / L"Sub").wstring() + L"|";
        data = std::make_unique<TData>(win32.registry, L"fo", L"fi", kKeys);
        MainFormContext context{platform, *data};
        context.photo = &photos;
        // Read only here, so a test that wants translated captions must fill catalogue before
        // calling open.
        context.catalogue = catalogue.get();
        context.mode = StartMode::CommandLine;
        context.commandLine = handover;
        // No process runs: the run hook returns a default outcome and terminate does nothing.
        context.runProcess = [](TData&, korv::RunListener&) { return RunOutcome{}; };
        context.terminate = [] {};
        window = std::make_unique<TMN_Form>(std::move(context));
        ASSERT_TRUE(window->Create());
        window->Show();
        // Every row in use, so that every picker can be right-clicked.
        data->F_FI.F_DateTime = data->F_FO.F_DateTime = false;
        for (const wchar_t* box : {L"FI_DateTime", L"FO_DateTime"})
            ASSERT_TRUE(get<CheckBox>(box).click());
    }

    template <typename T>
    T& get(const std::wstring& name) {
        // Controls are found by their form name in the live window; valid only between open and
        // window.reset.
        return window->form().get<T>(name);
    }
    DateTimePicker& picker(const std::wstring& name) { return get<DateTimePicker>(name); }
    TEnv& env() { return data->F_Env; }

    // A right click on the picker; reads the menu as shown and picks `choose`.
    std::vector<std::wstring> rightClick(const std::wstring& name,
                                         const std::wstring& choose = {}) {
        // The timer starts before the message is sent because SendMessageW returns only once the
        // menu is gone; meanwhile the 20 ms timer fires inside the menu's own loop and does the
        // reading.
        MenuVisit visit{{}, choose};
        g_visit = &visit;
        UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadShownMenu);
        HWND control = picker(name).hwnd();
        // WM_CONTEXTMENU goes to the picker's parent with the picker as wParam, as a right click
        // delivers it; the point is given in screen coordinates.
        SendMessageW(GetParent(control), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control),
                     MAKELPARAM(100, 100));
        // The timer is still alive if the menu never showed; killing it here keeps it from firing
        // into later code.
        KillTimer(nullptr, timer);
        g_visit = nullptr;
        EXPECT_TRUE(visit.seen) << "the menu was not shown";
        return visit.shown;
    }
    // Each case toggles a row twice, once to switch it to advanced mode and once to switch it
    // back.
    void toggle(const std::wstring& row) { ASSERT_TRUE(get<FlatButton>(row + L"Toggle").click()); }

    // Distinct values on every picker, each row's date and time from
    // different days, so that a copy shows where it came from.
    std::map<std::wstring, TDateTime> seed() {
        // n runs from 1 to 14 in kPickers order: FI_CreatedDate gets 2001-02-02 01:02:03 and
        // FI_CreatedTime gets 2002-03-03 02:04:06. The largest, n = 14, gives month 3, day 15 and
        // 14:28:42, so every field stays valid.
        std::map<std::wstring, TDateTime> values;
        int n = 0;
        for (const std::wstring& name : kPickers) {
            ++n;
            values[name] = at(2000 + n, n % 12 + 1, n + 1, n, 2 * n, 3 * n);
            picker(name).setValue(values[name]);
        }
        return values;
    }

    Win32Platform win32;
    korv::test::ManualClock clock;
    // Real services except the clock, which is the manual one; declared after win32 and clock, so
    // both exist when it is built.
    Platform platform{win32.fs, win32.tz, win32.registry, clock, win32.random};
    NoPhotos photos;
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<TData> data;
    std::unique_ptr<TMN_Form> window;
    fs::path folder;
};

// Each picker's menu lists the six Now items, then one copy entry for each other basic row of its
// own page.
TEST_F(DateTimeMenuTest, EachPickerOffersTheNowItemsAndTheCopiesOfTheOtherBasicRows) {
    open();
    struct Case {
        std::wstring picker;
        std::vector<std::wstring> advanced;  // rows switched to advanced mode first
        std::vector<std::wstring> copies;
    } cases[] = {
        {L"FI_CreatedDate", {}, {kCopyModified, kCopyAccessed, kCopyPhoto}},
        {L"FI_CreatedTime", {}, {kCopyModified, kCopyAccessed, kCopyPhoto}},
        {L"FI_ModifiedDate", {}, {kCopyCreated, kCopyAccessed, kCopyPhoto}},
        {L"FI_ModifiedTime", {}, {kCopyCreated, kCopyAccessed, kCopyPhoto}},
        {L"FI_AccessedDate", {}, {kCopyCreated, kCopyModified, kCopyPhoto}},
        {L"FI_AccessedTime", {}, {kCopyCreated, kCopyModified, kCopyPhoto}},
        // The photo row does not offer a copy of itself.
        {L"FI_PhotoDate", {}, {kCopyCreated, kCopyModified, kCopyAccessed}},
        {L"FI_PhotoTime", {}, {kCopyCreated, kCopyModified, kCopyAccessed}},
        {L"FO_CreatedDate", {}, {kCopyModified, kCopyAccessed}},
        {L"FO_CreatedTime", {}, {kCopyModified, kCopyAccessed}},
        {L"FO_ModifiedDate", {}, {kCopyCreated, kCopyAccessed}},
        {L"FO_ModifiedTime", {}, {kCopyCreated, kCopyAccessed}},
        {L"FO_AccessedDate", {}, {kCopyCreated, kCopyModified}},
        {L"FO_AccessedTime", {}, {kCopyCreated, kCopyModified}},
        // A row in advanced mode is no source.
        {L"FI_CreatedDate", {L"FI_Modified"}, {kCopyAccessed, kCopyPhoto}},
        {L"FI_AccessedTime", {L"FI_Photo", L"FI_Created"}, {kCopyModified}},
        {L"FO_ModifiedTime", {L"FO_Created", L"FO_Accessed"}, {}},
        // The other page's modes do not count.
        {L"FO_CreatedDate", {L"FI_Modified", L"FI_Accessed"}, {kCopyModified, kCopyAccessed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picker);
        // Rows are switched before the right click and back after it, so every case starts with
        // all rows basic.
        for (const std::wstring& row : c.advanced) toggle(row);
        std::vector<std::wstring> expected = kNowItems;
        expected.insert(expected.end(), c.copies.begin(), c.copies.end());
        // The expected list has no "-", so no separator may appear between the Now and copy
        // entries.
        EXPECT_EQ(rightClick(c.picker), expected);
        for (const std::wstring& row : c.advanced) toggle(row);
    }
}

TEST_F(DateTimeMenuTest, CommandsSetTheWholeRowOrEveryBasicRowAndKeepTheCheckBoxes) {
    open();
    // The manual clock's local time from SetUp.
    const TDateTime now = at(2024, 5, 6, 10, 11, 12);
    struct Case {
        std::wstring picker;
        std::wstring item;
        std::vector<std::wstring> advanced;
        // The pickers that change, with the picker whose seeded value they
        // take; "now" for the current date and time.
        std::map<std::wstring, std::wstring> changes;
    } cases[] = {
        {L"FI_CreatedDate",
         L"Date and time Now",
         {},
         {{L"FI_CreatedDate", L"now"}, {L"FI_CreatedTime", L"now"}}},
        {L"FI_ModifiedDate", L"Time Now", {}, {{L"FI_ModifiedTime", L"now"}}},
        {L"FO_AccessedTime", L"Date Now", {}, {{L"FO_AccessedDate", L"now"}}},
        {L"FI_AccessedTime",
         L"All Date Now",
         {L"FI_Modified"},
         {{L"FI_CreatedDate", L"now"}, {L"FI_AccessedDate", L"now"}, {L"FI_PhotoDate", L"now"}}},
        {L"FO_CreatedDate",
         L"All Time Now",
         {},
         {{L"FO_CreatedTime", L"now"}, {L"FO_ModifiedTime", L"now"}, {L"FO_AccessedTime", L"now"}}},
        {L"FO_ModifiedTime",
         L"All Date and time Now",
         {L"FO_Created"},
         {{L"FO_ModifiedDate", L"now"},
          {L"FO_ModifiedTime", L"now"},
          {L"FO_AccessedDate", L"now"},
          {L"FO_AccessedTime", L"now"}}},
        {L"FI_AccessedDate",
         kCopyCreated,
         {},
         {{L"FI_AccessedDate", L"FI_CreatedDate"}, {L"FI_AccessedTime", L"FI_CreatedTime"}}},
        {L"FO_CreatedTime",
         kCopyAccessed,
         {},
         {{L"FO_CreatedDate", L"FO_AccessedDate"}, {L"FO_CreatedTime", L"FO_AccessedTime"}}},
        {L"FI_CreatedTime",
         kCopyPhoto,
         {},
         {{L"FI_CreatedDate", L"FI_PhotoDate"}, {L"FI_CreatedTime", L"FI_PhotoTime"}}},
        {L"FI_PhotoDate",
         kCopyModified,
         {},
         {{L"FI_PhotoDate", L"FI_ModifiedDate"}, {L"FI_PhotoTime", L"FI_ModifiedTime"}}},
    };
    // A source whose check box is off is copied all the same.
    picker(L"FI_ModifiedDate").setChecked(false);
    picker(L"FO_AccessedTime").setChecked(false);
    // Values are reseeded in each case, but checks are only snapshotted, so the two sources
    // unchecked above stay unchecked throughout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picker + L" " + c.item);
        for (const std::wstring& row : c.advanced) toggle(row);
        // Seeding after the toggles gives advanced rows their seeded values too, so every
        // untouched picker must still equal its seed.
        const std::map<std::wstring, TDateTime> seeded = seed();
        std::map<std::wstring, bool> checks;
        for (const std::wstring& name : kPickers) checks[name] = picker(name).checked();
        // Cleared so that the check after the command shows the command itself marked the run as
        // changed.
        env().F_RunChanged = false;

        rightClick(c.picker, c.item);

        for (const std::wstring& name : kPickers) {
            SCOPED_TRACE(name);
            TDateTime expected = seeded.at(name);
            // A change names where the target's value comes from: for kCopyCreated on
            // FI_AccessedDate, FI_AccessedTime must equal FI_CreatedTime's seed, 2002-03-03
            // 02:04:06.
            if (auto it = c.changes.find(name); it != c.changes.end())
                expected = it->second == L"now" ? now : seeded.at(it->second);
            EXPECT_EQ(picker(name).value(), expected);
            // Commands never alter check boxes, not even on the pickers they write.
            EXPECT_EQ(picker(name).checked(), checks[name]);
        }
        EXPECT_TRUE(env().F_RunChanged);
        EXPECT_TRUE(get<Button>(L"MN_ButApply").enabled());
        for (const std::wstring& row : c.advanced) toggle(row);
    }
}

TEST_F(DateTimeMenuTest, ACommandReachesTheRecordsAsTheRowsDateWithItsTimeOfDay) {
    open();
    seed();
    // Seeded FI_CreatedDate is 2001-02-02 01:02:03 and FI_CreatedTime is 2002-03-03 02:04:06; the
    // record takes the date of the first and the time of the second.
    rightClick(L"FI_AccessedTime", kCopyCreated);
    EXPECT_EQ(data->F_FI.F_AccessedValue, at(2001, 2, 2, 2, 4, 6))
        << "FI_CreatedDate's date, FI_CreatedTime's time";
    // FO_ModifiedDate is seeded 2011-12-12 11:22:33 (n = 11); Time Now replaces only the time,
    // giving 10:11:12 from the manual clock.
    rightClick(L"FO_ModifiedDate", L"Time Now");
    // The folder row keeps its date and takes the time of day of now.
    EXPECT_EQ(data->F_FO.F_ModifiedValue, at(2011, 12, 12, 10, 11, 12));
}

TEST_F(DateTimeMenuTest, TheEntriesAreTranslatedByTheirNamesAndStillWork) {
    // The catalogue must exist before open, which passes it to the window; entries are keyed by
    // the menu items' names, not by their English captions.
    catalogue = std::make_unique<Catalogue>(
        Catalogue::parse(L"[MN_Form]\n"
                         L"MN_Form.DT_MenuTime.Caption=Uhrzeit jetzt\n"
                         L"MN_Form.DT_MenuAsCreated.Caption=Wie Erstellt\n"));
    open();
    seed();
    const std::vector<std::wstring> shown = rightClick(L"FO_AccessedDate", L"Uhrzeit jetzt");
    // Index 2 is the third Now item, Time Now; index 6 is the first copy entry, which on
    // FO_AccessedDate is the copy of Created.
    EXPECT_EQ(shown.at(2), L"Uhrzeit jetzt");
    EXPECT_EQ(shown.at(6), L"Wie Erstellt");
    // Picking by the translated caption still runs Time Now, so the time picker takes the clock's
    // now.
    EXPECT_EQ(picker(L"FO_AccessedTime").value(), at(2024, 5, 6, 10, 11, 12));
}

// The state of every control of a page that a paste could touch, by name
// after the page prefix, plus the rows' modes and source lists.
std::map<std::wstring, std::wstring> pageState(Form& form, const TData& data,
                                               const std::wstring& prefix) {
    // Keys drop the prefix so that the FI and FO pages compare name by name.
    std::map<std::wstring, std::wstring> state;
    for (const auto& owned : form.components()) {
        const Component* c = owned.get();
        // rfind with position 0 matches only at the start, so only names beginning with the prefix
        // are kept.
        if (c->name().rfind(prefix, 0) != 0) continue;
        const std::wstring key = c->name().substr(prefix.size());
        if (auto* box = dynamic_cast<const CheckBox*>(c))
            state[key] = std::to_wstring(static_cast<int>(box->state()));
        else if (auto* picker = dynamic_cast<const DateTimePicker*>(c))
            state[key] = std::to_wstring(picker->value()) + (picker->checked() ? L" on" : L" off");
        else if (auto* edit = dynamic_cast<const Edit*>(c))
            state[key] = edit->text();
        else if (auto* list = dynamic_cast<const ComboList*>(c))
            state[key] = std::to_wstring(list->selectedCode(-1));
    }
    // Modes are record fields, not controls: the created, modified and accessed toggles are joined
    // into one "mode" entry, which neither pasted set names, so a paste must leave it alone.
    auto modes = [&](const auto& r) {
        state[L"mode"] = std::to_wstring(r.F_CreatedToggle) + std::to_wstring(r.F_ModifiedToggle) +
                         std::to_wstring(r.F_AccessedToggle);
    };
    if (prefix == L"FI_")
        modes(data.F_FI);
    else
        modes(data.F_FO);
    return state;
}

// Names after the prefix of the check boxes the attribute copy button pastes; distinguish gives
// these three states and other check boxes two.
const std::set<std::wstring> kAttributes = {L"ReadOnly", L"Hidden",   L"Archive",
                                            L"System",   L"Compress", L"Index"};
// Names after the prefix that the date/time copy button pastes; the Photo pickers are not among
// them.
const std::set<std::wstring> kDateTimeSetup = {
    L"DateTime",     L"CreatedDate",  L"CreatedTime",  L"ModifiedDate", L"ModifiedTime",
    L"AccessedDate", L"AccessedTime", L"MaskDay",      L"MaskMonth",    L"MaskYear",
    L"MaskHour",     L"MaskMinute",   L"MaskSecond",   L"OffsetDay",    L"OffsetMonth",
    L"OffsetYear",   L"OffsetHour",   L"OffsetMinute", L"OffsetSecond", L"Limit",
    L"LimitDateMin", L"LimitTimeMin", L"LimitDateMax", L"LimitTimeMax", L"LimitMinForce",
    L"LimitMaxForce"};

// Gives every control of one page a value of its own (`n` apart from the
// other page's), the rows' modes and lists included.
void distinguish(TMN_Form& window, const std::wstring& prefix, int n) {
    // i counts matching controls in form order, so each gets its own value, and n shifts the whole
    // page against the other page.
    Form& f = window.form();
    int i = 0;
    for (const auto& owned : f.components()) {
        Component* c = owned.get();
        if (c->name().rfind(prefix, 0) != 0) continue;
        ++i;
        const bool threeState = kAttributes.count(c->name().substr(prefix.size())) > 0;
        if (auto* box = dynamic_cast<CheckBox*>(c))
            box->setState(static_cast<CheckState>((i + n) % (threeState ? 3 : 2)));
        else if (auto* picker = dynamic_cast<DateTimePicker*>(c)) {
            // With n 1 or 2, every field stays valid (month 1 to 12, day 1 to 28, hour 0 to 23),
            // and the minute is n, so no picker value is shared between the two pages.
            picker->setValue(at(1990 + n + i, 1 + i % 12, 1 + i % 28, i % 24, n, 0));
            // Checks alternate with i, and n shifts the pattern between pages.
            picker->setChecked((i + n) % 2 == 0);
        } else if (auto* edit = dynamic_cast<Edit*>(c))
            edit->setText(std::to_wstring(n * 100 + i));
        else if (auto* list = dynamic_cast<ComboList*>(c); list && list->count() > 1)
            list->selectCode(list->itemCode((i + n) % list->count()));
    }
}

TEST_F(DateTimeMenuTest, CopyButtonsPasteExactlyTheirPartOfTheOtherPage) {
    struct Case {
        const wchar_t* button;
        std::wstring from, to;
        const std::set<std::wstring>* pasted;
    } cases[] = {
        {L"FO_ButAttributes", L"FI_", L"FO_", &kAttributes},
        {L"FI_ButAttributes", L"FO_", L"FI_", &kAttributes},
        {L"FO_ButDateTime", L"FI_", L"FO_", &kDateTimeSetup},
        {L"FI_ButDateTime", L"FO_", L"FI_", &kDateTimeSetup},
    };
    // Each case opens a new window and data, and resets the window at its end, so one paste cannot
    // leak into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        open();
        // Different modes on the two pages: modes are not pasted.
        toggle(L"FI_Modified");
        toggle(L"FO_Accessed");
        distinguish(*window, L"FI_", 1);
        distinguish(*window, L"FO_", 2);
        // Both states are taken before the click. Afterwards a target key must equal the source's
        // value if it is in the pasted set, and keep its earlier value otherwise.
        const auto source = pageState(window->form(), *data, c.from);
        const auto before = pageState(window->form(), *data, c.to);
        env().F_RunChanged = false;
        ASSERT_TRUE(get<FlatButton>(c.button).enabled());
        ASSERT_TRUE(get<FlatButton>(c.button).click());

        const auto after = pageState(window->form(), *data, c.to);
        // Only the target's keys are walked; source.at needs each pasted name to exist on the
        // source page as well.
        for (const auto& [key, value] : before) {
            SCOPED_TRACE(key);
            const bool pasted = c.pasted->count(key) > 0;
            EXPECT_EQ(after.at(key), pasted ? source.at(key) : value);
        }
        EXPECT_EQ(pageState(window->form(), *data, c.from), source)
            << "the source page stays as it was";
        EXPECT_TRUE(env().F_RunChanged);
        EXPECT_TRUE(get<Button>(L"MN_ButOK").enabled());
        window.reset();
    }
}

TEST_F(DateTimeMenuTest, PastedControlsReachTheRecordAtOnce) {
    open();
    // Grayed, the third state, checks that three-state values survive the paste into the record.
    get<CheckBox>(L"FI_Hidden").setState(CheckState::Grayed);
    get<Edit>(L"FI_OffsetHour").setText(L"-3");
    picker(L"FI_ModifiedDate").setValue(at(2003, 4, 5, 0, 0, 0));
    picker(L"FI_ModifiedTime").setValue(at(1999, 1, 1, 6, 7, 8));
    ASSERT_TRUE(get<FlatButton>(L"FO_ButAttributes").click());
    ASSERT_TRUE(get<FlatButton>(L"FO_ButDateTime").click());
    // Both clicks reach the FO record at once, without Apply or OK.
    EXPECT_EQ(data->F_FO.F_Hidden, cbGrayed);
    EXPECT_EQ(data->F_FO.F_OffsetHour, -3);
    // The record takes the date from FI_ModifiedDate and the time of day from FI_ModifiedTime,
    // dropping the time picker's 1999 date.
    EXPECT_EQ(data->F_FO.F_ModifiedValue, at(2003, 4, 5, 6, 7, 8));
}

TEST_F(DateTimeMenuTest, TheFilePagesCopyButtonsNeedFoldersInTheSelection) {
    // Without Sub in the handover, the file page's copy buttons stay disabled.
    open(false);
    EXPECT_FALSE(get<FlatButton>(L"FI_ButAttributes").enabled());
    EXPECT_FALSE(get<FlatButton>(L"FI_ButDateTime").enabled());
    // The old window is destroyed before open replaces the data it was built on.
    window.reset();
    open(true);
    for (const wchar_t* button :
         {L"FI_ButAttributes", L"FI_ButDateTime", L"FO_ButAttributes", L"FO_ButDateTime"})
        EXPECT_TRUE(get<FlatButton>(button).enabled()) << button;
}

}  // namespace
}  // namespace korv::ui
