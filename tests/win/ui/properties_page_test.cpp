// The File and Folder Properties pages, built for real on a form the way the
// main window builds them and driven by component name: every change stores
// both pages and re-applies their state rules, as the main window does.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <set>

#include "box_answerer.h"
#include "core/data.h"
#include "lang/messages.h"
#include "lang/option_lists.h"
#include "sys/win32/win32_platform.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/message_box.h"
#include "ui/message_pump.h"
#include "ui/pages/page_texts.h"
#include "ui/pages/properties_page.h"

namespace korv::ui {
namespace {

// Keys apart from the end-to-end test's, so the two suites' settings never mix.
const ConfigKeys kKeys{.root = L"Software\\KorvaneTest\\Pages",
                       .legacy = L"Software\\KorvaneTest\\Legacy"};

// Like the helper of the end-to-end test, with milliseconds, used to show that stored picker
// values drop them.
TDateTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    TDateTime v = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, ms, v));
    return v;
}

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The form window must exist before any control is added to it.
        ASSERT_TRUE(form.create());
        // The tab control and the two pages it holds, laid out as the main window lays them out.
        auto& tabs = form.add<TabControl>(L"MN_Selector", form,
                                          TabControl::Params{.bounds = {8, 12, 400, 403}});
        auto& tsFolder = form.add<TabPage>(L"MN_TSFolder", tabs,
                                           TabPage::Params{.caption = L"Folder Properties"});
        auto& tsFile = form.add<TabPage>(L"MN_TSFile", tabs,
                                         TabPage::Params{.caption = L"File Properties"});
        // fi and fo are still empty here; the callback only reaches them after they are built
        // below.
        PageContext context{form, data, messages, lists, [this](Component* sender) {
                                // What the main window does with a change.
                                if (data.F_Env.F_RunStartInit) return;
                                // Changes made while F_RunStartInit is set, that is during load(),
                                // return above, so filling the controls neither marks a change nor
                                // stores half-loaded values back.
                                data.F_Env.F_RunChanged = true;
                                // Both pages store on every change, whichever sent it; the sender
                                // lets a page tell a click on its own toggle from other changes.
                                fi->store(sender);
                                fo->store(sender);
                                // Re-applies the enable, visibility and tab rules with the pages
                                // in use.
                                update(true);
                            }};
        // Each page adds its controls to the shared form under its own prefix.
        fo.emplace(context, tsFolder);
        fi.emplace(context, tsFile);
        fo->build();
        fi->build();
        // A selection of files and folders on NTFS, dates in use.
        env().F_IntFONum = 1;
        env().F_IntFINum = 2;
        env().F_IntNTFS = true;
        env().F_IntFIRoot = L"2 files are selected";
        env().F_IntFORoot = L"C:\\Photos";
        // The date switch is on for both pages, so their date controls can be used in the tests.
        data.F_FI.F_DateTime = data.F_FO.F_DateTime = true;
    }
    // A test's box observer captures its locals; clearing it keeps later boxes from calling into a
    // finished test.
    void TearDown() override { SetMessageBoxObserver(nullptr); }

    // UI_Initialize: fill the pages, then apply the rules.
    void load() {
        // Set around loading so the change callback returns at once for each control filled.
        env().F_RunStartInit = true;
        fi->load();
        fo->load();
        env().F_RunStartInit = false;
        update(true);
    }
    // false is how a run disables both pages; true applies the normal rules.
    void update(bool enabled) {
        fi->updateState(enabled);
        fo->updateState(enabled);
    }

    template <typename T>
    T& get(const std::wstring& name) {
        return form.get<T>(name);
    }
    TEnv& env() { return data.F_Env; }
    // The codes of a list's entries in display order, for checking what a list offers.
    std::vector<int> codes(const std::wstring& list) {
        std::vector<int> result;
        auto& combo = get<ComboList>(list);
        for (int i = 0; i < combo.count(); ++i) result.push_back(combo.itemCode(i));
        return result;
    }
    bool tabShown(const std::wstring& name) { return get<TabPage>(name).tabVisible(); }

    Win32Platform win32;
    // Built on the real registry under kKeys; win32 is declared first so its registry exists.
    TData data{win32.registry, L"fo", L"fi", kKeys};
    TMessages messages = ResolveMessages(nullptr);
    TOptionLists lists = BuildOptionLists(nullptr);
    // Created in SetUp, since creating a window can fail and ASSERT_TRUE reports it there.
    Form form{L"MN_Form", Form::Params{.className = L"KorvPagesTest",
                                       .caption = L"Pages",
                                       .clientWidth = 414,
                                       .clientHeight = 457}};
    // Optional so the pages are built only after the form and its tab pages exist.
    std::optional<FilePropertiesPage> fi;
    std::optional<FolderPropertiesPage> fo;
};

