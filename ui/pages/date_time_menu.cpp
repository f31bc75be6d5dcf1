#include "ui/pages/date_time_menu.h"

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/pages/date_row.h"

namespace korv::ui {

namespace {

enum class Sets { Date, Time, Both };

// One entry of the menu. A "now" command sets the date, the time or both,
// on the picker's row or on every basic row of its page; a copy command
// takes the pickers of the named row.
struct ItemSpec {
    const wchar_t* name;
    const wchar_t* caption;
    Sets sets = Sets::Both;
    bool allRows = false;
    const wchar_t* copyFrom = nullptr;
    bool separator = false;
};

constexpr ItemSpec kItems[] = {
    {L"DT_MenuBoth", L"Date and time Now", Sets::Both},
    {L"DT_MenuDate", L"Date Now", Sets::Date},
    {L"DT_MenuTime", L"Time Now", Sets::Time},
    {L"DT_MenuSeparator1", L"-", Sets::Both, false, nullptr, true},
    {L"DT_MenuAllBoth", L"All Date and time Now", Sets::Both, true},
    {L"DT_MenuAllDate", L"All Date Now", Sets::Date, true},
    {L"DT_MenuAllTime", L"All Time Now", Sets::Time, true},
    {L"DT_MenuSeparator2", L"-", Sets::Both, false, nullptr, true},
    {L"DT_MenuAsCreated", L"Copy Created date and time value", Sets::Both, false, L"Created"},
    {L"DT_MenuAsModified", L"Copy Modified date and time value", Sets::Both, false, L"Modified"},
    {L"DT_MenuAsAccessed", L"Copy Accessed date and time value", Sets::Both, false, L"Accessed"},
    {L"DT_MenuAsPhoto", L"Copy Photo date and time value", Sets::Both, false, L"Photo"},
};

bool contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

void setNow(DateRow& row, Sets sets, TDateTime now) {
    // Each picker takes the whole value; the row later combines the date of
    // one with the time of day of the other.
    if (sets != Sets::Time) row.datePicker().setValue(now);
    if (sets != Sets::Date) row.timePicker().setValue(now);
}

}  // namespace

template <typename Side>
DateTimeMenu::PageRows DateTimeMenu::rowsOf(const wchar_t* prefix, PropertiesPage<Side>& page,
                                            typename Side::Record& record) {
    PageRows result{prefix, {}};
    size_t i = 0;
    for (const auto& spec : Side::dateRows) {
        result.rows.push_back({spec.row, &page.dateRow(i), &(record.*spec.toggle)});
        ++i;
    }
    return result;
}

DateTimeMenu::DateTimeMenu(Form& form, TData& data, FilePropertiesPage& fi,
                           FolderPropertiesPage& fo, Hooks hooks)
    : hooks_(std::move(hooks)) {
    menu_ = &form.add<PopupMenu>(L"DT_Menu");
    for (const ItemSpec& spec : kItems) {
        MenuItem& item = form.add<MenuItem>(spec.name, MenuItem::Params{.caption = spec.caption});
        item.onClick = [this, &item] { DT_MenuClick(item); };
        menu_->addItem(item);
        items_.push_back(&item);
    }
    pages_.push_back(rowsOf<FileSide>(FileSide::prefix, fi, data.F_FI));
    pages_.push_back(rowsOf<FolderSide>(FolderSide::prefix, fo, data.F_FO));
    auto open = [this](DateTimePicker& picker, POINT screen) { DT_MenuPopup(picker, screen); };
    fi.setPickerMenu(open);
    fo.setPickerMenu(open);
}

DateTimeMenu::Target DateTimeMenu::find(const std::wstring& picker) const {
    // Pickers are known by their names: the page by its prefix, the row by
    // the prefix and the row's name.
    for (const PageRows& page : pages_) {
        if (!contains(picker, page.prefix)) continue;
        Target target{&page, nullptr};
        for (const Row& row : page.rows)
            if (contains(picker, page.prefix + row.name)) target.row = &row;
        return target;
    }
    return {};
}

void DateTimeMenu::DT_MenuPopup(DateTimePicker& picker, POINT screen) {
    F_MenuComponent = &picker;
    DT_PrepareMenu(picker.name());
    if (screen.x == -1 && screen.y == -1) {
        RECT r{};
        GetWindowRect(picker.hwnd(), &r);
        screen = {r.left, r.bottom};
    }
    menu_->popup(screen);
}

void DateTimeMenu::DT_PrepareMenu(const std::wstring& picker) {
    const Target target = find(picker);
    for (size_t i = 0; i < items_.size(); ++i) {
        const ItemSpec& spec = kItems[i];
        MenuItem& item = *items_[i];
        item.setEnabled(true);
        if (spec.separator) {
            item.setVisible(false);
        } else if (!spec.copyFrom) {
            item.setVisible(true);
        } else if (!target.row) {
            // Not a row's picker: only the photo copy, on the file page.
            item.setVisible(std::wstring(spec.copyFrom) == L"Photo" &&
                            contains(picker, FileSide::prefix));
        } else {
            // Another row of the same page, while it is in basic mode. The
            // photo row has no copy of itself, so its own item is hidden too.
            bool shown = false;
            for (const Row& row : target.page->rows)
                if (row.name == spec.copyFrom && &row != target.row) shown = !*row.advanced;
            item.setVisible(shown);
        }
    }
}

void DateTimeMenu::DT_MenuClick(const MenuItem& item) {
    if (F_MenuComponent) DT_ApplyCommand(item.name(), F_MenuComponent->name());
}

void DateTimeMenu::DT_ApplyCommand(const std::wstring& command, const std::wstring& picker) {
    const ItemSpec* spec = nullptr;
    for (const ItemSpec& s : kItems)
        if (command == s.name && !s.separator) spec = &s;
    const Target target = find(picker);
    if (!spec || !target.row) return;

    const TDateTime now = hooks_.now();  // once, so that every picker gets the same instant
    if (spec->copyFrom) {
        // The source pickers' values as they stand, whatever their check boxes say.
        for (const Row& source : target.page->rows) {
            if (source.name != spec->copyFrom || &source == target.row) continue;
            target.row->row->datePicker().setValue(source.row->datePicker().value());
            target.row->row->timePicker().setValue(source.row->timePicker().value());
        }
    } else if (spec->allRows) {
        for (const Row& row : target.page->rows)
            if (!*row.advanced) setNow(*row.row, spec->sets, now);
    } else {
        setNow(*target.row->row, spec->sets, now);
    }
    if (hooks_.changed) hooks_.changed();
}

}  // namespace korv::ui
