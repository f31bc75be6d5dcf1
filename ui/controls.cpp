/*
 * Builds the concrete controls on standard Win32 and common-control windows; each one is created
 * through createChild with styles taken from its Params. Most state, such as check marks,
 * selections and items, is read back from the window on every call. Some controls also keep their
 * own copy: the picker's value and check, the list's design widths, the log's line count and the
 * tab pages. click, choose and userChange act like a user: they check the enabled state, change
 * the state the way the control would, then send the same WM_COMMAND or WM_NOTIFY to the parent.
 * Container::reflect then carries the message back to onCommand or onNotify and on to the on...
 * callbacks.
 */
#include "ui/controls.h"

#include <richedit.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>

#include "sys/win32/guarded.h"
#include "sys/win32/win32_types.h"

namespace korv::ui {

namespace {
DWORD visibleStyle(bool visible) { return visible ? WS_VISIBLE : 0; }

// A user can click a control that is enabled and shown (by its own flag:
// forms under test are not on screen).
bool clickable(HWND control, bool visible) {
    return control && IsWindowEnabled(control) && visible;
}

// Sends a notification to the control's parent as the control itself would,
// so that simulated input takes the same path as a user's.
void notifyParent(HWND control, WORD code) {
    // The id from GetDlgCtrlID is the one createChild assigned, and lParam lets reflect find the
    // component.
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

bool toSystemTime(TDateTime value, SYSTEMTIME& out) {
    SystemTime st;
    // A value that fails to decode or falls before 1601 gives false and leaves out untouched.
    if (!DecodeDateTime(value, st) || st.year < 1601) return false;
    out = win32::toSYSTEMTIME(st);
    return true;
}

bool fromSystemTime(const SYSTEMTIME& in, TDateTime& out) {
    return SystemTimeToDateTime(win32::fromSYSTEMTIME(in), out);
}

HMODULE loadRichEdit() {
    // The library is loaded on the first call and kept for the life of the process; loading it
    // registers the window class that RichEdit creates.
    static HMODULE module = LoadLibraryW(L"msftedit.dll");
    return module;
}
}  // namespace

// --- Label -----------------------------------------------------------------

Label::Label(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)) {
    // SS_NOPREFIX shows an ampersand literally instead of as an underline marker.
    DWORD style = SS_NOPREFIX | visibleStyle(p.visible) |
                  (p.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
    // A label keeps its designed size; notify lets it show a tool tip.
    createChild(parent, L"STATIC", p.caption, style | SS_NOTIFY, 0, p.bounds);
}

// --- Button ----------------------------------------------------------------

Button::Button(Form& form, std::wstring name) : Component(form, std::move(name)) {}

Button::Button(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)) {
    createChild(parent, L"BUTTON", p.caption, BS_PUSHBUTTON | WS_TABSTOP | visibleStyle(p.visible),
                0, p.bounds);
}

bool Button::click() {
    // A disabled or hidden control refuses the click and sends nothing, so the caller can tell the
    // click was refused.
    if (!clickable(hwnd_, visible_)) return false;
    notifyParent(hwnd_, BN_CLICKED);
    return true;
}

void Button::onCommand(WORD code) {
    if (code == BN_CLICKED && onClick) onClick();
}

FlatButton::FlatButton(Form& form, std::wstring name, Container& parent, const Params& p)
    : Button(form, std::move(name)) {
    // The button has no text and the icon is its face; a tool tip is registered only when a hint
    // is given.
    createChild(parent, L"BUTTON", L"", BS_PUSHBUTTON | BS_ICON | BS_FLAT | visibleStyle(p.visible),
                0, p.bounds);
    setIcon(p.icon);
    if (!p.hint.empty()) setHint(p.hint);
}

void FlatButton::setIcon(HICON icon) {
    if (hwnd_) SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}

// --- CheckBox --------------------------------------------------------------

CheckBox::CheckBox(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)) {
    // The auto styles let the window change its own check state when the user clicks.
    DWORD kind = p.threeState ? BS_AUTO3STATE : BS_AUTOCHECKBOX;
    createChild(parent, L"BUTTON", p.caption, kind | WS_TABSTOP | visibleStyle(p.visible), 0,
                p.bounds);
    // The state is set after creation, because a new box always starts unchecked.
    setState(p.state);
}

CheckState CheckBox::state() const {
    // Any other reply, including 0 when there is no window, counts as unchecked.
    switch (SendMessageW(hwnd_, BM_GETCHECK, 0, 0)) {
        case BST_CHECKED: return CheckState::Checked;
        case BST_INDETERMINATE: return CheckState::Grayed;
        default: return CheckState::Unchecked;
    }
}

void CheckBox::setState(CheckState s) {
    WPARAM v = s == CheckState::Checked  ? BST_CHECKED
               : s == CheckState::Grayed ? BST_INDETERMINATE
                                         : BST_UNCHECKED;
    SendMessageW(hwnd_, BM_SETCHECK, v, 0);
}