// One binding of the layout: a value the record gives the control, a user's
// change of the control and what the record holds then.
struct Binding {
    // The control's name, for messages when a check fails.
    std::wstring control;
    // Puts a known value into the record before load().
    std::function<void()> recordGives;
    // After load(), whether the control shows that value.
    std::function<bool()> controlShows;
    // Acts as a user on the control; false when it could not be done.
    std::function<bool()> userChanges;
    // After the change, whether the record holds the value the change should store.
    std::function<bool()> recordHolds;
};

template <typename R>
std::vector<Binding> bindings(Form& f, R& r, const std::wstring& p) {
    std::vector<Binding> b;
    auto box = [&f](const std::wstring& n) -> CheckBox& { return f.get<CheckBox>(n); };
    auto picker = [&f](const std::wstring& n) -> DateTimePicker& {
        return f.get<DateTimePicker>(n);
    };
    // Attribute boxes: the record gives cbUnchecked and one click must store cbChecked.
    for (auto [name, field] : {std::pair{L"ReadOnly", &R::F_ReadOnly},
                               {L"Hidden", &R::F_Hidden},
                               {L"Archive", &R::F_Archive},
                               {L"System", &R::F_System},
                               {L"Compress", &R::F_Compress},
                               {L"Index", &R::F_Index}}) {
        std::wstring n = p + name;
        b.push_back({n, [&r, field] { r.*field = cbUnchecked; },
                     [=] { return box(n).state() == CheckState::Unchecked; },
                     [=] { return box(n).click(); },
                     [&r, field] { return r.*field == cbChecked; }});
    }
    // Plain option boxes: loaded with false and turned on by one click, except DateTime.
    for (auto [name, field] : {std::pair{L"DateTime", &R::F_DateTime},
                               {L"Limit", &R::F_Limit},
                               {L"LimitMinForce", &R::F_LimitMinForce},
                               {L"LimitMaxForce", &R::F_LimitMaxForce},
                               {L"MaskDay", &R::F_MaskDay},
                               {L"MaskMonth", &R::F_MaskMonth},
                               {L"MaskYear", &R::F_MaskYear},
                               {L"MaskHour", &R::F_MaskHour},
                               {L"MaskMinute", &R::F_MaskMinute},
                               {L"MaskSecond", &R::F_MaskSecond},
                               {L"SubDir", &R::F_SubDir}}) {
        std::wstring n = p + name;
        // "Modify date and time stamps" stays on, so that the tabs' controls can be used.
        const bool loaded = field == &R::F_DateTime;
        b.push_back({n, [&r, field, loaded] { r.*field = loaded; },
                     [=] { return box(n).checked() == loaded; },
                     [=] {
                         if (loaded) return box(n).click() && box(n).click();  // off and on again
                         return box(n).click();
                     },
                     [&r, field] { return r.*field; }});
    }
    // Offset edits: -7 from the record shows as "-7"; the text "$1F" is hex and stores 31, setting
    // the text alone, without a change of focus.
    for (auto [name, field] : {std::pair{L"OffsetDay", &R::F_OffsetDay},
                               {L"OffsetMonth", &R::F_OffsetMonth},
                               {L"OffsetYear", &R::F_OffsetYear},
                               {L"OffsetHour", &R::F_OffsetHour},
                               {L"OffsetMinute", &R::F_OffsetMinute},
                               {L"OffsetSecond", &R::F_OffsetSecond}}) {
        std::wstring n = p + name;
        b.push_back({n, [&r, field] { r.*field = -7; },
                     [&f, n] { return f.get<Edit>(n).text() == L"-7"; },
                     [&f, n] {
                         f.get<Edit>(n).setText(L"$1F");
                         return true;
                     },
                     [&r, field] { return r.*field == 31; }});
    }
    // Limit and random pickers are kept whole, date and time of day alike.
    for (auto [name, field] : {std::pair{L"LimitDateMin", &R::F_LimitDateMin},
                               {L"LimitTimeMin", &R::F_LimitTimeMin},
                               {L"LimitDateMax", &R::F_LimitDateMax},
                               {L"LimitTimeMax", &R::F_LimitTimeMax},
                               {L"RandomDateMin", &R::F_RandomDateMin},
                               {L"RandomTimeMin", &R::F_RandomTimeMin},
                               {L"RandomDateMax", &R::F_RandomDateMax},
                               {L"RandomTimeMax", &R::F_RandomTimeMax}}) {
        // The pickers get the whole value, and a user's change stores the whole new value, not
        // only its date or time part.
        std::wstring n = p + name;
        b.push_back({n, [&r, field] { r.*field = at(2001, 2, 3, 4, 5, 6); },
                     [=] { return picker(n).value() == at(2001, 2, 3, 4, 5, 6); },
                     [=] {
                         picker(n).userChange(at(2012, 11, 10, 9, 8, 7), true);
                         return true;
                     },
                     [&r, field] { return r.*field == at(2012, 11, 10, 9, 8, 7); }});
    }
    // The name case: by code, whatever the entry's position.
    b.push_back({p + L"NameList", [&r] { r.F_NameList = name_case::NameLower; },
                 [&f, p] {
                     return f.get<ComboList>(p + L"NameList").selectedCode(-1) ==
                            name_case::NameLower;
                 },
                 [&f, p] { return f.get<ComboList>(p + L"NameList").choose(name_case::NameUpper); },
                 [&r] { return r.F_NameList == name_case::NameUpper; }});
    // A date row in basic mode: both pickers get the whole value; the stored
    // value is the picked day with the picked time of day, whole seconds.
    b.push_back({p + L"CreatedDate/Time", [&r] { r.F_CreatedValue = at(2003, 4, 5, 6, 7, 8); },
                 [=] {
                     return picker(p + L"CreatedDate").value() == at(2003, 4, 5, 6, 7, 8) &&
                            picker(p + L"CreatedTime").value() == at(2003, 4, 5, 6, 7, 8);
                 },
                 [=] {
                     picker(p + L"CreatedDate").userChange(at(2011, 1, 2, 3, 4, 5), true);
                     picker(p + L"CreatedTime").userChange(at(1999, 9, 9, 21, 22, 23, 456), true);
                     return true;
                 },
                 [&r] { return r.F_CreatedValue == at(2011, 1, 2, 21, 22, 23); }});
    // These two fields are flags bound to the picker's check box: false shows unchecked, and
    // checking it with the same value stores true.
    for (auto [name, field] :
         {std::pair{L"ModifiedDate", &R::F_ModifiedDate}, {L"ModifiedTime", &R::F_ModifiedTime}}) {
        std::wstring n = p + name;
        b.push_back({n, [&r, field] { r.*field = false; }, [=] { return !picker(n).checked(); },
                     [=] {
                         picker(n).userChange(picker(n).value(), true);
                         return true;
                     },
                     [&r, field] { return r.*field; }});
    }
    // A row in advanced mode: its list, by code.
    b.push_back(
        {p + L"AccessedList",
         [&r] {
             // The toggle is set first so the row loads in advanced mode with its list shown.
             r.F_AccessedToggle = true;
             r.F_AccessedList = date_source::Offset;
         },
         [&f, p] {
             return f.get<ComboList>(p + L"AccessedList").selectedCode(-1) == date_source::Offset;
         },
         [&f, p] { return f.get<ComboList>(p + L"AccessedList").choose(date_source::Randomize); },
         [&r] { return r.F_AccessedList == date_source::Randomize && r.F_AccessedToggle; }});
    return b;
}

