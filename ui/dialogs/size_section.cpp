/*
 * Implements the file filter's size test. build creates the six controls and sends every edit,
 * click and selection change to one callback. load copies a TFIF into the controls, and enable
 * greys out whatever the chosen test does not use. numericError and rangeError check the bound
 * texts, and store writes the controls back into the TFIF. build must run first, because every
 * other member dereferences the control pointers it sets. The checks and store both read the
 * bounds through ParseSizeText, so a text the checks accept is stored as exactly the value they
 * saw.
 */
#include "ui/dialogs/size_section.h"

#include <windows.h>

#include <algorithm>

#include "lang/messages.h"
#include "ui/controls.h"

namespace korv::ui {

// Selection goes by code, not by position, so the order of `options` does not matter. A code that
// no entry has falls back to the first item's code. With no options the list stays empty and
// nothing is selected.
void FillCodes(ComboList& list, const OptionList& options, int32_t code) {
    std::vector<ComboList::Item> items;
    for (const OptionEntry& e : options) items.push_back({e.text, e.code});
    list.setItems(items);
    if (!list.selectCode(code) && list.count() > 0) list.selectCode(list.itemCode(0));
}

// Only blanks and tabs at the ends are trimmed; a blank between digits is refused, as in "4 2". An
// empty or all-blank text gives nullopt. Example: "  42 " trims to positions 2..3 and parses as
// 42. "-5" fails at the '-'.
std::optional<uint32_t> ParseSizeText(const std::wstring& text) {
    size_t first = text.find_first_not_of(L" \t");
    size_t last = text.find_last_not_of(L" \t");
    if (first == std::wstring::npos) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = first; i <= last; ++i) {
        wchar_t c = text[i];
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
        // The check runs after every digit, so the 64-bit sum never goes past about 2.1e10 before
        // it returns. Example: "2147483647" passes, while "2147483648" fails on its last digit.
        if (value > 0x7FFFFFFFu) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// `y` is the top of the section in design pixels; the second row sits 22 pixels below it.
void SizeSection::build(Form& form, Container& page, int y, const std::function<void()>& changed) {
    use_ = &form.add<CheckBox>(
        L"FIF_Size", page, CheckBox::Params{.caption = L"Use size", .bounds = {12, y, 300, 17}});
    test_ = &form.add<ComboList>(L"FIF_SizeList", page,
                                 ComboList::Params{.bounds = {24, y + 22, 120, 21}});
    min_ = &form.add<Edit>(L"FIF_SizeMin", page,
                           Edit::Params{.text = L"0", .bounds = {150, y + 22, 70, 21}});
    and_ = &form.add<Label>(L"FIF_LSizeOperator", page,
                            Label::Params{.caption = L"and", .bounds = {226, y + 26, 28, 13}});
    max_ = &form.add<Edit>(L"FIF_SizeMax", page,
                           Edit::Params{.text = L"0", .bounds = {258, y + 22, 70, 21}});
    unit_ = &form.add<ComboList>(L"FIF_UnitList", page,
                                 ComboList::Params{.bounds = {334, y + 22, 80, 21}});
    // The "and" label is the only control with no handler, since it cannot change.
    use_->onClick = changed;
    test_->onChange = changed;
    min_->onChange = changed;
    max_->onChange = changed;
    unit_->onChange = changed;
}

void SizeSection::load(const TFIF& filter, const TOptionLists& lists) {
    use_->setChecked(filter.F_Size);
    FillCodes(*test_, lists.SizeFilterList, static_cast<int32_t>(filter.F_SizeList));
    min_->setText(std::to_wstring(filter.F_SizeMin));
    max_->setText(std::to_wstring(filter.F_SizeMax));
    // The unit list is kept sorted by its (translated) texts.
    OptionList units = lists.SizeUnitList;
    std::stable_sort(units.begin(), units.end(), [](const OptionEntry& a, const OptionEntry& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.text.c_str(), -1,
                              b.text.c_str(), -1) == CSTR_LESS_THAN;
    });
    FillCodes(*unit_, units, static_cast<int32_t>(filter.F_UnitList));
}

void SizeSection::enable() {
    const bool on = use_->checked();
    test_->setEnabled(on);
    min_->setEnabled(on);
    unit_->setEnabled(on);
    // Smaller and greater use the first bound only.
    const bool between = on && test_->selectedCode() == static_cast<int>(size_filter::Between);
    and_->setEnabled(between);
    max_->setEnabled(between);
}

std::optional<std::wstring> SizeSection::numericError(const TMessages& messages) const {
    // Both bounds are checked whether or not "Use size" is ticked, so a bad text in a greyed-out
    // max bound still produces the message.
    if (!ParseSizeText(min_->text()) || !ParseSizeText(max_->text()))
        return messages.MSG_GLNumerical;
    return std::nullopt;
}

std::optional<std::wstring> SizeSection::rangeError(const TMessages& messages) const {
    if (!use_->checked() || test_->selectedCode() != static_cast<int>(size_filter::Between))
        return std::nullopt;
    // value_or(0) only matters if numericError has not already refused the texts. Equal bounds
    // pass; min 100 with max 50 gives the message.
    if (ParseSizeText(max_->text()).value_or(0) < ParseSizeText(min_->text()).value_or(0))
        return messages.MSG_GLSizeMinMax;
    return std::nullopt;
}

// A bound that does not parse is stored as 0. Each selectedCode call is given the filter's current
// code as its argument.
void SizeSection::store(TFIF& filter) const {
    filter.F_Size = use_->checked();
    filter.F_SizeList = static_cast<uint32_t>(
        test_->selectedCode(static_cast<int>(filter.F_SizeList)));
    filter.F_UnitList = static_cast<uint32_t>(
        unit_->selectedCode(static_cast<int>(filter.F_UnitList)));
    filter.F_SizeMin = ParseSizeText(min_->text()).value_or(0);
    filter.F_SizeMax = ParseSizeText(max_->text()).value_or(0);
}

}  // namespace korv::ui
