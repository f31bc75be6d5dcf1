// The popup menu of the date-row pickers on the File and Folder Properties
// pages: set the row (or every row in basic mode) to now, or give the row
// the pickers' values of another row of the same page. Commands change
// pickers only; the window's change path stores them afterwards.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "ui/pages/properties_page.h"

namespace korv::ui {

class DateRow;
class DateTimePicker;
class Form;
class MenuItem;
class PopupMenu;

class DateTimeMenu {
public:
    struct Hooks {
        std::function<TDateTime()> now;  // the local date and time
        std::function<void()> changed;   // after a command: the change path with no sender
    };
    DateTimeMenu(Form& form, TData& data, FilePropertiesPage& fi, FolderPropertiesPage& fo,
                 Hooks hooks);

    PopupMenu& menu() const { return *menu_; }
    // The picker on which the menu was last opened (kept afterwards).
    DateTimePicker* F_MenuComponent = nullptr;

    // Right click on `picker`: remembers it, prepares the items, shows the
    // menu at `screen` (-1,-1 from the keyboard: below the picker).
    void DT_MenuPopup(DateTimePicker& picker, POINT screen);
    void DT_PrepareMenu(const std::wstring& picker);
    void DT_MenuClick(const MenuItem& item);
    void DT_ApplyCommand(const std::wstring& command, const std::wstring& picker);

private:
    // A date row as the menu sees it: its name after the prefix, its
    // pickers, and its toggle flag in the record (true: advanced mode).
    struct Row {
        std::wstring name;
        DateRow* row;
        const bool* advanced;
    };
    struct PageRows {
        std::wstring prefix;
        std::vector<Row> rows;
    };
    struct Target {
        const PageRows* page = nullptr;
        const Row* row = nullptr;
    };
    template <typename Side>
    static PageRows rowsOf(const wchar_t* prefix, PropertiesPage<Side>& page,
                           typename Side::Record& record);
    Target find(const std::wstring& picker) const;

    Hooks hooks_;
    PopupMenu* menu_;
    std::vector<MenuItem*> items_;  // in menu order
    std::vector<PageRows> pages_;
};

}  // namespace korv::ui