TEST_F(PagesTest, EveryBindingLoadsAndStoresBothWays) {
    // Bindings of both pages are checked together, as each change stores both pages at once.
    std::vector<Binding> all = bindings(form, data.F_FI, L"FI_");
    for (Binding& b : bindings(form, data.F_FO, L"FO_")) all.push_back(std::move(b));
    // The photo row is the file page's own.
    all.push_back(
        {L"FI_PhotoDate/Time", [this] { data.F_FI.F_PhotoValue = at(2004, 5, 6, 7, 8, 9); },
         [this] { return get<DateTimePicker>(L"FI_PhotoTime").value() == at(2004, 5, 6, 7, 8, 9); },
         [this] {
             get<DateTimePicker>(L"FI_PhotoTime").userChange(at(2000, 1, 1, 17, 18, 19), true);
             return true;
         },
         [this] { return data.F_FI.F_PhotoValue == at(2004, 5, 6, 17, 18, 19); }});
    // The folder page has no photo row at all.
    EXPECT_EQ(form.find(L"FO_PhotoDate"), nullptr);

    // Every record value is set before one load(), then changes are made one by one; each change
    // stores both pages again, so earlier changes must still hold after later ones.
    for (Binding& b : all) b.recordGives();
    load();
    for (Binding& b : all)
        EXPECT_TRUE(b.controlShows()) << std::string(b.control.begin(), b.control.end());
    for (Binding& b : all) {
        const std::string name(b.control.begin(), b.control.end());
        ASSERT_TRUE(b.userChanges()) << name << " could not be changed";
        EXPECT_TRUE(b.recordHolds()) << name;
    }
    // Set by the change callback, which ran since the load had ended.
    EXPECT_TRUE(env().F_RunChanged);
}

// Only the order of the named controls is checked, not that they follow each other directly.
TEST_F(PagesTest, ControlsAreCreatedInTheOrderOfTheLayout) {
    // The tab order is the creation order: the page's own controls in the
    // order of the layout, the date row's parts from label to toggle.
    auto position = [this](const std::wstring& name) {
        // A linear search by name; a missing name fails the test and gives position 0.
        const auto& all = form.components();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]->name() == name) return i;
        ADD_FAILURE() << std::string(name.begin(), name.end());
        return size_t{0};
    };
    for (const wchar_t* p : {L"FI_", L"FO_"}) {
        std::vector<std::wstring> order;
        for (const wchar_t* n :
             {L"Selected",      L"ButAttributes", L"ButDateTime", L"ReadOnly",     L"Hidden",
              L"Archive",       L"System",        L"Compress",    L"Index",        L"Separator1",
              L"LName",         L"NameList",      L"DateTime",    L"Panel",        L"Selector",
              L"TSGeneral",     L"LCreated",      L"CreatedDate", L"CreatedTime",  L"CreatedList",
              L"CreatedToggle", L"LModified",     L"OffsetDay",   L"OffsetSecond", L"Limit",
              L"LimitDateMin",  L"RandomTimeMax", L"MaskSecond",  L"SubDir",       L"Config",
              L"ButAdvanced"})
            order.push_back(p + std::wstring(n));
        // Each control must come after the one before it in the list.
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_LT(position(order[i - 1]), position(order[i]))
                << std::string(order[i].begin(), order[i].end());
    }
    // These lines exist, though outside the order checked above; three of them carry no page
    // prefix.
    for (const wchar_t* line : {L"Bevel1", L"Bevel2", L"Bevel3", L"FO_Separator2"})
        EXPECT_NE(form.find(line), nullptr);
}

