/*
 * Builds the five controls of one date row on a host container and wraps them for a page. The page
 * can load a record's date fields into them, read them back, and switch the row between pickers
 * and source list. The constructor must run first; onChange, fillList and setHints then attach
 * behaviour, and updateState decides which controls are usable.
 */
#include "ui/pages/date_row.h"

#include "ui/controls.h"

namespace korv::ui {

namespace {
std::wstring nameOf(std::wstring_view prefix, std::wstring_view row, const wchar_t* part) {
    return std::wstring(prefix) + std::wstring(row) + part;
}
}  // namespace

DateRow::DateRow(Form& form, Container& host, std::wstring_view prefix, std::wstring_view row,
                 const std::wstring& caption, int y, int listWidth) {
    // The label is "FI_LCreated": the prefix, "L", the row.
    label_ = &form.add<Label>(std::wstring(prefix) + L"L" + std::wstring(row), host,
                              Label::Params{.caption = caption, .bounds = {12, y + 4, 85, 13}});
    date_ = &form.add<DateTimePicker>(
        nameOf(prefix, row, L"Date"), host,
        DateTimePicker::Params{
            .kind = DateTimePicker::Kind::Date, .bounds = {100, y, 114, 21}, .checkBox = true});
    time_ = &form.add<DateTimePicker>(
        nameOf(prefix, row, L"Time"), host,
        DateTimePicker::Params{
            .kind = DateTimePicker::Kind::Time, .bounds = {220, y, 105, 21}, .checkBox = true});
    // Created after the pickers, so that it lies on top of them.
    list_ = &form.add<ComboList>(
        nameOf(prefix, row, L"List"), host,
        ComboList::Params{
            .bounds = {100, y, listWidth, 21}, .dropDownCount = 15, .visible = false});
    toggle_ = &form.add<FlatButton>(nameOf(prefix, row, L"Toggle"), host,
                                    FlatButton::Params{.bounds = {331, y - 1, 22, 22}});
    // Kept as a Component pointer so that store can compare it directly with the sender a page
    // passes.
    toggleComponent_ = toggle_;
    // Explicitly raises the list to the top of its siblings' order, so it covers the pickers
    // whenever it is shown.
    SetWindowPos(list_->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool DateRow::owns(const Component* c) const {
    return c == label_ || c == date_ || c == time_ || c == list_ || c == toggle_;
}

void DateRow::onChange(const std::function<void(Component*)>& changed) {
    // Each handler holds its own copy of changed and names its own control as sender, so the page
    // can tell a toggle click from a picker edit.
    date_->onChange = [changed, this] { changed(date_); };
    time_->onChange = [changed, this] { changed(time_); };
    list_->onChange = [changed, this] { changed(list_); };
    toggle_->onClick = [changed, this] { changed(toggle_); };
}

void DateRow::setHints(const std::wstring& pickers, const std::wstring& toggle) {
    date_->setHint(pickers);
    time_->setHint(pickers);
    toggle_->setHint(toggle);
}

void DateRow::fillList(const OptionList& sources) {
    std::vector<ComboList::Item> items;
    items.reserve(sources.size());
    for (const OptionEntry& e : sources) items.push_back({e.text, e.code});
    list_->setItems(items);
}

void DateRow::loadValues(TDateTime value, bool date, bool time, int32_t code) {
    date_->setValue(value);
    time_->setValue(value);
    date_->setChecked(date);
    time_->setChecked(time);
    list_->selectCode(code);
}

// Empty when the two values cannot be combined; store then leaves the record's value untouched.
std::optional<TDateTime> DateRow::pickedValue() const {
    return CombineDateTime(date_->value(), time_->value());
}

bool DateRow::dateChecked() const { return date_->checked(); }
bool DateRow::timeChecked() const { return time_->checked(); }

int32_t DateRow::selectedCode(int32_t fallback) const { return list_->selectedCode(fallback); }

// Example: with d true and advanced false, the list is hidden and the label, toggle and both
// pickers are enabled. With d false everything is disabled, though the list stays visible if
// advanced is true.
void DateRow::updateState(bool d, bool advanced) {
    label_->setEnabled(d);
    toggle_->setEnabled(d);
    list_->setVisible(advanced);
    list_->setEnabled(d && advanced);
    date_->setEnabled(d && !advanced);
    time_->setEnabled(d && !advanced);
}

}  // namespace korv::ui
