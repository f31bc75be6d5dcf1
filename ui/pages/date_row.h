// One date row of a properties page or a filter dialog: a label, a date
// picker and a time picker with their own check boxes, a source list lying
// over both pickers, and a flat toggle between basic mode (the pickers are
// in use) and advanced mode (the list chooses where the value comes from).
// A table of DateRowSpec rows drives building, loading and storing, each
// row naming its record fields by pointer to member.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "engine/date_stamps.h"
#include "lang/option_lists.h"

namespace korv::ui {

class Component;
class ComboList;
class Container;
class DateTimePicker;
class FlatButton;
class Form;
class Label;

// One row of the date table of a record type R (TFI, TFO).
template <typename R>
struct DateRowSpec {
    const wchar_t* row;      // "Created": FI_LCreated, FI_CreatedDate, FI_CreatedTime, ...
    const wchar_t* caption;  // of the label
    int tab;                 // index into the side's inner tabs
    int y;                   // design pixels within that tab
    int listWidth;
    TDateTime R::*value;
    bool R::*date;  // the date picker's check box
    bool R::*time;  // the time picker's check box
    int32_t R::*list;
    bool R::*toggle;
    // The row's own sources, which its list never offers: the value picked
    // on the page ("Created value from File tab") and the item's own stamp.
    int32_t pageValueCode;
    int32_t ownStampCode;
};

class DateRow {
public:
    DateRow(const DateRow&) = delete;
    DateRow& operator=(const DateRow&) = delete;
    // Creates the row's controls on `host`, named prefix + row + part.
    DateRow(Form& form, Container& host, std::wstring_view prefix, std::wstring_view row,
            const std::wstring& caption, int y, int listWidth);

    Label& label() const { return *label_; }
    DateTimePicker& datePicker() const { return *date_; }
    DateTimePicker& timePicker() const { return *time_; }
    ComboList& sourceList() const { return *list_; }
    FlatButton& toggle() const { return *toggle_; }
    // True when `c` is one of the row's controls.
    bool owns(const Component* c) const;

    // Every picker, list and toggle reports its changes here.
    void onChange(const std::function<void(Component* sender)>& changed);
    void setHints(const std::wstring& pickers, const std::wstring& toggle);
    void fillList(const OptionList& sources);

    // Both pickers get the whole value; the list selects the code.
    template <typename R>
    void load(const R& r, const DateRowSpec<R>& entry) {
        loadValues(r.*entry.value, r.*entry.date, r.*entry.time, r.*entry.list);
    }

    // The value is the picked date with the picked time of day, to the
    // second; the toggle flag flips only when the toggle caused the store.
    // A list without a selection (its code was not among its entries)
    // stores "No changes".
    template <typename R>
    void store(R& r, const DateRowSpec<R>& entry, const Component* sender) const {
        if (std::optional<TDateTime> v = pickedValue()) r.*entry.value = *v;
        r.*entry.date = dateChecked();
        r.*entry.time = timeChecked();
        r.*entry.list = selectedCode(0);
        if (sender && sender == toggleComponent_) r.*entry.toggle = !(r.*entry.toggle);
    }

    // Refills the list with `sources` less the `refused` codes (only when
    // that changes its entries), selects `code` or else "No changes", and
    // sets `code` to what is now selected.
    void offer(const OptionList& sources, const std::vector<int32_t>& refused, int32_t& code);

    // d: date and time stamps are to be modified at all; advanced: the
    // row's toggle flag. The list shows in advanced mode only.
    void updateState(bool d, bool advanced);
    // Every control of the row disabled (during a run).
    void disable();

private:
    void loadValues(TDateTime value, bool date, bool time, int32_t code);
    std::optional<TDateTime> pickedValue() const;
    bool dateChecked() const;
    bool timeChecked() const;
    int32_t selectedCode(int32_t fallback) const;

    Label* label_;
    DateTimePicker* date_;
    DateTimePicker* time_;
    ComboList* list_;
    FlatButton* toggle_;
    const Component* toggleComponent_;  // the toggle, as senders are given
};

}  // namespace korv::ui