TEST_F(PagesTest, LoadingShowsTheSelectionSetsTheHintsAndOpensTheFirstTab) {
    // A path too long for the label, to show how it is shortened.
    env().F_IntFORoot =
        L"C:\\Users\\Somebody\\Documents\\A folder with a rather long name\\And another "
        L"level\\Holiday pictures";
    // Moves the file page to another tab before loading, so the test can show that loading opens
    // the first tab.
    fi->selector().choose(get<TabPage>(L"FI_TSMask"));
    // An advanced toggle set in the record before loading.
    data.F_FI.F_CreatedToggle = true;
    load();
    EXPECT_EQ(get<Label>(L"FI_Selected").caption(), L"2 files are selected");
    const std::wstring shown = get<Label>(L"FO_Selected").caption();
    EXPECT_NE(shown.find(L"..."), std::wstring::npos) << std::string(shown.begin(), shown.end());
    // The shortened caption keeps the end of the path: "Holiday pictures" has 16 characters and
    // ends the text.
    EXPECT_EQ(shown.rfind(L"Holiday pictures"), shown.size() - 16);
    EXPECT_EQ(fi->selector().activePage(), &get<TabPage>(L"FI_TSGeneral"));
    EXPECT_TRUE(data.F_FI.F_CreatedToggle) << "loading never flips a toggle";

    EXPECT_EQ(get<FlatButton>(L"FI_ButAttributes").hint(),
              L"Paste attributes from Folder Properties");
    EXPECT_EQ(get<FlatButton>(L"FO_ButAttributes").hint(),
              L"Paste attributes from File Properties");
    EXPECT_EQ(get<FlatButton>(L"FI_ButDateTime").hint(),
              L"Paste date and time values from Folder Properties");
    EXPECT_EQ(get<FlatButton>(L"FO_ButDateTime").hint(),
              L"Paste date and time values from File Properties");
    EXPECT_EQ(get<DateTimePicker>(L"FI_PhotoTime").hint(), L"Right-click for advanced options");
    EXPECT_EQ(get<FlatButton>(L"FO_AccessedToggle").hint(),
              L"Toggle between Basic and Advanced Mode");
}

// Every toggle starts in basic mode after load(); each row clicks one toggle on and off again, so
// the next row starts from the same state.
TEST_F(PagesTest, EachToggleFlipsOnlyItsOwnFlagAndOnlyWhenItIsTheSender) {
    load();
    struct Row {
        std::wstring toggle;
        bool* flag;
    } rows[] = {{L"FI_CreatedToggle", &data.F_FI.F_CreatedToggle},
                {L"FI_ModifiedToggle", &data.F_FI.F_ModifiedToggle},
                {L"FI_AccessedToggle", &data.F_FI.F_AccessedToggle},
                {L"FI_PhotoToggle", &data.F_FI.F_PhotoToggle},
                {L"FO_CreatedToggle", &data.F_FO.F_CreatedToggle},
                {L"FO_ModifiedToggle", &data.F_FO.F_ModifiedToggle},
                {L"FO_AccessedToggle", &data.F_FO.F_AccessedToggle}};
    for (Row& row : rows) {
        SCOPED_TRACE(std::string(row.toggle.begin(), row.toggle.end()));
        std::vector<bool> before;
        // A snapshot of every flag, to show that a click flips only its own.
        for (Row& r : rows) before.push_back(*r.flag);
        ASSERT_TRUE(get<FlatButton>(row.toggle).click());
        for (size_t i = 0; i < std::size(rows); ++i)
            EXPECT_EQ(*rows[i].flag, rows[i].flag == row.flag ? !before[i] : bool(before[i]));
        // In advanced mode the list shows over the pickers, which rest.
        const std::wstring stem = row.toggle.substr(0, row.toggle.size() - 6);
        EXPECT_TRUE(get<ComboList>(stem + L"List").visible());
        EXPECT_FALSE(get<DateTimePicker>(stem + L"Date").enabled());
        // Any other change, and a fresh load, leave the flag as it is.
        get<CheckBox>(L"FI_MaskDay").click();
        // Reloading both pages keeps the flag too.
        fi->load();
        fo->load();
        EXPECT_TRUE(*row.flag);
        // A second click takes the row back to basic mode, list hidden and pickers usable.
        ASSERT_TRUE(get<FlatButton>(row.toggle).click());
        EXPECT_FALSE(*row.flag);
        EXPECT_FALSE(get<ComboList>(stem + L"List").visible());
        EXPECT_TRUE(get<DateTimePicker>(stem + L"Date").enabled());
    }
}

