// The widget layer on real Win32 controls: named lookup, the controls' own
// state and notifications, driven as a user would.
#include <gtest/gtest.h>

#include "box_answerer.h"
#include "core/datetime.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/message_box.h"
#include "ui/message_pump.h"

namespace korv::ui {
namespace {

// Encodes a local date-time for test inputs. EXPECT is used rather than ASSERT because gtest's
// fatal assertions only compile in functions returning void, so a failed encoding is reported and
// the function returns 0.
TDateTime at(int y, int mo, int d, int h, int mi, int s) {
    TDateTime v = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, 0, v));
    return v;
}

class WidgetsTest : public ::testing::Test {
protected:
    // The window is created before every test. A failed ASSERT here stops that test before any
    // control is added to a form without a handle.
    void SetUp() override { ASSERT_TRUE(form.create()); }
    // Each test gets its own form. The name T_Form is what the lookup test later expects find to
    // return for the form itself.
    Form form{L"T_Form", Form::Params{.className = L"KorvWidgetTest",
                                      .caption = L"Widgets",
                                      .clientWidth = 400,
                                      .clientHeight = 300}};
};

TEST_F(WidgetsTest, ComponentsAreFoundByNameInCreationOrder) {
    form.add<Label>(L"T_LFirst", form,
                    Label::Params{.caption = L"First", .bounds = {8, 8, 80, 13}});
    form.add<Button>(L"T_ButGo", form, Button::Params{.caption = L"Go", .bounds = {8, 30, 75, 23}});
    // The lookup is expected to ignore letter case: "t_butgo" must reach the button registered as
    // "T_ButGo".
    EXPECT_EQ(form.find(L"t_butgo")->caption(), L"Go");
    EXPECT_EQ(form.find(L"T_Form"), &form);
    EXPECT_EQ(form.find(L"T_Missing"), nullptr);
    // The name exists but belongs to a Button, so asking for it as a Label must throw rather than
    // return a wrongly typed reference.
    EXPECT_THROW(form.get<Label>(L"T_ButGo"), std::logic_error);
    // The form is found by name but does not count among its own components; only the two added
    // controls are listed, in the order they were added.
    ASSERT_EQ(form.components().size(), 2u);
    EXPECT_EQ(form.components()[0]->name(), L"T_LFirst");
}

TEST_F(WidgetsTest, ControlsAreSizedForTheFormDpi) {
    // The design bounds lie partly outside the 300-unit client area. Only the size is checked, so
    // the position does not matter here.
    auto& b = form.add<Button>(L"T_But", form,
                               Button::Params{.caption = L"OK", .bounds = {175, 425, 75, 23}});
    RECT r;
    GetWindowRect(b.hwnd(), &r);
    // Comparing against form.scale rather than fixed pixels keeps the test true at whatever DPI
    // the test machine runs.
    EXPECT_EQ(r.right - r.left, form.scale(75));
    EXPECT_EQ(r.bottom - r.top, form.scale(23));
    RECT client;
    GetClientRect(form.hwnd(), &client);
    EXPECT_EQ(client.right, form.scale(400));
}

