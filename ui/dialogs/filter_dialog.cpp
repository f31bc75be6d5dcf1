/*
 * Builds and runs the modal filter dialog, with one template body serving the file side and the
 * folder side through the Side policy type. Create builds the controls once. ShowModal then loads
 * the stored Filter into them, places the window, pumps messages through the Dialog form and saves
 * the window position. OK runs ButOKClick through the form's accept, which checks the values,
 * writes them back to the Filter and may flag the run as changed. Control events reach
 * DetectControlChanges, and the FInitFinished flag keeps loading from counting as a change. The
 * exception list is managed through ExceptionList, fed by Add, Rename, F2, label edits and dropped
 * paths.
 */
#include "ui/dialogs/filter_dialog.h"

#include <windows.h>

#include <commctrl.h>

#include "core/data.h"
#include "core/fixed_dates.h"
#include "core/window_position.h"
#include "engine/date_stamps.h"
#include "lang/messages.h"
#include "lang/option_lists.h"
#include "report/processing_log.h"
#include "sys/win32/guarded.h"
#include "sys/win32/long_path.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/translate_forms.h"

namespace korv::ui {

namespace {
// Layout of the 96-DPI design.
constexpr int kClientWidth = 448, kClientHeight = 362;
// The tab control ends at y = 8 + 316 = 324, leaving room for the OK and Cancel buttons at y =
// 332.
constexpr Bounds kInterface{8, 8, 432, 316};

// Any state other than checked or grayed maps to unchecked, in both directions.
CheckState toCheckState(TCheckBoxState s) {
    return s == cbChecked  ? CheckState::Checked
           : s == cbGrayed ? CheckState::Grayed
                           : CheckState::Unchecked;
}
TCheckBoxState fromCheckState(CheckState s) {
    return s == CheckState::Checked ? cbChecked : s == CheckState::Grayed ? cbGrayed : cbUnchecked;
}

// Codes 50, 53 and 56 test a stamp between two bounds; the others use the
// lower bound only.
bool isBetweenTest(int code) {
    // Inside the range, an offset from CreatedBetween of 0, 3 or 6 passes; offsets of 1 or 2 fail.
    return code >= static_cast<int>(date_filter::CreatedBetween) &&
           code <= static_cast<int>(date_filter::AccessedAfter) &&
           (code - static_cast<int>(date_filter::CreatedBetween)) % 3 == 0;
}

bool isExistingFolder(const std::wstring& path) {
    // extendedPath lets long paths be queried. A path that does not exist gives
    // INVALID_FILE_ATTRIBUTES and so counts as a file, not a folder.
    DWORD attributes = GetFileAttributesW(win32::extendedPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

template <typename Side>
FilterDialog<Side>::FilterDialog(FilterDialogContext context)
    : ctx_(context),
      form_(Side::formName, Form::Params{.className = Side::className,
                                         .caption = Side::caption,
                                         .clientWidth = kClientWidth,
                                         .clientHeight = kClientHeight}) {}

template <typename Side>
FilterDialog<Side>::~FilterDialog() = default;

template <typename Side>
bool FilterDialog<Side>::Create() {
    // Building happens only on first creation, so later ShowModal calls reuse the same controls
    // and just reload their values.
    if (form_.hwnd()) return true;
    if (!form_.create()) return false;
    build();
    return true;
}

// ---- Building -------------------------------------------------------------------

template <typename Side>
void FilterDialog<Side>::build() {
    Form& f = form_;
    // The tab pages must exist before the two tab builders run, because those builders place their
    // controls on tsAttributes_ and tsNames_.
    interface_ = &f.add<TabControl>(name(L"Interface"), f,
                                    TabControl::Params{.bounds = kInterface});
    tsAttributes_ = &f.add<TabPage>(name(L"TSAttributes"), *interface_,
                                    TabPage::Params{.caption = L"Attributes"});
    tsNames_ = &f.add<TabPage>(name(L"TSNames"), *interface_,
                               TabPage::Params{.caption = Side::namesTab});
    buildAttributesTab();
    buildNamesTab();

    butOK_ = &f.add<Button>(name(L"ButOK"), f,
                            Button::Params{.caption = L"OK", .bounds = {284, 332, 75, 23}});
    butCancel_ = &f.add<Button>(name(L"ButCancel"), f,
                                Button::Params{.caption = L"Cancel", .bounds = {365, 332, 75, 23}});
    // OK goes through accept so that onAccept can refuse and keep the dialog open; Cancel ends
    // straight away, with no checks and nothing saved.
    f.setCancelButton(butCancel_);
    butOK_->onClick = [this] { form_.accept(); };
    butCancel_->onClick = [this] { form_.endModal(IDCANCEL); };
    form_.onAccept = [this] { return ButOKClick(); };
}

template <typename Side>
void FilterDialog<Side>::buildAttributesTab() {
    Form& f = form_;
    TabPage& page = *tsAttributes_;
    auto changed = [this] { DetectControlChanges(); };

    useDate_ = &f.add<CheckBox>(
        name(L"DT"), page,
        CheckBox::Params{.caption = L"Use date and time", .bounds = {12, 8, 300, 17}});
    dateTest_ = &f.add<ComboList>(
        name(L"DTList"), page, ComboList::Params{.bounds = {24, 30, 150, 21}, .dropDownCount = 9});
    // Every picker starts at StartTime(); the real values arrive later in LoadFilterConfig.
    auto picker = [&](const wchar_t* part, DateTimePicker::Kind kind, int x, int width) {
        auto& p = f.add<DateTimePicker>(
            name(part), page,
            DateTimePicker::Params{
                .kind = kind, .bounds = {x, 58, width, 21}, .value = StartTime()});
        p.onChange = changed;
        return &p;
    };
    dateMin_ = picker(L"DTDateMin", DateTimePicker::Kind::Date, 24, 92);
    timeMin_ = picker(L"DTTimeMin", DateTimePicker::Kind::Time, 120, 80);
    dateAnd_ = &f.add<Label>(name(L"LDTOperator"), page,
                             Label::Params{.caption = L"and", .bounds = {206, 62, 28, 13}});
    dateMax_ = picker(L"DTDateMax", DateTimePicker::Kind::Date, 238, 92);
    timeMax_ = picker(L"DTTimeMax", DateTimePicker::Kind::Time, 334, 80);
    useDate_->onClick = changed;
    dateTest_->onChange = changed;

    size_.build(f, page, 92, changed);

    const int y = Side::attributesY;
    useAttributes_ = &f.add<CheckBox>(
        name(L"Attribute"), page,
        CheckBox::Params{.caption = L"Use attributes", .bounds = {12, y, 300, 17}});
    useAttributes_->onClick = changed;
    // The boxes are three-state and start grayed. Each row sits 21 px below the last, so row 2
    // lands at y + 22 + 42 = y + 64. attributes_ is filled in kAttributeBoxes order, and load,
    // save and enable all rely on those indices matching.
    for (const auto& spec : kAttributeBoxes<Filter>) {
        auto& box = f.add<CheckBox>(
            name(spec.name), page,
            CheckBox::Params{.caption = spec.caption,
                             .bounds = {spec.x, y + 22 + 21 * spec.row, 120, 17},
                             .threeState = true,
                             .state = CheckState::Grayed});
        box.onClick = changed;
        attributes_.push_back(&box);
    }
}

template <typename Side>
void FilterDialog<Side>::buildNamesTab() {
    Form& f = form_;
    TabPage& page = *tsNames_;
    auto changed = [this] { DetectControlChanges(); };

    useNames_ = &f.add<CheckBox>(
        name(L"Name"), page,
        CheckBox::Params{.caption = Side::useNames, .bounds = {12, 8, 300, 17}});
    include_ = &f.add<RadioButton>(name(L"NameInclude"), page,
                                   RadioButton::Params{.caption = Side::include,
                                                       .bounds = {24, 30, 300, 17},
                                                       .firstOfGroup = true,
                                                       .checked = true});
    exclude_ = &f.add<RadioButton>(
        name(L"NameExclude"), page,
        RadioButton::Params{.caption = Side::exclude, .bounds = {24, 50, 300, 17}});
    useNames_->onClick = changed;
    include_->onClick = changed;
    exclude_->onClick = changed;

    nameList_ = &f.add<ListView>(name(L"NameList"), page,
                                 ListView::Params{.bounds = {24, 74, 390, Side::listHeight},
                                                  .columns = {{L"Exception", 340}},
                                                  .multiSelect = true,
                                                  .editLabels = true,
                                                  .acceptFiles = true});
    // Needs nameList_ to exist already; the wrapper holds a reference to it.
    exceptions_ = std::make_unique<ExceptionList>(*nameList_);
    nameList_->onInsert = [this] { ActAddExecute(); };
    nameList_->onDelete = [this] { ActDeleteExecute(); };
    nameList_->onLabelEdited = [this](int row, const std::wstring& text) {
        listEdited(row, text);
        return false;  // the text is in place already, at its sorted row
    };
    nameList_->onFilesDropped = [this](const std::vector<std::wstring>& paths) {
        AppMessageDropFiles(paths);
    };
    nameList_->onContextMenu = [this](POINT at) {
        UI_UpdatePopup();
        popup_->popup(at);
    };
    // The dialog pointer travels as the subclass reference data, which is how the static
    // renameKeyProc reaches this instance.
    SetWindowSubclass(nameList_->hwnd(), renameKeyProc, 2, reinterpret_cast<DWORD_PTR>(this));

    // On a Side without hasGroup, group_ is never created, and AppMessageDropFiles checks for
    // that.
    if constexpr (Side::hasGroup) {
        group_ = &f.add<CheckBox>(name(L"NameGroup"), page,
                                  CheckBox::Params{.caption = Side::groupCaption,
                                                   .bounds = {24, 78 + Side::listHeight, 390, 17}});
        group_->onClick = changed;
    }

    popup_ = &f.add<PopupMenu>(name(L"Popup"));
    auto item = [&](const std::wstring& part, const wchar_t* caption,
                    void (FilterDialog::*action)()) {
        auto& m = f.add<MenuItem>(name(part.c_str()), MenuItem::Params{.caption = caption});
        // Separators pass a null action and so get no click handler.
        if (action) m.onClick = [this, action] { (this->*action)(); };
        popup_->addItem(m);
        return &m;
    };
    popupAdd_ = item(L"PopupAdd", Side::commands.add, &FilterDialog::ActAddExecute);
    popupDelete_ = item(L"PopupDelete", Side::commands.remove, &FilterDialog::ActDeleteExecute);
    popupRename_ = item(L"PopupRename", Side::commands.rename, &FilterDialog::ActRenameExecute);
    item(Side::separators[0], L"-", nullptr);
    popupAll_ = item(L"PopupAll", Side::commands.selectAll, &FilterDialog::ActSelectAllExecute);
    item(Side::separators[1], L"-", nullptr);
    popupClear_ = item(L"PopupClear", Side::commands.clearAll, &FilterDialog::ActClearAllExecute);
}

// ---- Showing and closing -----------------------------------------------------------

template <typename Side>
int FilterDialog<Side>::ShowModal(Form& owner) {
    // Create must run first because FormShow loads values into the controls. FormClose runs for OK
    // and Cancel alike, so the window position is always kept.
    if (!Create()) return IDCANCEL;
    FormShow(owner);
    int code = form_.showModal(owner);
    FormClose();
    return code;
}

template <typename Side>
void FilterDialog<Side>::FormShow(Form& owner) {
    TranslateForms({&form_}, ctx_.catalogue);
    LoadFilterConfig();
    // Centred over the main window unless a place was stored.
    RECT mine = form_.windowRect();
    RECT over{};
    GetWindowRect(owner.hwnd(), &over);
    const int width = mine.right - mine.left, height = mine.bottom - mine.top;
    // The window is centred on the owner's window rectangle: an owner spanning 0..800 and a 400 px
    // wide dialog give left = 0 + (800 − 400) / 2 = 200.
    WindowRect place{over.left + (over.right - over.left - width) / 2,
                     over.top + (over.bottom - over.top - height) / 2, width, height};
    // The stored position string and this centred rectangle go to PlaceWindow together with the
    // virtual-screen size.
    place = PlaceWindow(ctx_.data.F_Settings.*Side::position, place,
                        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                        false);
    form_.moveTo(place.left, place.top);
}

template <typename Side>
void FilterDialog<Side>::FormClose() {
    RECT r = form_.windowRect();
    // Only the top-left corner is stored; width and height are passed as 0.
    ctx_.data.F_Settings.*Side::position = PosToString(r.top, r.left, 0, 0);
}

template <typename Side>
void FilterDialog<Side>::LoadFilterConfig() {
    // While this flag is false, the change events fired by the setters below do not mark the
    // configuration changed.
    FInitFinished = false;
    FConfigChanged = false;
    // The dialog always opens on the Attributes tab.
    interface_->setActivePage(*tsAttributes_);
    const Filter& r = filter();

    useDate_->setChecked(r.F_DT);
    FillCodes(*dateTest_, ctx_.lists.DateFilterList, static_cast<int32_t>(r.F_DTList));
    dateMin_->setValue(r.F_DTDateMin);
    dateMax_->setValue(r.F_DTDateMax);
    // A time picker shows a whole date and time; the stored time of day may
    // come without a date the control can show.
    timeMin_->setValue(JoinDateTime(StartTime(), r.F_DTTimeMin));
    timeMax_->setValue(JoinDateTime(StartTime(), r.F_DTTimeMax));

    size_.load(r, ctx_.lists);

    useAttributes_->setChecked(r.F_Attribute);
    for (size_t i = 0; i < attributes_.size(); ++i)
        attributes_[i]->setState(toCheckState(r.*kAttributeBoxes<Filter>[i].state));

    useNames_->setChecked(r.F_Name);
    include_->setChecked(r.F_NameInclude);
    // Both radio buttons are set explicitly, so the pair matches F_NameInclude whatever state they
    // held before.
    exclude_->setChecked(!r.F_NameInclude);
    if constexpr (Side::hasGroup) group_->setChecked(r.*Side::group);
    exceptions_->assign(r.F_NameList);

    // The enabled states are set before FInitFinished turns true, so this call does not count as a
    // user change.
    UI_Enable();
    FInitFinished = true;
}

template <typename Side>
void FilterDialog<Side>::UI_Enable() {
    const bool date = useDate_->checked();
    // The second pair of bounds is enabled only when the date test is used and the chosen code is
    // a between test.
    const bool between = date && isBetweenTest(dateTest_->selectedCode());
    dateTest_->setEnabled(date);
    dateMin_->setEnabled(date);
    timeMin_->setEnabled(date);
    dateAnd_->setEnabled(between);
    dateMax_->setEnabled(between);
    timeMax_->setEnabled(between);

    size_.enable();

    const bool attributes = useAttributes_->checked();
    const bool ntfs = ctx_.data.F_Env.F_IntNTFS;
    // Boxes that need NTFS stay disabled when F_IntNTFS is false, even while "Use attributes" is
    // ticked.
    for (size_t i = 0; i < attributes_.size(); ++i)
        attributes_[i]->setEnabled(attributes && (ntfs || !kAttributeBoxes<Filter>[i].needsNTFS));

    const bool names = useNames_->checked();
    include_->setEnabled(names);
    exclude_->setEnabled(names);
    nameList_->setEnabled(names);
}

template <typename Side>
void FilterDialog<Side>::DetectControlChanges() {
    if (!FInitFinished) return;
    FConfigChanged = true;
    UI_Enable();
}

// ---- OK ----------------------------------------------------------------------------

template <typename Side>
bool FilterDialog<Side>::ButOKClick() {
    // Returning false makes accept refuse, so the dialog stays open with nothing saved.
    if (!CheckFilterValues()) return false;
    // A snapshot of the stored list, to compare with what the save writes.
    const std::vector<std::wstring> listBefore = filter().F_NameList;
    SaveFilterConfig();
    // The list has no change events of its own: a list that differs from
    // the stored one is a change as much as a ticked box.
    if (FConfigChanged || filter().F_NameList != listBefore) ctx_.data.F_Env.F_RunChanged = true;
    return true;
}

template <typename Side>
bool FilterDialog<Side>::CheckFilterValues() {
    // The checks run in a fixed order and only the first failure is reported. A minimum equal to
    // the maximum passes the date check.
    std::optional<std::wstring> failure = size_.numericError(ctx_.messages);
    if (!failure && useDate_->checked() && isBetweenTest(dateTest_->selectedCode()) &&
        !DateTimeLessEqual(JoinDateTime(dateMin_->value(), timeMin_->value()),
                           JoinDateTime(dateMax_->value(), timeMax_->value())))
        failure = ctx_.messages.MSG_GLDateMinMax;
    if (!failure) failure = size_.rangeError(ctx_.messages);
    // Excluding with an empty list is refused, with a message chosen by Side.
    if (!failure && exclude_->checked() && exceptions_->count() == 0)
        failure = ctx_.messages.*Side::excludeAll;
    if (!failure) failure = maskError();
    if (!failure) return true;
    ShowInformation(form_.hwnd(), *failure);
    return false;
}

// A mask that cannot be matched would stop every run: refuse it here, name
// it and show it selected.
template <typename Side>
std::optional<std::wstring> FilterDialog<Side>::maskError() {
    // The entries are stripped exactly as SaveFilterConfig stores them, so the masks are compiled
    // in the same form that will be saved.
    std::vector<std::wstring> stored;
    for (const std::wstring& e : exceptions_->entries())
        stored.push_back(WithoutTrailingBackslash(e));
    typename Side::Exceptions compiled;
    MaskError error;
    if (compiled.Compile(stored, error)) return std::nullopt;
    // The failing mask is found by exact text and only its first occurrence is selected. If no row
    // matches, the message is still shown.
    for (size_t row = 0; row < stored.size(); ++row) {
        if (stored[row] != error.mask) continue;
        interface_->setActivePage(*tsNames_);
        exceptions_->selectOnly(static_cast<int>(row));
        break;
    }
    return FormatPlaceholders(ctx_.messages.MSG_GLInvalidMask,
                              {error.mask, std::to_wstring(error.position)});
}

template <typename Side>
void FilterDialog<Side>::SaveFilterConfig() {
    Filter& r = filter();
    r.F_DT = useDate_->checked();
    r.F_Attribute = useAttributes_->checked();
    r.F_DTList = static_cast<uint32_t>(dateTest_->selectedCode(static_cast<int>(r.F_DTList)));
    // Date and time are split apart again, the reverse of what JoinDateTime did on load.
    r.F_DTDateMin = DateOf(dateMin_->value());
    r.F_DTDateMax = DateOf(dateMax_->value());
    r.F_DTTimeMin = TimeOf(timeMin_->value());
    r.F_DTTimeMax = TimeOf(timeMax_->value());
    size_.store(r);
    for (size_t i = 0; i < attributes_.size(); ++i)
        r.*kAttributeBoxes<Filter>[i].state = fromCheckState(attributes_[i]->state());
    r.F_NameInclude = include_->checked();
    if constexpr (Side::hasGroup) r.*Side::group = group_->checked();
    // The list is rebuilt from the view in its sorted order, each entry losing one trailing
    // backslash.
    r.F_NameList.clear();
    for (const std::wstring& e : exceptions_->entries())
        r.F_NameList.push_back(WithoutTrailingBackslash(e));
    r.F_Name = useNames_->checked();
}

// ---- The exception list --------------------------------------------------------------

template <typename Side>
void FilterDialog<Side>::UI_UpdatePopup() {
    const size_t selected = exceptions_->selectedRows().size();
    const bool any = exceptions_->count() > 0;
    popupAdd_->setEnabled(true);
    // Rename is offered only for exactly one selected entry; Add is always offered.
    popupRename_->setEnabled(selected == 1);
    popupDelete_->setEnabled(selected > 0);
    popupAll_->setEnabled(any);
    popupClear_->setEnabled(any);
}

template <typename Side>
void FilterDialog<Side>::AppMessageDropFiles(const std::vector<std::wstring>& paths) {
    nameList_->beginUpdate();
    // Grouping applies only on a Side that has the group box and only while it is ticked.
    const bool grouping = group_ && group_->checked();
    for (const std::wstring& path : paths) {
        std::wstring entry = Side::dropEntry(path, isExistingFolder(path), grouping);
        // Entries already present are skipped, letter case ignored: dropping "C:\data" onto a list
        // that holds "C:\Data" adds nothing.
        if (!exceptions_->contains(entry)) exceptions_->add(entry);
    }
    nameList_->endUpdate();
}

template <typename Side>
void FilterDialog<Side>::ActAddExecute() {
    const std::wstring& text = ctx_.messages.MSG_GLListItem;
    // When the placeholder text is already in the list, a second Add does nothing until that entry
    // has been renamed.
    if (exceptions_->contains(text)) return;
    int row = exceptions_->add(text);
    exceptions_->selectOnly(row);
    // The edited text returns through onLabelEdited to listEdited, which re-sorts the row.
    nameList_->editLabel(row);
}

template <typename Side>
void FilterDialog<Side>::ActDeleteExecute() {
    exceptions_->removeSelected();
}

template <typename Side>
void FilterDialog<Side>::ActRenameExecute() {
    std::vector<int> rows = exceptions_->selectedRows();
    // Opens the first selected row, not the focused one.
    if (!rows.empty()) nameList_->editLabel(rows.front());
}

template <typename Side>
void FilterDialog<Side>::ActSelectAllExecute() {
    nameList_->selectAll();
}

template <typename Side>
void FilterDialog<Side>::ActClearAllExecute() {
    exceptions_->clear();
}

// F2 opens the first selected entry, not the focused one: this procedure
// sees the key before the list's own handling does.
template <typename Side>
LRESULT CALLBACK FilterDialog<Side>::renameKeyProc(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
    return win32::Guarded(window, [&]() -> LRESULT {
        if (message == WM_KEYDOWN && wParam == VK_F2) {
            reinterpret_cast<FilterDialog*>(data)->ActRenameExecute();
            // Returning without DefSubclassProc keeps F2 from the list's own handling.
            return 0;
        }
        // The subclass is removed as the window is destroyed, and the message still goes on to
        // DefSubclassProc.
        if (message == WM_NCDESTROY) RemoveWindowSubclass(window, renameKeyProc, id);
        return DefSubclassProc(window, message, wParam, lParam);
    });
}

template <typename Side>
void FilterDialog<Side>::listEdited(int row, const std::wstring& text) {
    // The new row is not used here; for an out-of-range row setText changes nothing.
    exceptions_->setText(row, text);
}

// The template members are defined only in this file, so these two sides are the only ones that
// can be used.
template class FilterDialog<FileFilterSide>;
template class FilterDialog<FolderFilterSide>;

}  // namespace korv::ui