TEST_F(PagesTest, TabsFollowTheSourcesOfRowsInAdvancedMode) {
    load();
    // One character per file tab, in the order General, Picture, Offset, Limit, Random, Mask; "1"
    // when its tab is shown.
    auto shown = [this] {
        std::wstring s;
        for (const wchar_t* tab : {L"FI_TSGeneral", L"FI_TSPicture", L"FI_TSOffset", L"FI_TSLimit",
                                   L"FI_TSRandom", L"FI_TSMask"})
            s += tabShown(tab) ? L"1" : L"0";
        return s;
    };
    // With every row in basic mode, only General, Picture and Mask are shown.
    EXPECT_EQ(shown(), L"110001");
    get<FlatButton>(L"FI_CreatedToggle").click();
    // Offset as the source of an advanced row shows the Offset tab.
    get<ComboList>(L"FI_CreatedList").choose(date_source::Offset);
    EXPECT_EQ(shown(), L"111001");
    // Limit is shown only while Offset is.
    get<CheckBox>(L"FI_Limit").click();
    EXPECT_EQ(shown(), L"111101");
    get<FlatButton>(L"FI_PhotoToggle").click();
    // Randomize as a source shows the Random tab.
    get<ComboList>(L"FI_PhotoList").choose(date_source::Randomize);
    EXPECT_EQ(shown(), L"111111");
    // Back in basic mode, a row's source no longer counts.
    get<FlatButton>(L"FI_PhotoToggle").click();
    EXPECT_EQ(shown(), L"111101");
    // No row uses Offset any longer, so Offset and Limit go together.
    get<FlatButton>(L"FI_CreatedToggle").click();
    EXPECT_EQ(shown(), L"110001") << "Limit goes with Offset, though still ticked";
    EXPECT_TRUE(data.F_FI.F_Limit);
    // The folder page has no Photo tab and follows its own rows.
    EXPECT_FALSE(tabShown(L"FO_TSOffset"));
    get<FlatButton>(L"FO_ModifiedToggle").click();
    get<ComboList>(L"FO_ModifiedList").choose(date_source::Randomize);
    EXPECT_TRUE(tabShown(L"FO_TSRandom"));
    EXPECT_FALSE(tabShown(L"FI_TSRandom"));
}

TEST_F(PagesTest, SourceListsNeverOfferTheirOwnRowNorPageValuesOfAdvancedRows) {
    // alone is what a list offers with only its own row advanced; allAdvanced is what it offers
    // with every row of both pages advanced, where further codes drop out.
    struct List {
        const wchar_t* toggle;
        const wchar_t* list;
        std::vector<int> alone, allAdvanced;
    } cases[] = {
        {L"FI_CreatedToggle",
         L"FI_CreatedList",
         {0, 2, 3, 4, 6, 7, 8, 15, 16},
         {0, 6, 7, 8, 15, 16}},
        {L"FI_ModifiedToggle",
         L"FI_ModifiedList",
         {0, 1, 3, 4, 5, 7, 8, 15, 16},
         {0, 5, 7, 8, 15, 16}},
        {L"FI_AccessedToggle",
         L"FI_AccessedList",
         {0, 1, 2, 4, 5, 6, 8, 15, 16},
         {0, 5, 6, 8, 15, 16}},
        {L"FI_PhotoToggle", L"FI_PhotoList", {0, 1, 2, 3, 5, 6, 7, 15, 16}, {0, 5, 6, 7, 15, 16}},
        {L"FO_CreatedToggle", L"FO_CreatedList", {0, 10, 11, 13, 14, 15, 16}, {0, 13, 14, 15, 16}},
        {L"FO_ModifiedToggle", L"FO_ModifiedList", {0, 9, 11, 12, 14, 15, 16}, {0, 12, 14, 15, 16}},
        {L"FO_AccessedToggle", L"FO_AccessedList", {0, 9, 10, 12, 13, 15, 16}, {0, 12, 13, 15, 16}},
    };
    load();
    for (List& c : cases) {
        // Each toggle is clicked back after its check, so each case starts with only its own row
        // advanced.
        get<FlatButton>(c.toggle).click();
        EXPECT_EQ(codes(c.list), c.alone) << std::string(c.list, c.list + wcslen(c.list));
        get<FlatButton>(c.toggle).click();
    }
    // All toggles of both pages on at once.
    for (List& c : cases) get<FlatButton>(c.toggle).click();
    for (List& c : cases)
        EXPECT_EQ(codes(c.list), c.allAdvanced) << std::string(c.list, c.list + wcslen(c.list));
}

