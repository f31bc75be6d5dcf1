/*
 * Builds, loads and stores one properties page from the tables of its side type. Each entry in
 * Side::checks becomes a check box, each in Side::tabs an inner tab page, and each in
 * Side::dateRows a DateRow placed on the tab that entry names. build fills checks_, tabs_ and
 * rows_ in table order, and load, store and updateState index them by that same order, so build
 * must run first. Check boxes and date rows report edits through ctx_.changed.
 */
#include "ui/pages/properties_page.h"

#include "lang/messages.h"
#include "ui/controls.h"

namespace korv::ui {

namespace {
// Maps the record's value onto the control's; any value other than cbChecked or cbGrayed reads as
// unchecked.
CheckState toCheckState(TCheckBoxState s) {
    return s == cbChecked  ? CheckState::Checked
           : s == cbGrayed ? CheckState::Grayed
                           : CheckState::Unchecked;
}

// The reverse mapping, so a value that toCheckState read as Unchecked is written back as
// cbUnchecked.
TCheckBoxState fromCheckState(CheckState s) {
    return s == CheckState::Checked ? cbChecked : s == CheckState::Grayed ? cbGrayed : cbUnchecked;
}
}  // namespace

template <typename Side>
PropertiesPage<Side>::PropertiesPage(PageContext context, TabPage& host)
    : ctx_(std::move(context)), host_(host) {}

template <typename Side>
PropertiesPage<Side>::~PropertiesPage() = default;

template <typename Side>
void PropertiesPage<Side>::build() {
    Form& f = ctx_.form;
    const std::wstring prefix = Side::prefix;
    for (const auto& spec : Side::checks) {
        // A spec with a state pointer is bound to a three-state field and gets a three-state box;
        // otherwise it is bound to the bool that spec.flag names. Every box is 17 high.
        auto& box = f.add<CheckBox>(prefix + spec.name, host_,
                                    CheckBox::Params{.caption = spec.caption,
                                                     .bounds = {spec.x, spec.y, spec.width, 17},
                                                     .threeState = spec.state != nullptr});
        // The box itself goes to ctx_.changed as the sender, so the change can be traced to this
        // control.
        box.onClick = [this, &box] { ctx_.changed(&box); };
        checks_.push_back(&box);
    }
    panel_ = &f.add<Panel>(prefix + L"Panel", host_, Panel::Params{.bounds = {11, 160, 369, 177}});
    selector_ = &f.add<TabControl>(prefix + L"Selector", *panel_,
                                   TabControl::Params{.bounds = {2, 2, 367, 170}});
    for (const InnerTab& tab : Side::tabs)
        tabs_.push_back(&f.add<TabPage>(prefix + tab.name, *selector_,
                                        TabPage::Params{.caption = tab.caption}));
    // spec.tab is looked up with at(), so an entry naming a tab beyond Side::tabs throws
    // std::out_of_range.
    for (const auto& spec : Side::dateRows) {
        auto row = std::make_unique<DateRow>(f, *tabs_.at(static_cast<size_t>(spec.tab)), prefix,
                                             spec.row, spec.caption, spec.y, spec.listWidth);
        row->onChange(ctx_.changed);
        rows_.push_back(std::move(row));
    }
}

template <typename Side>
void PropertiesPage<Side>::load() {
    const Record& r = record();
    // checks_[i] pairs with Side::checks[i] because build pushed the boxes in table order.
    for (size_t i = 0; i < std::size(Side::checks); ++i) {
        const auto& spec = Side::checks[i];
        // r.*spec.state reads the member of this side's Record that the table's pointer to member
        // names.
        checks_[i]->setState(spec.state
                                 ? toCheckState(r.*spec.state)
                                 : (r.*spec.flag ? CheckState::Checked : CheckState::Unchecked));
    }
    for (size_t i = 0; i < std::size(Side::dateRows); ++i) {
        DateRow& row = *rows_[i];
        row.setHints(ctx_.messages.MSG_GLRightClickHint, ctx_.messages.MSG_GLToggleHint);
        // The hints and the list are refilled on each load, before the row takes its values from
        // the record.
        row.fillList(Side::dateSources(ctx_.lists));
        row.load(r, Side::dateRows[i]);
    }
    // Each load returns the page to its first inner tab.
    selector_->setActivePage(*tabs_.front());
}

template <typename Side>
void PropertiesPage<Side>::store(const Component* sender) {
    Record& r = record();
    for (size_t i = 0; i < std::size(Side::checks); ++i) {
        const auto& spec = Side::checks[i];
        if (spec.state)
            r.*spec.state = fromCheckState(checks_[i]->state());
        else
            r.*spec.flag = checks_[i]->checked();
    }
    // Only the date rows get the sender; every check box is written back whatever changed.
    for (size_t i = 0; i < std::size(Side::dateRows); ++i)
        rows_[i]->store(r, Side::dateRows[i], sender);
}

template <typename Side>
void PropertiesPage<Side>::updateState(bool enabled) {
    // Options must not change during a run.
    host_.setEnabled(enabled);
    const Record& r = record();
    // A row's state follows both the record's F_DateTime switch and the toggle field its table
    // entry names.
    for (size_t i = 0; i < std::size(Side::dateRows); ++i)
        rows_[i]->updateState(r.F_DateTime, r.*Side::dateRows[i].toggle);
}

template class PropertiesPage<FileSide>;
template class PropertiesPage<FolderSide>;

}  // namespace korv::ui