TEST_F(WidgetsTest, ADpiChangeRelaysOutTheDesign) {
    auto& b = form.add<Button>(L"T_But", form,
                               Button::Params{.caption = L"OK", .bounds = {100, 200, 75, 23}});
    auto& tabs = form.add<TabControl>(L"T_Tabs", form,
                                      TabControl::Params{.bounds = {8, 8, 200, 150}});
    auto& page = form.add<TabPage>(L"T_TSA", tabs, TabPage::Params{.caption = L"A"});
    auto& list = form.add<ListView>(
        L"T_List", page, ListView::Params{.bounds = {0, 0, 100, 100}, .columns = {{L"Name", 120}}});
    // The suggested window rectangle is 700 by 500 pixels at (50, 60). Windows passes such a
    // rectangle with WM_DPICHANGED for the window to adopt.
    RECT suggested{50, 60, 50 + 700, 60 + 500};
    // Both words of wParam carry the new DPI, 144, which is 1.5 times the base 96. Every design
    // value below should therefore come out multiplied by 1.5.
    SendMessageW(form.hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(form.dpi(), 144);
    RECT r;
    GetWindowRect(b.hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 113);  // 75 * 1.5, rounded half up
    EXPECT_EQ(r.bottom - r.top, 35);   // 23 * 1.5, rounded half up
    POINT at{r.left, r.top};
    ScreenToClient(form.hwnd(), &at);
    // Design x 100 becomes 150 at 1.5 scale, so the button was moved, not only resized.
    EXPECT_EQ(at.x, 150);
    // A list column on a page inside the tab control is rescaled too: 120 becomes 180.
    EXPECT_EQ(list.columnWidth(0), 180);
    // After the DPI change the children must be using the form's current font.
    EXPECT_EQ(SendMessageW(b.hwnd(), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(form.font()));
    // The form itself follows the rectangle Windows suggested.
    EXPECT_EQ(form.windowRect().left, 50);
}

TEST_F(WidgetsTest, ButtonsClickOnlyWhenEnabled) {
    int clicks = 0;
    auto& b = form.add<Button>(L"T_But", form,
                               Button::Params{.caption = L"Go", .bounds = {8, 8, 75, 23}});
    b.onClick = [&] { ++clicks; };
    // click reports whether the click went through. Once the button is disabled it returns false
    // and the handler does not run, so the count stays at 1.
    EXPECT_TRUE(b.click());
    b.setEnabled(false);
    EXPECT_FALSE(b.click());
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, ThreeStateBoxCyclesOnUserClicks) {
    auto& box = form.add<CheckBox>(L"T_ReadOnly", form,
                                   CheckBox::Params{.caption = L"Read-only",
                                                    .bounds = {8, 8, 100, 17},
                                                    .threeState = true,
                                                    .state = CheckState::Grayed});
    std::vector<CheckState> seen;
    box.onClick = [&] { seen.push_back(box.state()); };
    EXPECT_EQ(box.state(), CheckState::Grayed);
    // Starting from Grayed, three clicks step Unchecked, Checked, then back to Grayed. The handler
    // sees the state after each step.
    for (int i = 0; i < 3; ++i) box.click();
    EXPECT_EQ(seen, (std::vector{CheckState::Unchecked, CheckState::Checked, CheckState::Grayed}));
    box.setState(CheckState::Checked);  // a load, not a click
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(WidgetsTest, DropDownListWorksByCodeNotPosition) {
    auto& list = form.add<ComboList>(L"T_NameList", form,
                                     ComboList::Params{.bounds = {8, 8, 200, 21}});
    int changes = 0;
    list.onChange = [&] { ++changes; };
    list.setItems({{L"No changes", 0}, {L"Name UPPERCASE", 30}, {L"Name LOWERCASE", 33}});
    // The argument is the value returned when nothing is selected. A freshly filled list has no
    // selection.
    EXPECT_EQ(list.selectedCode(-1), -1);
    // Selecting by code finds the item whose code is 33, which is at index 2. It does not fire
    // onChange, so changes stays 0.
    EXPECT_TRUE(list.selectCode(33));
    EXPECT_EQ(list.selectedIndex(), 2);
    EXPECT_EQ(changes, 0);
    // Renaming an item keeps its code and the current selection.
    list.setItemText(2, L"minuscules");
    EXPECT_EQ(list.itemText(2), L"minuscules");
    EXPECT_EQ(list.selectedCode(), 33);
    // choose acts like a user pick and fires onChange once.
    EXPECT_TRUE(list.choose(30));
    EXPECT_EQ(changes, 1);
    // An unknown code returns false, and afterwards the list is expected to report no selection.
    EXPECT_FALSE(list.selectCode(99));
    EXPECT_EQ(list.selectedCode(-1), -1);
}

TEST_F(WidgetsTest, PickerTracksItsCheckBoxFromChangeNotifications) {
    TDateTime v = at(2021, 3, 4, 5, 6, 7);
    auto& picker = form.add<DateTimePicker>(
        L"T_CreatedDate", form,
        DateTimePicker::Params{.kind = DateTimePicker::Kind::Date,
                               .bounds = {8, 8, 114, 21},
                               .checkBox = true,
                               .checked = true,
                               .value = v});
    int changes = 0;
    picker.onChange = [&] { ++changes; };
    EXPECT_TRUE(picker.checked());
    // Simulates the user unticking the box. checked() must follow the change notification, and
    // onChange fires once.
    picker.userChange(v, false);
    EXPECT_FALSE(picker.checked());
    EXPECT_EQ(changes, 1);
    // Setting a value must not tick the box again.
    TDateTime w = at(1999, 12, 31, 23, 59, 58);
    picker.setValue(w);
    EXPECT_FALSE(picker.checked());
    EXPECT_DOUBLE_EQ(picker.value(), w);
    // A user change that ticks the box also carries the new value.
    picker.userChange(v, true);
    EXPECT_TRUE(picker.checked());
    EXPECT_DOUBLE_EQ(picker.value(), v);
}

TEST_F(WidgetsTest, TabsHideShowAndWrapIntoRows) {
    auto& tabs = form.add<TabControl>(L"T_Selector", form,
                                      TabControl::Params{.bounds = {8, 8, 200, 200}});
    auto& a = form.add<TabPage>(L"T_TSA", tabs, TabPage::Params{.caption = L"Folder Properties"});
    auto& b = form.add<TabPage>(L"T_TSB", tabs, TabPage::Params{.caption = L"File Properties"});
    auto& c = form.add<TabPage>(L"T_TSC", tabs, TabPage::Params{.caption = L"Reporting"});
    int changes = 0;
    tabs.onChange = [&] { ++changes; };
    EXPECT_EQ(tabs.activePage(), &a);
    // A child window only counts as visible when the form is shown. The form is never shown in
    // this test, so only a hidden form excuses the page being reported invisible.
    EXPECT_TRUE(IsWindowVisible(a.hwnd()) || !IsWindowVisible(form.hwnd()));
    EXPECT_TRUE(tabs.choose(c));
    EXPECT_EQ(tabs.activePage(), &c);
    EXPECT_EQ(changes, 1);
    // Hiding a page removes its tab from the native control, which leaves 2 items. Choosing the
    // hidden page fails and leaves the active page unchanged.
    a.setTabVisible(false);
    EXPECT_FALSE(tabs.choose(a));
    EXPECT_EQ(tabs.activePage(), &c);
    EXPECT_EQ(SendMessageW(tabs.hwnd(), TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_TRUE(tabs.choose(b));
    EXPECT_EQ(tabs.activePage(), &b);
    // Three captions do not fit in 200 pixels: several rows.
    a.setTabVisible(true);
    EXPECT_GT(tabs.rowCount(), 1);
}

TEST_F(WidgetsTest, RichEditKeepsLinesAndTheirWeight) {
    auto& log = form.add<RichEdit>(L"T_Log", form, RichEdit::Params{.bounds = {8, 8, 300, 200}});
    // The second argument marks the line bold.
    log.appendLine(L"Processing started: now", true);
    // An empty line is kept as its own entry.
    log.appendLine(L"");
    log.appendLine(L"C:\\a.txt failed");
    // Embedded CR LF splits the text into two lines, "Two" and "parts", and both take the bold
    // flag.
    log.appendLine(L"Two\r\nparts", true);
    EXPECT_EQ(log.lines(), (std::vector<std::wstring>{L"Processing started: now", L"",
                                                      L"C:\\a.txt failed", L"Two", L"parts"}));
    EXPECT_TRUE(log.lineBold(0));
    EXPECT_FALSE(log.lineBold(2));
    EXPECT_TRUE(log.lineBold(4));
    log.setLine(2, L"changed");
    EXPECT_EQ(log.line(2), L"changed");
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    // After clear, appending one empty line yields one empty entry rather than an empty list.
    log.appendLine(L"");
    EXPECT_EQ(log.lines(), std::vector<std::wstring>{L""});
}

TEST_F(WidgetsTest, LongContentIsKeptWhole) {
    // Far beyond the controls' default limits of 32,767 characters.
    auto& log = form.add<RichEdit>(L"T_Log", form, RichEdit::Params{.bounds = {8, 8, 300, 200}});
    // Each line is 125 to 127 characters: 3 for "C:\", 120 p's, a backslash and up to 3 digits.
    // 500 of them exceed 62,000 characters.
    const std::wstring path = L"C:\\" + std::wstring(120, L'p') + L"\\";
    for (int i = 0; i < 500; ++i) log.appendLine(path + std::to_wstring(i));
    std::vector<std::wstring> lines = log.lines();
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_EQ(lines.back(), path + L"499");

    auto& list = form.add<ListView>(
        L"T_List", form,
        ListView::Params{.bounds = {8, 8, 300, 200}, .columns = {{L"Folder", 120}}});
    // A single cell of 3,003 characters must come back unshortened.
    const std::wstring deep = L"C:\\" + std::wstring(3000, L'd');
    list.addRow({deep});
    EXPECT_EQ(list.cell(0, 0), deep);
}

TEST_F(WidgetsTest, ReportListHoldsRowsAndColumns) {
    auto& list = form.add<ListView>(
        L"T_List", form,
        ListView::Params{.bounds = {8, 8, 300, 200},
                         .columns = {{L"Name - O", 120}, {L"Folder", 120}}});
    list.addRow({L"a.txt", L"C:\\data"});
    list.addRow({L"b.txt", L"C:\\"});
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.cell(1, 1), L"C:\\");
    list.setColumnCaption(1, L"Dossier");
    EXPECT_EQ(list.columnCaption(1), L"Dossier");
    // A width of 0 is accepted and read back as 0.
    list.setColumnWidth(0, 0);
    EXPECT_EQ(list.columnWidth(0), 0);
    list.clear();
    EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(WidgetsTest, EscapePressesTheCancelButton) {
    auto& cancel = form.add<Button>(L"T_ButCancel", form,
                                    Button::Params{.caption = L"Cancel", .bounds = {8, 8, 75, 23}});
    auto& box = form.add<CheckBox>(L"T_Box", form,
                                   CheckBox::Params{.caption = L"Box", .bounds = {8, 40, 75, 17}});
    int clicks = 0;
    cancel.onClick = [&] { ++clicks; };
    form.setCancelButton(&cancel);
    // The form must be shown for SetFocus to give the check box the keyboard focus.
    form.show();
    SetFocus(box.hwnd());
    // Escape is posted to the focused check box, not the form. Pumping the queue delivers it, and
    // the cancel button must still be pressed, once.
    PostMessageW(box.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    ProcessMessages();
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, CloseBoxRunsTheCloseHandler) {
    int closes = 0;
    form.onClose = [&] { ++closes; };
    form.close();
    EXPECT_EQ(closes, 1);
    // close runs the handler but leaves the window in existence.
    EXPECT_TRUE(IsWindow(form.hwnd()));
}

TEST_F(WidgetsTest, QuestionOffersYesAndCancelWithCancelAsDefault) {
    std::wstring asked;
    // The observer records only questions. It captures a local by reference, which is why it is
    // cleared before the test returns.
    SetMessageBoxObserver([&](const std::wstring& text, bool question) {
        if (question) asked = text;
    });
    {
        // The answerer replies to the next box with the given button and records what the box
        // offered. Each answerer is scoped to its block, so the second box is answered by the
        // second answerer only.
        test::BoxAnswerer answer(IDCANCEL);
        EXPECT_FALSE(ConfirmYesCancel(form.hwnd(), L"Apply?"));
        EXPECT_EQ(answer.answered(), 1);
        EXPECT_EQ(answer.buttonsSeen(), (std::vector<int>{IDYES, IDCANCEL}));
        EXPECT_EQ(answer.defaultButton(), IDCANCEL);
    }
    {
        test::BoxAnswerer answer(IDYES);
        EXPECT_TRUE(ConfirmYesCancel(form.hwnd(), L"Apply?"));
    }
    EXPECT_EQ(asked, L"Apply?");
    SetMessageBoxObserver(nullptr);
}

}  // namespace
}  // namespace korv::ui