TEST_F(PagesTest, ASourceNoLongerOfferedFallsBackToNoChangesAndTheRecordFollows) {
    // The Created row starts advanced with a code the list offers only while the Modified row is
    // basic.
    data.F_FI.F_CreatedToggle = true;
    data.F_FI.F_CreatedList = date_source::FIModifiedGUI;
    load();
    EXPECT_EQ(get<ComboList>(L"FI_CreatedList").selectedCode(-1), date_source::FIModifiedGUI);
    // The Modified row goes advanced, so that code leaves the Created list; the list falls back to
    // "No changes", and the store after the change writes that into the record.
    get<FlatButton>(L"FI_ModifiedToggle").click();
    EXPECT_EQ(get<ComboList>(L"FI_CreatedList").selectedCode(-1), date_source::NoChanges);
    EXPECT_EQ(data.F_FI.F_CreatedList, date_source::NoChanges);

    // A list that does not hold its stored code at all stores "No changes":
    // a date row in basic mode, and the folder name case (31 is for files).
    data.F_FO.F_AccessedList = date_source::FICreatedGUI;
    // Loading these codes into lists that do not hold them at all.
    data.F_FO.F_NameList = name_case::ExtUpper;
    fo->load();
    // Any change makes the folder page store what its lists now show.
    get<CheckBox>(L"FO_MaskDay").click();
    EXPECT_EQ(data.F_FO.F_AccessedList, date_source::NoChanges);
    EXPECT_EQ(data.F_FO.F_NameList, name_case::NoChanges);
    // The folder name list offers only these codes.
    EXPECT_EQ(codes(L"FO_NameList"), (std::vector<int>{0, 30, 33}));
}

TEST_F(PagesTest, SelectionRulesForCompressionCopyButtonsAndSubFolders) {
    int pasted = 0;
    // Each copy action counts its calls, so a click can be seen to reach one.
    fi->setCopyActions([&](Component&) { ++pasted; }, [&](Component&) { ++pasted; });
    fo->setCopyActions([&](Component&) { ++pasted; }, [&](Component&) { ++pasted; });
    struct Case {
        bool ntfs;
        int folders;
    } cases[] = {{true, 1}, {false, 0}};
    for (Case c : cases) {
        env().F_IntNTFS = c.ntfs;
        env().F_IntFONum = c.folders;
        load();
        for (const wchar_t* p : {L"FI_", L"FO_"}) {
            SCOPED_TRACE(std::string(p, p + 3) + (c.ntfs ? " NTFS" : " FAT") +
                         std::to_string(c.folders));
            const bool file = p == std::wstring(L"FI_");
            // Compression and indexing need NTFS, on both pages.
            EXPECT_EQ(get<CheckBox>(p + std::wstring(L"Compress")).enabled(), c.ntfs);
            EXPECT_EQ(get<CheckBox>(p + std::wstring(L"Index")).enabled(), c.ntfs);
            EXPECT_TRUE(get<CheckBox>(p + std::wstring(L"Hidden")).enabled());
            // The file page's copy buttons and sub-folder box need a folder in the selection; the
            // folder page's are always in use.
            const bool folderRule = !file || c.folders > 0;
            EXPECT_EQ(get<FlatButton>(p + std::wstring(L"ButAttributes")).enabled(), folderRule);
            EXPECT_EQ(get<FlatButton>(p + std::wstring(L"ButDateTime")).enabled(), folderRule);
            EXPECT_EQ(get<CheckBox>(p + std::wstring(L"SubDir")).enabled(), folderRule);
        }
    }
    // Disabled boxes still store their states.
    get<CheckBox>(L"FO_Compress").setState(CheckState::Checked);
    // The box ticked above is disabled on FAT, yet the store after this change writes its state.
    get<CheckBox>(L"FI_MaskDay").click();
    EXPECT_EQ(data.F_FO.F_Compress, cbChecked);
    // A click on an enabled copy button reaches its action.
    EXPECT_TRUE(get<FlatButton>(L"FO_ButDateTime").click());
    EXPECT_EQ(pasted, 1);

    // Without their actions the copy buttons stay disabled.
    fo->setCopyActions({}, {});
    update(true);
    EXPECT_FALSE(get<FlatButton>(L"FO_ButAttributes").enabled());
}