bool CheckBox::click() {
    if (!clickable(hwnd_, visible_)) return false;
    // What the auto box does on a click: advance the state (unchecked,
    // checked, grayed for three-state boxes), then notify.
    bool three = (GetWindowLongW(hwnd_, GWL_STYLE) & BS_TYPEMASK) == BS_AUTO3STATE;
    CheckState s = state();
    setState(s == CheckState::Unchecked          ? CheckState::Checked
             : s == CheckState::Checked && three ? CheckState::Grayed
                                                 : CheckState::Unchecked);
    // The notification goes out after the state changes, so onClick already sees the new state.
    notifyParent(hwnd_, BN_CLICKED);
    return true;
}

void CheckBox::onCommand(WORD code) {
    if (code == BN_CLICKED && onClick) onClick();
}

// --- RadioButton -----------------------------------------------------------

RadioButton::RadioButton(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)) {
    createChild(parent, L"BUTTON", p.caption,
                BS_AUTORADIOBUTTON | visibleStyle(p.visible) |
                    (p.firstOfGroup ? (WS_GROUP | WS_TABSTOP) : 0),
                0, p.bounds);
    setChecked(p.checked);
}

bool RadioButton::checked() const { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void RadioButton::setChecked(bool on) {
    SendMessageW(hwnd_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool RadioButton::click() {
    if (!clickable(hwnd_, visible_)) return false;
    // Like the auto radio button: tick this one, untick its group.
    HWND parent = GetParent(hwnd_);
    // Walks the group forward until it wraps back to this button. Only components that are
    // RadioButtons are unticked; other controls in the group keep their state.
    for (HWND w = GetNextDlgGroupItem(parent, hwnd_, FALSE); w && w != hwnd_;
         w = GetNextDlgGroupItem(parent, w, FALSE))
        if (dynamic_cast<RadioButton*>(fromHwnd(w))) SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
    setChecked(true);
    notifyParent(hwnd_, BN_CLICKED);
    return true;
}

void RadioButton::onCommand(WORD code) {
    if (code == BN_CLICKED && onClick) onClick();
}

// --- Edit ------------------------------------------------------------------

Edit::Edit(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)) {
    createChild(
        parent, L"EDIT", p.text,
        ES_AUTOHSCROLL | WS_TABSTOP | visibleStyle(p.visible) | (p.readOnly ? ES_READONLY : 0),
        WS_EX_CLIENTEDGE, p.bounds);
}

void Edit::onCommand(WORD code) {
    // EN_CHANGE also arrives when setCaption sets the text, so onChange runs for changes made by
    // the program too.
    if (code == EN_CHANGE && onChange) onChange();
    if (code == EN_KILLFOCUS && onExit) onExit();
}

// --- ComboList -------------------------------------------------------------

ComboList::ComboList(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)), dropDownCount_(p.dropDownCount) {
    // The window of a combo box includes its dropped-down list.
    Bounds withList = p.bounds;
    // Each list line is allowed 16 design pixels: with dropDownCount 8 and height 21, the window
    // is 21 + 128 = 149 design pixels tall.
    withList.height += p.dropDownCount * 16;
    createChild(parent, L"COMBOBOX", L"",
                CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | visibleStyle(p.visible), 0, withList);
    // bounds_ goes back to the closed box, so bounds() reports the box alone; rescale adds the
    // list height again.
    bounds_ = p.bounds;
    // Sets how many items the dropped list shows without scrolling.
    if (hwnd_) SendMessageW(hwnd_, CB_SETMINVISIBLE, static_cast<WPARAM>(p.dropDownCount), 0);
}

void ComboList::rescale() {
    Component::rescale();
    // Component::rescale sized the window to the closed box; this second call restores the list
    // height at the new scale and leaves the position unchanged.
    if (hwnd_)
        SetWindowPos(hwnd_, nullptr, 0, 0, form_.scale(bounds_.width),
                     form_.scale(bounds_.height + dropDownCount_ * 16),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ComboList::setItems(const std::vector<Item>& items) {
    SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
    for (const Item& item : items) {
        // Without CBS_SORT the items keep their given order, so the index CB_ADDSTRING returns is
        // the item's position. A negative index means the add failed, and no data is stored.
        LRESULT index = SendMessageW(hwnd_, CB_ADDSTRING, 0,
                                     reinterpret_cast<LPARAM>(item.text.c_str()));
        // The item's code is kept as item data, and itemCode reads it back.
        if (index >= 0) SendMessageW(hwnd_, CB_SETITEMDATA, static_cast<WPARAM>(index), item.code);
    }
}

int ComboList::count() const { return static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0)); }

std::wstring ComboList::itemText(int index) const {
    LRESULT length = SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // An index outside the list gives a negative length and an empty text.
    if (length < 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

void ComboList::setItemText(int index, const std::wstring& text) {
    // The combo box has no message that sets an item's text, so the item is deleted and inserted
    // again. Its code and the selection are saved first and restored after, and the item returns
    // to the same index.
    if (index < 0 || index >= count()) return;
    int code = itemCode(index);
    int selected = selectedIndex();
    SendMessageW(hwnd_, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessageW(hwnd_, CB_INSERTSTRING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(hwnd_, CB_SETITEMDATA, static_cast<WPARAM>(index), code);
    SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int ComboList::itemCode(int index) const {
    return static_cast<int>(SendMessageW(hwnd_, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

bool ComboList::selectCode(int code) {
    // With duplicate codes, the first matching item is chosen.
    for (int i = 0, n = count(); i < n; ++i) {
        if (itemCode(i) == code) {
            SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
    }
    // No match clears the selection.
    SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return false;
}

int ComboList::selectedIndex() const {
    return static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
}

int ComboList::selectedCode(int fallback) const {
    int index = selectedIndex();
    return index < 0 ? fallback : itemCode(index);
}

bool ComboList::choose(int code) {
    // Unlike click, choose checks only the enabled state, not the visible flag. An unknown code
    // clears the selection and sends no notification.
    if (!hwnd_ || !IsWindowEnabled(hwnd_) || !selectCode(code)) return false;
    notifyParent(hwnd_, CBN_SELCHANGE);
    return true;
}

void ComboList::onCommand(WORD code) {
    if (code == CBN_SELCHANGE && onChange) onChange();
}

bool ComboList::takesEscape() const {
    // True only while the drop-down list is open.
    return hwnd_ && SendMessageW(hwnd_, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

// --- DateTimePicker --------------------------------------------------------

DateTimePicker::DateTimePicker(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)),
      kind_(p.kind),
      hasCheckBox_(p.checkBox),
      checked_(p.checkBox ? p.checked : true),
      value_(p.value) {
    // DTS_SHOWNONE adds the check box that GDT_NONE clears.
    DWORD style = (p.kind == Kind::Date ? DTS_SHORTDATEFORMAT : DTS_TIMEFORMAT) |
                  (p.checkBox ? DTS_SHOWNONE : 0) | WS_TABSTOP | visibleStyle(p.visible);
    createChild(parent, DATETIMEPICK_CLASSW, L"", style, 0, p.bounds);
    apply();
}

void DateTimePicker::apply() {
    // Without a window, value_ and checked_ are still kept and are applied only if a window
    // exists.
    if (!hwnd_) return;
    SYSTEMTIME st{};
    // If the value cannot be converted, the window keeps showing its previous date.
    if (toSystemTime(value_, st))
        SendMessageW(hwnd_, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    // The check is cleared after the date is set, because setting a valid date checks the box.
    if (hasCheckBox_ && !checked_) SendMessageW(hwnd_, DTM_SETSYSTEMTIME, GDT_NONE, 0);
}

void DateTimePicker::setValue(TDateTime v) {
    value_ = v;
    apply();
}

void DateTimePicker::setChecked(bool on) {
    // Without a check box the call is ignored, so checked_ stays true.
    if (!hasCheckBox_) return;
    checked_ = on;
    apply();
}

// Stores the value and check and pushes them to the window, then sends the DTN_DATETIMECHANGE the
// control would send; reflect delivers it to onNotify.
void DateTimePicker::userChange(TDateTime v, bool on) {
    if (!hwnd_ || !IsWindowEnabled(hwnd_)) return;
    value_ = v;
    checked_ = hasCheckBox_ ? on : true;
    apply();
    NMDATETIMECHANGE change{};
    change.nmhdr.hwndFrom = hwnd_;
    change.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd_));
    change.nmhdr.code = DTN_DATETIMECHANGE;
    change.dwFlags = checked_ ? GDT_VALID : GDT_NONE;
    // If v cannot be converted, change.st stays all zero.
    toSystemTime(v, change.st);
    SendMessageW(GetParent(hwnd_), WM_NOTIFY, change.nmhdr.idFrom,
                 reinterpret_cast<LPARAM>(&change));
}

LRESULT DateTimePicker::onNotify(NMHDR* header) {
    if (header->code != DTN_DATETIMECHANGE) return 0;
    auto* change = reinterpret_cast<NMDATETIMECHANGE*>(header);
    // An unchecked box keeps value_, so checking it again shows the last date.
    if (change->dwFlags == GDT_NONE) {
        checked_ = false;
    } else {
        checked_ = true;
        TDateTime v;
        // A date that fails to convert leaves value_ as it was, but the picker still counts as
        // checked and onChange still runs.
        if (fromSystemTime(change->st, v)) value_ = v;
    }
    if (onChange) onChange();
    return 0;
}

bool DateTimePicker::contextMenu(POINT screen) {
    // Returns true whenever a handler exists, so reflect treats the menu as shown.
    if (!onContextMenu) return false;
    onContextMenu(screen);
    return true;
}

// --- TabControl and TabPage --------------------------------------------------

TabPage::TabPage(Form& form, std::wstring name, TabControl& tabs, const Params& p)
    : Panel(form, std::move(name)), tabs_(tabs), caption_(p.caption) {
    // The page window starts hidden with empty bounds; layoutPages sizes it to the tab area and
    // shows it only while it is the active page. visible_ is the designed flag, so it is true even
    // though the window is hidden.
    createPanel(tabs.hwnd(), {}, false);
    visible_ = true;
    // Must follow createPanel, because layoutPages places the page's window.
    tabs.addPage(*this);
}

void TabPage::setCaption(const std::wstring& text) {
    // The caption is kept in caption_ rather than in the window text, and the tabs are rebuilt to
    // show it.
    caption_ = text;
    tabs_.rebuildTabs();
}

void TabPage::rescale() {
    // Skips setBounds because the page's bounds come from the tab control, not from a design.
    if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.font()), TRUE);
    tabs_.layoutPages();
}

void TabPage::setTabVisible(bool on) {
    if (tabVisible_ == on) return;
    tabVisible_ = on;
    // Hiding the active page makes the first page with a visible tab active, or leaves no page
    // active if none has one.
    if (!on && tabs_.active_ == this) {
        tabs_.active_ = nullptr;
        for (TabPage* p : tabs_.pages_)
            if (p->tabVisible_) {
                tabs_.active_ = p;
                break;
            }
    }
    tabs_.rebuildTabs();
}

TabControl::TabControl(Form& form, std::wstring name, Container& parent, const Params& p)
    : Container(form, std::move(name)) {
    // WS_EX_CONTROLPARENT lets the Tab key reach controls on the pages, which are children of the
    // tab control.
    createChild(parent, WC_TABCONTROLW, L"",
                WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS |
                    (p.multiLine ? TCS_MULTILINE : 0),
                WS_EX_CONTROLPARENT, p.bounds);
}

void TabControl::addPage(TabPage& page) {
    pages_.push_back(&page);
    // The first page added becomes the active one.
    if (!active_) active_ = &page;
    rebuildTabs();
}

// All tabs are rebuilt each time. Each tab's lParam is the page's index in pages_, not its tab
// position: with pages A, B (hidden) and C, tab 0 holds index 0 and tab 1 holds index 2.
void TabControl::rebuildTabs() {
    if (!hwnd_) return;
    SendMessageW(hwnd_, TCM_DELETEALLITEMS, 0, 0);
    int tab = 0;
    for (size_t i = 0; i < pages_.size(); ++i) {
        TabPage* page = pages_[i];
        if (!page->tabVisible_) continue;
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = page->caption_.data();
        item.lParam = static_cast<LPARAM>(i);
        SendMessageW(hwnd_, TCM_INSERTITEMW, static_cast<WPARAM>(tab),
                     reinterpret_cast<LPARAM>(&item));
        // The active page's tab is selected as it is inserted; with no active page, no tab is
        // selected.
        if (page == active_) SendMessageW(hwnd_, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
        ++tab;
    }
    layoutPages();
}

void TabControl::layoutPages() {
    if (!hwnd_) return;
    RECT area{};
    GetClientRect(hwnd_, &area);
    // FALSE turns the client rectangle into the display area below the tabs.
    SendMessageW(hwnd_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    for (TabPage* page : pages_) {
        if (!page->hwnd()) continue;
        SetWindowPos(page->hwnd(), nullptr, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // Only the active page with a visible tab is shown; every other page is hidden.
        ShowWindow(page->hwnd(), page == active_ && page->tabVisible_ ? SW_SHOWNA : SW_HIDE);
    }
}

void TabControl::setActivePage(TabPage& page) {
    // A page whose tab is hidden cannot become active.
    if (!page.tabVisible_) return;
    active_ = &page;
    rebuildTabs();
}

bool TabControl::choose(TabPage& page) {
    if (!hwnd_ || !IsWindowEnabled(hwnd_) || !page.tabVisible_) return false;
    // Counts visible tabs before the page: with A, B (hidden) and C, choosing C selects tab 1.
    // onNotify then maps that tab back to C through lParam.
    int tab = 0;
    for (TabPage* p : pages_) {
        if (p == &page) break;
        if (p->tabVisible_) ++tab;
    }
    SendMessageW(hwnd_, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
    NMHDR header{hwnd_, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd_)),
                 static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(GetParent(hwnd_), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    return true;
}

int TabControl::rowCount() const {
    return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, TCM_GETROWCOUNT, 0, 0)) : 0;
}

LRESULT TabControl::onNotify(NMHDR* header) {
    if (header->code != static_cast<UINT>(TCN_SELCHANGE)) return 0;
    // A read failure skips the page change, but onChange still runs.
    int tab = static_cast<int>(SendMessageW(hwnd_, TCM_GETCURSEL, 0, 0));
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (tab >= 0 && SendMessageW(hwnd_, TCM_GETITEMW, static_cast<WPARAM>(tab),
                                 reinterpret_cast<LPARAM>(&item))) {
        size_t index = static_cast<size_t>(item.lParam);
        if (index < pages_.size()) {
            active_ = pages_[index];
            layoutPages();
        }
    }
    if (onChange) onChange();
    return 0;
}

// --- ListView --------------------------------------------------------------

ListView::ListView(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)),
      editLabels_(p.editLabels),
      multiSelect_(p.multiSelect),
      virtual_(p.virtualRows) {
    // LVS_OWNERDATA makes the list store no text; cells are supplied by cells_ through
    // LVN_GETDISPINFOW.
    createChild(parent, WC_LISTVIEWW, L"",
                LVS_REPORT | LVS_SHOWSELALWAYS | (p.multiSelect ? 0 : LVS_SINGLESEL) |
                    (p.editLabels ? LVS_EDITLABELS : 0) | (p.virtualRows ? LVS_OWNERDATA : 0) |
                    WS_TABSTOP | visibleStyle(p.visible),
                WS_EX_CLIENTEDGE, p.bounds);
    // Without a window there are no columns and no subclass.
    if (!hwnd_) return;
    SendMessageW(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (size_t i = 0; i < p.columns.size(); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        std::wstring text = p.columns[i].caption;
        column.pszText = text.data();
        // The column is created at the scaled width, while widths_ keeps the design width for
        // rescale.
        column.cx = form.scale(p.columns[i].width);
        widths_.push_back(p.columns[i].width);
        column.iSubItem = static_cast<int>(i);
        SendMessageW(hwnd_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    // The keys and the drop arrive at the list's own window, not its parent.
    SetWindowSubclass(hwnd_, subclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
    // Dropped files arrive as WM_DROPFILES at subclassProc.
    if (p.acceptFiles) DragAcceptFiles(hwnd_, TRUE);
}

LRESULT CALLBACK ListView::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR data) {
    return win32::Guarded(window, [&]() -> LRESULT {
        // data is the this pointer registered with subclass id 1.
        auto* self = reinterpret_cast<ListView*>(data);
        switch (message) {
            case WM_KEYDOWN:
                // Keys handled here stop; all others go on to the list's own handling.
                if (self->onKeyDown(wParam)) return 0;
                break;
            case WM_DROPFILES: self->onDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
            // The subclass is removed on the window's last message, and that message still reaches
            // DefSubclassProc.
            case WM_NCDESTROY: RemoveWindowSubclass(window, subclassProc, 1); break;
            default: break;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    });
}

bool ListView::onKeyDown(WPARAM key) {
    // GetKeyState returns a negative value while the key is down.
    const bool control = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
        case VK_INSERT:
            if (!onInsert) return false;
            onInsert();
            return true;
        case VK_DELETE:
            if (!onDelete) return false;
            onDelete();
            return true;
        // F2 edits the focused row; with no focused row, -1 is refused by editLabel.
        case VK_F2: return editLabel(focusedRow());
        case 'A':
            // Ctrl+A selects all rows only in a multi-select list; otherwise the key goes to the
            // list.
            if (!control || !multiSelect_) return false;
            selectAll();
            return true;
        default: return false;
    }
}

void ListView::onDropFiles(HANDLE dropHandle) {
    auto drop = static_cast<HDROP>(dropHandle);
    std::vector<std::wstring> paths;
    // An index of all ones makes DragQueryFileW return the number of files.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length excludes the terminator; the buffer is one longer, and the resize drops the
        // terminator.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(static_cast<size_t>(length) + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.push_back(std::move(path));
    }
    // The drop handle is freed before the callback runs, and the callback runs only if at least
    // one path was read.
    DragFinish(drop);
    if (onFilesDropped && !paths.empty()) onFilesDropped(paths);
}

int ListView::columnCount() const {
    // The column count is taken from the header control's item count.
    HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::wstring ListView::columnCaption(int index) const {
    // A zeroed buffer makes a failed call return an empty text; captions longer than 255
    // characters are cut.
    wchar_t buffer[256] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = buffer;
    column.cchTextMax = 256;
    SendMessageW(hwnd_, LVM_GETCOLUMNW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&column));
    return buffer;
}

void ListView::setColumnCaption(int index, const std::wstring& text) {
    // The copy is needed because pszText is a non-const pointer.
    std::wstring copy = text;
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = copy.data();
    SendMessageW(hwnd_, LVM_SETCOLUMNW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&column));
}

int ListView::columnWidth(int index) const {
    // The width is in physical pixels, unlike setColumnWidth, which takes design pixels.
    return static_cast<int>(SendMessageW(hwnd_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index), 0));
}

void ListView::setColumnWidth(int index, int designPixels) {
    // An index outside widths_ is still sent to the control but not recorded, so rescale will not
    // restore it.
    if (index >= 0 && static_cast<size_t>(index) < widths_.size())
        widths_[static_cast<size_t>(index)] = designPixels;
    SendMessageW(hwnd_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), form_.scale(designPixels));
}

void ListView::rescale() {
    Component::rescale();
    // The recorded design widths are reapplied, so a width the user dragged gives way to the
    // design width.
    for (size_t i = 0; i < widths_.size(); ++i)
        SendMessageW(hwnd_, LVM_SETCOLUMNWIDTH, i, form_.scale(widths_[i]));
}

void ListView::addRow(const std::vector<std::wstring>& cells) {
    // Does nothing for empty cells or virtual lists, which draw from cells_.
    if (cells.empty() || virtual_) return;
    std::wstring first = cells[0];
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    // Using the current row count as the index appends at the end.
    item.iItem = rowCount();
    item.pszText = first.data();
    int row = static_cast<int>(
        SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // Each further cell goes to the row index the insert returned.
    for (size_t i = 1; i < cells.size(); ++i) {
        std::wstring text = cells[i];
        LVITEMW sub{};
        sub.iSubItem = static_cast<int>(i);
        sub.pszText = text.data();
        SendMessageW(hwnd_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&sub));
    }
}

int ListView::rowCount() const {
    return static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0));
}

std::wstring ListView::cell(int row, int column) const {
    // A virtual list answers through LVN_GETDISPINFOW, as when it paints.
    // Paths may be long: grow the buffer until the text fits.
    for (size_t size = 512;; size *= 4) {
        std::wstring buffer(size, L'\0');
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(size);
        LRESULT got = SendMessageW(hwnd_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                   reinterpret_cast<LPARAM>(&item));
        // The reply counts the characters copied without the terminator; fewer than size - 1 means
        // the text fit.
        if (static_cast<size_t>(got) < size - 1 || size > 65536) {
            buffer.resize(wcslen(buffer.c_str()));
            return buffer;
        }
    }
}

void ListView::clear() {
    if (virtual_) {
        // cells_ is passed back in so the callback survives; only the row count drops to zero.
        setVirtualRows(0, cells_);
        return;
    }
    SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0);
}

// Must be paired with endUpdate: drawing stays off until endUpdate turns it on and repaints.
void ListView::beginUpdate() { SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0); }

void ListView::endUpdate() {
    SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void ListView::setVirtualRows(size_t rows, CellText cells) {
    // A non-virtual list ignores the call and keeps its cells unchanged.
    if (!virtual_) return;
    cells_ = std::move(cells);
    // The control counts rows in an int.
    const WPARAM count = static_cast<WPARAM>(std::min<size_t>(rows, INT_MAX));
    // LVSICF_NOSCROLL keeps the scroll position when the count changes.
    SendMessageW(hwnd_, LVM_SETITEMCOUNT, count, LVSICF_NOSCROLL);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

std::vector<int> ListView::selectedRows() const {
    std::vector<int> rows;
    // The search starts at -1 to include row 0, each row found starts the next search, and -1 ends
    // the loop.
    for (int row = -1;;) {
        row = static_cast<int>(
            SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED));
        if (row < 0) return rows;
        rows.push_back(row);
    }
}

void ListView::setSelected(int row, bool on) {
    LVITEMW item{};
    // Only the selection bit is masked, so focus is left alone.
    item.stateMask = LVIS_SELECTED;
    item.state = on ? LVIS_SELECTED : 0;
    SendMessageW(hwnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
}

void ListView::selectAll() {
    if (multiSelect_) setSelected(-1, true);  // -1: every row
}

int ListView::focusedRow() const {
    return static_cast<int>(
        SendMessageW(hwnd_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void ListView::setFocusedRow(int row) {
    LVITEMW item{};
    item.stateMask = LVIS_FOCUSED;
    // Only the focus bit is masked, so the row's selection is unchanged.
    item.state = LVIS_FOCUSED;
    SendMessageW(hwnd_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
}

bool ListView::editLabel(int row) {
    // Refused when label editing is off or the row is out of range.
    if (!editLabels_ || row < 0 || row >= rowCount()) return false;
    // The list edits only while it has the focus.
    SetFocus(hwnd_);
    // Nonzero is the handle of the edit box the list opened.
    return SendMessageW(hwnd_, LVM_EDITLABELW, static_cast<WPARAM>(row), 0) != 0;
}

LRESULT ListView::onNotify(NMHDR* header) {
    switch (header->code) {
        case LVN_GETDISPINFOW: {
            auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
            LVITEMW& item = info->item;
            // Only requests for text with a usable buffer are answered.
            if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return 0;
            // Rows with no callback, or a negative index, get an empty text.
            cellBuffer_ = cells_ && item.iItem >= 0
                              ? cells_(static_cast<size_t>(item.iItem), item.iSubItem)
                              : std::wstring();
            // The text is cut to cchTextMax - 1 characters plus a terminator: a 300-character path
            // in a 260-character buffer copies 259.
            const size_t n = std::min(cellBuffer_.size(), static_cast<size_t>(item.cchTextMax - 1));
            std::copy_n(cellBuffer_.data(), n, item.pszText);
            item.pszText[n] = L'\0';
            return 0;
        }
        case LVN_BEGINLABELEDITW: return editLabels_ ? FALSE : TRUE;  // TRUE refuses
        case LVN_ENDLABELEDITW: {
            auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
            // A null text means the user cancelled; FALSE keeps the old label.
            if (!info->item.pszText) return FALSE;  // cancelled
            bool keep = onLabelEdited ? onLabelEdited(info->item.iItem, info->item.pszText) : true;
            // A virtual list stores no text, so the kept row is redrawn to ask cells_ again.
            if (keep && virtual_)
                SendMessageW(hwnd_, LVM_REDRAWITEMS, info->item.iItem, info->item.iItem);
            // TRUE lets a non-virtual list keep the typed label; FALSE restores the old one.
            return keep ? TRUE : FALSE;
        }
        default: return 0;
    }
}

bool ListView::takesEscape() const {
    // True while an in-place edit box exists, so Esc can cancel the edit.
    return hwnd_ && SendMessageW(hwnd_, LVM_GETEDITCONTROL, 0, 0) != 0;
}

bool ListView::contextMenu(POINT screen) {
    if (!onContextMenu) return false;
    if (screen.x == -1 && screen.y == -1) {
        // From the keyboard: below the focused row, or the list's corner.
        RECT r{};
        // LVM_GETITEMRECT takes the kind of rectangle in r.left.
        r.left = LVIR_BOUNDS;
        int row = focusedRow();
        if (row < 0 || !SendMessageW(hwnd_, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                                     reinterpret_cast<LPARAM>(&r)))
            r = RECT{0, 0, 0, 0};
        // Opens at the row's lower-left corner, converted to screen coordinates.
        screen = POINT{r.left, r.bottom};
        ClientToScreen(hwnd_, &screen);
    }
    onContextMenu(screen);
    return true;
}

// --- RichEdit --------------------------------------------------------------

RichEdit::RichEdit(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)) {
    // Called before createChild, because the window class comes from the library.
    loadRichEdit();
    createChild(parent, MSFTEDIT_CLASS, L"",
                ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL |
                    WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | visibleStyle(p.visible),
                WS_EX_CLIENTEDGE, p.bounds);
    if (!hwnd_) return;
    // No word wrap: a line of the log is one line on screen.
    SendMessageW(hwnd_, EM_SETTARGETDEVICE, 0, 1);
    // The default limit of 32,767 characters would silently drop the end of
    // a long log (a selection of hundreds of paths).
    SendMessageW(hwnd_, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    // The colour is applied to the existing text and to the default format that later text takes.
    if (p.textColor != CLR_DEFAULT) {
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof(cf);
        cf.dwMask = CFM_COLOR;
        cf.crTextColor = p.textColor;
        SendMessageW(hwnd_, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
        SendMessageW(hwnd_, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
    }
}

void RichEdit::rescale() {
    // Only the box: its text sizes are in points, and WM_SETFONT would make
    // every line plain.
    setBounds(bounds_);
}

void RichEdit::clear() {
    SetWindowTextW(hwnd_, L"");
    // lines_ is this component's own count of appended lines, so it is reset together with the
    // text.
    lines_ = 0;
}

void RichEdit::appendLine(const std::wstring& text, bool bold) {
    // Paragraphs are separated by CR inside the control.
    std::wstring body;
    body.reserve(text.size() + 1);
    // Turns CRLF and lone LF into CR; a lone CR stays. For example, "a\r\nb\nc" becomes "a\rb\rc",
    // which counts as 3 lines.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
        body += text[i] == L'\n' ? L'\r' : text[i];
    }
    // Code page 1200 with GTL_PRECISE gives the exact end position in UTF-16 characters.
    GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
    LONG end = static_cast<LONG>(
        SendMessageW(hwnd_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
    // An empty selection at the end of the text acts as the insertion point.
    SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(end), end);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    cf.dwMask = CFM_BOLD;
    // The break before a new line is inserted with the bold mask but no bold effect, so the break
    // itself is plain; the first line gets no break.
    if (lines_ > 0) {
        SendMessageW(hwnd_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"\r"));
    }
    // Bold is set on the empty selection before the replace, so the inserted text takes it.
    cf.dwEffects = bold ? CFE_BOLD : 0;
    SendMessageW(hwnd_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(body.c_str()));
    // Adds one for the line itself plus one for each CR inside it.
    lines_ += 1 + static_cast<int>(std::count(body.begin(), body.end(), L'\r'));
}

std::vector<std::wstring> RichEdit::lines() const {
    std::vector<std::wstring> result;
    // Before any appendLine there are no lines, even if the control holds text.
    if (lines_ == 0) return result;
    GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
    LRESULT n = SendMessageW(hwnd_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    GETTEXTEX get{};
    get.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    get.flags = GT_DEFAULT;
    get.codepage = 1200;
    LRESULT got = SendMessageW(hwnd_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                               reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(got));
    size_t start = 0;
    for (;;) {
        size_t cr = text.find(L'\r', start);
        result.push_back(
            text.substr(start, cr == std::wstring::npos ? std::wstring::npos : cr - start));
        if (cr == std::wstring::npos) break;
        start = cr + 1;
    }
    // Cuts or pads the result to lines_ entries: extra pieces are dropped and missing ones are
    // empty.
    result.resize(static_cast<size_t>(lines_));
    return result;
}

std::wstring RichEdit::line(int index) const {
    // Reads the whole text on every call, so the cost grows with the log.
    std::vector<std::wstring> all = lines();
    return index >= 0 && index < static_cast<int>(all.size()) ? all[static_cast<size_t>(index)]
                                                              : std::wstring{};
}

bool RichEdit::lineRange(int index, LONG& first, LONG& length) const {
    if (index < 0 || index >= lines_) return false;
    // Display lines match appended lines only because word wrap is off.
    LRESULT start = SendMessageW(hwnd_, EM_LINEINDEX, static_cast<WPARAM>(index), 0);
    if (start < 0) return false;
    first = static_cast<LONG>(start);
    // EM_LINELENGTH takes a character position, not a line number.
    length = static_cast<LONG>(SendMessageW(hwnd_, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
    return true;
}

void RichEdit::setLine(int index, const std::wstring& text) {
    LONG first = 0, length = 0;
    if (!lineRange(index, first, length)) return;
    // Replaces the line's text but not its break, so the line count is unchanged while the new
    // text has no break.
    SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(first), first + length);
    SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

bool RichEdit::lineBold(int index) const {
    LONG first = 0, length = 0;
    if (!lineRange(index, first, length) || length == 0) return false;
    CHARRANGE saved{};
    // The caller's selection is saved here and restored before returning.
    SendMessageW(hwnd_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&saved));
    SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(first), first + length);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    SendMessageW(hwnd_, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageW(hwnd_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&saved));
    // The mask holds CFM_BOLD only when the whole range agrees.
    return (cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD);
}

void RichEdit::scrollToEnd() { SendMessageW(hwnd_, WM_VSCROLL, SB_BOTTOM, 0); }

// --- Splitter --------------------------------------------------------------

namespace {
constexpr wchar_t kSplitterClass[] = L"KorvSplitter";
}

Splitter::Splitter(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)), above_(p.above), minAbove_(p.minAbove) {
    // The class is registered once per process, on the first construction.
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_SIZENS);
        wc.lpszClassName = kSplitterClass;
        RegisterClassExW(&wc);
        registered = true;
    }
    createChild(parent, kSplitterClass, L"", WS_VISIBLE, 0, p.bounds);
    // The pointer is stored here, so messages that arrive during creation find none and go to
    // DefWindowProcW.
    if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void Splitter::setColor(COLORREF c) {
    color_ = c;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

LRESULT CALLBACK Splitter::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return win32::Guarded(window, [&] { return handle(window, message, wParam, lParam); });
}

LRESULT Splitter::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Splitter*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(window, &r);
            // CLR_DEFAULT stands for the button-face colour.
            COLORREF c = self->color_ == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : self->color_;
            // A brush is created and deleted on every paint.
            HBRUSH brush = CreateSolidBrush(c);
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            DeleteObject(brush);
            return 1;
        }
        case WM_LBUTTONDOWN:
            // With nothing above to resize, the click is ignored.
            if (self->above_) {
                POINT at;
                GetCursorPos(&at);
                self->dragging_ = true;
                // The start position and height are recorded once; each move is measured from
                // them, so rounding errors do not add up.
                self->dragStart_ = at.y;
                self->heightAtStart_ = self->above_->bounds().height;
                SetCapture(window);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (self->dragging_) {
                POINT at;
                GetCursorPos(&at);
                // Turns physical pixels into design pixels: at 144 DPI, a 30-pixel drag gives
                // MulDiv(30, 96, 144) = 20.
                int dy = MulDiv(at.y - self->dragStart_, 96, self->form().dpi());
                Bounds b = self->above_->bounds();
                // The height never goes below minAbove_; there is no upper bound.
                b.height = std::max(self->minAbove_, self->heightAtStart_ + dy);
                self->above_->setBounds(b);
                Bounds mine = self->bounds();
                // The splitter stays just under the bottom edge of the component above.
                mine.y = b.y + b.height;
                self->setBounds(mine);
                if (self->onMoved) self->onMoved();
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            self->dragging_ = false;
            // Capture is released only on button-up; WM_CAPTURECHANGED means it has already been
            // lost.
            if (message == WM_LBUTTONUP) ReleaseCapture();
            return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// --- Bevel and Picture ---------------------------------------------------------

Bevel::Bevel(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)) {
    // A wider-than-tall bevel draws a horizontal line; a square one counts as horizontal.
    DWORD shape = p.bounds.width >= p.bounds.height ? SS_ETCHEDHORZ : SS_ETCHEDVERT;
    createChild(parent, L"STATIC", L"", shape | WS_VISIBLE, 0, p.bounds);
}

Picture::Picture(Form& form, std::wstring name, Container& parent, const Params& p)
    : Component(form, std::move(name)) {
    createChild(parent, L"STATIC", L"",
                SS_ICON | SS_CENTERIMAGE | SS_REALSIZECONTROL | visibleStyle(p.visible), 0,
                p.bounds);
    setIcon(p.icon);
}

void Picture::setIcon(HICON icon) {
    if (hwnd_) SendMessageW(hwnd_, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

// --- Popup menu ------------------------------------------------------------

MenuItem::MenuItem(Form& form, std::wstring name, const Params& p)
    : Component(form, std::move(name)), caption_(p.caption), enabled_(p.enabled) {}

// A popup menu has no window, so hwnd_ stays null.
PopupMenu::PopupMenu(Form& form, std::wstring name) : Component(form, std::move(name)) {}

void PopupMenu::popup(POINT screen) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (size_t i = 0; i < items_.size(); ++i) {
        const MenuItem* item = items_[i];
        // A caption of "-" becomes a separator that cannot be chosen.
        if (item->caption() == L"-") {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        // The command id is the index plus one, because 0 means nothing was chosen.
        AppendMenuW(menu, MF_STRING | (item->enabled() ? 0 : MF_GRAYED), i + 1,
                    item->caption().c_str());
    }
    // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND.
    int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x,
                                screen.y, 0, form_.hwnd(), nullptr);
    // The menu is destroyed before the handler runs, so the handler can open another menu.
    DestroyMenu(menu);
    // Ids outside the item list are ignored.
    if (chosen > 0 && static_cast<size_t>(chosen) <= items_.size()) {
        MenuItem* item = items_[static_cast<size_t>(chosen) - 1];
        if (item->onClick) item->onClick();
    }
}

}  // namespace korv::ui