TEST_F(PagesTest, DisabledPagesAndTheDateSwitchDisableTheInnerTabsButKeepTheValues) {
    data.F_FI.F_ModifiedToggle = true;
    // An offset value, to show that disabling controls keeps it.
    data.F_FI.F_OffsetHour = 5;
    load();
    auto enabledOf = [this](const wchar_t* name) { return form.find(name)->enabled(); };
    // During a run every control of both pages is disabled.
    update(false);
    for (const auto& c : form.components()) {
        const std::wstring& n = c->name();
        // rfind with position 0 tests that the name starts with the prefix.
        if ((n.rfind(L"FI_", 0) == 0 || n.rfind(L"FO_", 0) == 0) &&
            !dynamic_cast<TabPage*>(c.get()))
            EXPECT_FALSE(c->enabled()) << std::string(n.begin(), n.end());
    }
    update(true);
    // The Created row is basic, so its pickers are in use; the Modified row is advanced, so its
    // list is in use and its pickers rest.
    EXPECT_TRUE(enabledOf(L"FI_CreatedDate"));
    EXPECT_TRUE(enabledOf(L"FI_ModifiedList"));
    EXPECT_FALSE(enabledOf(L"FI_ModifiedDate"));
    EXPECT_TRUE(enabledOf(L"FI_LimitDateMin")) << "limit controls follow the date switch alone";

    // Turning the date switch off disables the page's date controls, limit controls included;
    // values and toggles stay in the record.
    get<CheckBox>(L"FI_DateTime").click();
    for (const wchar_t* n :
         {L"FI_LCreated", L"FI_CreatedDate", L"FI_CreatedToggle", L"FI_ModifiedList",
          L"FI_LFileHint", L"FI_LPhotoHint", L"FI_OffsetHour", L"FI_Limit", L"FI_LimitDateMin",
          L"FI_LimitMaxForce", L"FI_RandomDateMin", L"FI_MaskYear", L"FI_LMaskHint"})
        EXPECT_FALSE(enabledOf(n)) << std::string(n, n + wcslen(n));
    EXPECT_TRUE(enabledOf(L"FI_Hidden"));
    EXPECT_TRUE(enabledOf(L"FO_CreatedDate")) << "the other page has its own switch";
    EXPECT_EQ(data.F_FI.F_OffsetHour, 5);
    EXPECT_TRUE(data.F_FI.F_ModifiedToggle);

    // Back on, each row again follows its own mode.
    get<CheckBox>(L"FI_DateTime").click();
    EXPECT_TRUE(enabledOf(L"FI_CreatedDate"));
    EXPECT_FALSE(enabledOf(L"FI_ModifiedDate"));
    EXPECT_TRUE(enabledOf(L"FI_ModifiedList"));
}

TEST_F(PagesTest, AdvancedOpensTheFilterDialogAndTheIndicatorFollowsTheFilter) {
    load();
    // No dialog hook has been set, so Advanced is off.
    EXPECT_FALSE(get<Button>(L"FI_ButAdvanced").enabled()) << "no dialog to open";
    int shown = 0;
    // The first hook stands in for the dialog; the second runs after it and re-applies the rules,
    // as the dialog's own changes do not go through the change callback.
    fi->setFilterDialog(
        [&] {
            ++shown;
            data.F_FI.F_Filter.F_Size = true;
        },
        [this] { update(true); });
    fo->setFilterDialog(
        [&] {
            ++shown;
            data.F_FO.F_Filter.F_Name = true;
        },
        [this] { update(true); });
    update(true);
    // No file filter condition is set yet, so its indicator is hidden.
    EXPECT_FALSE(get<Picture>(L"FI_Config").visible());
    ASSERT_TRUE(get<Button>(L"FI_ButAdvanced").click());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(get<Picture>(L"FI_Config").visible());
    EXPECT_FALSE(get<Picture>(L"FO_Config").visible());
    // The click alone does not mark a change.
    EXPECT_FALSE(env().F_RunChanged) << "the dialog marks changes itself";
    ASSERT_TRUE(get<Button>(L"FO_ButAdvanced").click());
    EXPECT_TRUE(get<Picture>(L"FO_Config").visible());
    // The folder filter has no size condition.
    data.F_FO.F_Filter = TFOF{};
    update(true);
    EXPECT_FALSE(get<Picture>(L"FO_Config").visible());
}

TEST_F(PagesTest, ARightClickOnADateRowPickerReachesTheMenuHookWithThatPicker) {
    load();
    std::vector<std::wstring> opened;
    // Records which picker the menu hook was given.
    fi->setPickerMenu([&](DateTimePicker& picker, POINT) { opened.push_back(picker.name()); });
    for (const wchar_t* name : {L"FI_PhotoTime", L"FI_LimitDateMin"}) {
        HWND picker = get<DateTimePicker>(name).hwnd();
        // WM_CONTEXTMENU goes to the picker's parent with the picker in wParam and a screen point;
        // the point is not checked.
        SendMessageW(GetParent(picker), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(picker),
                     MAKELPARAM(30000, 30000));
    }
    // Of the two pickers, only the date row's reaches the hook.
    EXPECT_EQ(opened, std::vector<std::wstring>{L"FI_PhotoTime"}) << "limit pickers have no menu";
}

// Decimal with an optional sign, or hex after "$"; hex wraps into 32 bits, so "$FFFFFFFF" is -1,
// while a decimal beyond INT32_MAX is refused; spaces, a decimal point and "0x" are refused too.
TEST(OffsetText, FollowsThePlatformIntegerSyntaxAndRefusesAnyX) {
    struct Case {
        const wchar_t* text;
        std::optional<int32_t> value;
    } cases[] = {
        {L"12", 12},
        {L"-12", -12},
        {L"+5", 5},
        {L"$1F", 31},
        {L"$1f", 31},
        {L"-$10", -16},
        {L"$FFFFFFFF", -1},
        {L"2147483647", 2147483647},
        {L"-2147483648", INT32_MIN},
        {L"2147483648", {}},
        {L"12a", {}},
        {L"", {}},
        {L"-", {}},
        {L"$", {}},
        {L"0x1F", {}},
        {L"0X1F", {}},
        {L"1x", {}},
        {L"1 ", {}},
        {L"1.5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        EXPECT_EQ(ParseOffsetText(c.text), c.value);
    }
}

TEST_F(PagesTest, ARefusedOffsetIsReportedAfterTheFocusHasMovedAndGetsTheFocusBack) {
    std::vector<std::wstring> told;
    // Records each box's text instead of showing it.
    SetMessageBoxObserver([&](const std::wstring& text, bool) { told.push_back(text); });
    load();
    form.show();
    Edit& day = get<Edit>(L"FO_OffsetDay");
    Edit& month = get<Edit>(L"FO_OffsetMonth");
    day.setText(L"12a");
    // The value is stored as soon as the text changes, before any focus check.
    EXPECT_EQ(data.F_FO.F_OffsetDay, 0) << "an invalid text stores 0";
    SetFocus(day.hwnd());
    // Without the focus there is no kill-focus notification to test.
    if (GetFocus() != day.hwnd())
        GTEST_SKIP() << "the window cannot take the keyboard focus on this display";
    // Answers the boxes with IDOK, so a box shown while pumping does not wait for a user.
    test::BoxAnswerer answer(IDOK);
    // The box is posted for later; showing it inside the notification would move the focus while
    // it is still changing.
    SetFocus(month.hwnd());  // the kill-focus notification is handled here
    EXPECT_TRUE(told.empty()) << "no box inside the kill-focus notification";
    // The posted box is shown here and the focus goes back to the refused edit.
    ProcessMessages();
    EXPECT_EQ(told, std::vector<std::wstring>{L"Please enter a numerical value"});
    EXPECT_EQ(answer.answered(), 1);
    EXPECT_EQ(GetFocus(), day.hwnd());
    // The refused text stays for the user to fix.
    EXPECT_EQ(day.text(), L"12a");

    // Two invalid edits: the box taking the focus from the second is no exit
    // of it, or the two would pass boxes back and forth for ever.
    day.setText(L"1");
    month.setText(L"x");
    SetFocus(month.hwnd());
    SetFocus(day.hwnd());
    day.setText(L"y");
    // Several rounds, so any box passed back and forth would show up in the count.
    for (int i = 0; i < 5; ++i) ProcessMessages();
    // Only month's refusal adds a box; day, which lost the focus only to that box, is not
    // reported.
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(GetFocus(), month.hwnd());
    // Makes month valid again, so the next check sees only day.
    month.setText(L"1");

    // A valid text passes silently.
    day.setText(L"$1F");
    SetFocus(month.hwnd());
    ProcessMessages();
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(data.F_FO.F_OffsetDay, 31);
}

// The tip control that the form shows its hints with.
HWND tipWindow(HWND owner) {
    // Passed through LPARAM to the callback, which fills found.
    struct Search {
        HWND owner, found = nullptr;
    } s{owner};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            // The tip window is matched by its tooltip class and by the form as owner.
            if (GetWindow(w, GW_OWNER) == s->owner && lstrcmpiW(cls, TOOLTIPS_CLASSW) == 0)
                s->found = w;
            // Returning FALSE stops the enumeration at the first match.
            return s->found ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

TEST_F(PagesTest, MovingTheMouseOverTheFileSelectionHintsItsSize) {
    load();
    Label& selected = get<Label>(L"FI_Selected");
    // Each larger unit is shown while the size is at least one of it: 1048576 bytes is 1024.00 KB
    // and 1.00 MB but under 1 GB; 100 bytes stays in bytes.
    struct Case {
        uint64_t bytes;
        const wchar_t* hint;
    } cases[] = {
        {100, L"100 Bytes"},
        {1048576, L"1048576 Bytes / 1024.00 KB / 1.00 MB"},
        {5368709120ull, L"5368709120 Bytes / 5242880.00 KB / 5120.00 MB / 5.00 GB"},
    };
    for (const Case& c : cases) {
        // The size is read when the mouse moves over the label, so setting it first changes the
        // hint.
        env().F_RunFISize = c.bytes;
        SendMessageW(selected.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        EXPECT_EQ(selected.hint(), c.hint);
    }
    HWND tip = tipWindow(form.hwnd());
    ASSERT_NE(tip, nullptr);
    // The tip stays up 32767 ms before it hides by itself.
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 32767)
        << "the longest the tip can stay";
    // The folder selection has no size hint.
    SendMessageW(get<Label>(L"FO_Selected").hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    // Moving over the folder selection leaves its hint empty.
    EXPECT_EQ(get<Label>(L"FO_Selected").hint(), L"");
}

}  // namespace
}  // namespace korv::ui
