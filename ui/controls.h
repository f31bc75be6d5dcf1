// The controls of the widget layer: one small class per Win32 control, each
// created from a Params struct of design values and reflecting its own
// notifications into std::function handlers.
//
//     auto& ok = form.add<Button>(L"MN_ButOK", form,
//                                 Button::Params{.caption = L"OK", .bounds = {175, 425, 75, 23}});
//     ok.onClick = [&] { ... };
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "ui/component.h"
#include "ui/form.h"

namespace korv::ui {

class Label : public Component {
public:
    struct Params {
        std::wstring caption;
        Bounds bounds;
        bool wordWrap = false;
        bool visible = true;
    };
    Label(Form& form, std::wstring name, Container& parent, const Params& p);
};

// Push button. click() acts as a user's click: nothing when disabled.
class Button : public Component {
public:
    struct Params {
        std::wstring caption;
        Bounds bounds;
        bool visible = true;
    };
    Button(Form& form, std::wstring name, Container& parent, const Params& p);
    bool click();
    std::function<void()> onClick;
    void onCommand(WORD code) override;

protected:
    Button(Form& form, std::wstring name);
};

// Flat button showing an icon instead of text (the copy and toggle buttons).
class FlatButton : public Button {
public:
    struct Params {
        Bounds bounds;
        HICON icon = nullptr;  // shared icon, not destroyed here
        std::wstring hint;
        bool visible = true;
    };
    FlatButton(Form& form, std::wstring name, Container& parent, const Params& p);
    void setIcon(HICON icon);
    bool hasCaption() const override { return false; }
};

enum class CheckState { Unchecked = 0, Checked = 1, Grayed = 2 };

// Two- or three-state check box; the state lives in the control.
class CheckBox : public Component {
public:
    struct Params {
        std::wstring caption;
        Bounds bounds;
        bool threeState = false;
        CheckState state = CheckState::Unchecked;
        bool visible = true;
    };
    CheckBox(Form& form, std::wstring name, Container& parent, const Params& p);
    CheckState state() const;
    void setState(CheckState s);  // fires no handler
    bool checked() const { return state() == CheckState::Checked; }
    void setChecked(bool on) { setState(on ? CheckState::Checked : CheckState::Unchecked); }
    // A user's click: cycles the state and fires onClick; false when disabled.
    bool click();
    std::function<void()> onClick;
    void onCommand(WORD code) override;
};

class RadioButton : public Component {
public:
    struct Params {
        std::wstring caption;
        Bounds bounds;
        bool firstOfGroup = false;
        bool checked = false;
        bool visible = true;
    };
    RadioButton(Form& form, std::wstring name, Container& parent, const Params& p);
    bool checked() const;
    void setChecked(bool on);
    bool click();
    std::function<void()> onClick;
    void onCommand(WORD code) override;
};

class Edit : public Component {
public:
    struct Params {
        std::wstring text;
        Bounds bounds;
        bool readOnly = false;
        bool visible = true;
    };
    Edit(Form& form, std::wstring name, Container& parent, const Params& p);
    std::wstring text() const { return caption(); }
    void setText(const std::wstring& t) { setCaption(t); }  // fires onChange, as typing does
    std::function<void()> onChange;                         // EN_CHANGE
    std::function<void()> onExit;                           // EN_KILLFOCUS
    void onCommand(WORD code) override;
};

// Drop-down list (choose only) whose entries carry an integer code; records
// hold codes, never positions.
class ComboList : public Component {
public:
    struct Params {
        Bounds bounds;  // height: the closed box
        int dropDownCount = 8;
        bool visible = true;
    };
    struct Item {
        std::wstring text;
        int code = 0;
    };
    ComboList(Form& form, std::wstring name, Container& parent, const Params& p);
    bool hasCaption() const override { return false; }
    void rescale() override;

    void setItems(const std::vector<Item>& items);  // keeps no selection
    int count() const;
    std::wstring itemText(int index) const;
    void setItemText(int index, const std::wstring& text);  // keeps code and selection
    int itemCode(int index) const;
    // Selects the entry with that code; false (and no selection) when none has it.
    bool selectCode(int code);
    // Code of the selected entry; `fallback` when nothing is selected.
    int selectedCode(int fallback = 0) const;
    int selectedIndex() const;
    // A user's choice of the entry with that code: selects it and fires onChange.
    bool choose(int code);
    std::function<void()> onChange;
    void onCommand(WORD code) override;
    bool takesEscape() const override;
    ComponentKind textKind() const override { return ComponentKind::DropDown; }
    size_t textEntryCount() const override { return static_cast<size_t>(count()); }
    void setTextEntry(size_t index, const std::wstring& text) override {
        setItemText(static_cast<int>(index), text);
    }

private:
    int dropDownCount_;
};

// Date or time picker, optionally with its own check box. The check state is
// tracked here from DTN_DATETIMECHANGE because some platforms report a
// picker set to "no date" as valid.
class DateTimePicker : public Component {
public:
    enum class Kind { Date, Time };
    struct Params {
        Kind kind = Kind::Date;
        Bounds bounds;
        bool checkBox = false;
        bool checked = true;
        TDateTime value = 0;
        bool visible = true;
    };
    DateTimePicker(Form& form, std::wstring name, Container& parent, const Params& p);
    bool hasCaption() const override { return false; }

    TDateTime value() const { return value_; }
    void setValue(TDateTime v);  // keeps the check state; fires no handler
    bool checked() const { return checked_; }
    void setChecked(bool on);
    // What the control does when the user edits it or ticks its box:
    // stores the value and state and fires onChange.
    void userChange(TDateTime v, bool checked);
    std::function<void()> onChange;
    // Right click (the date/time menu), in screen coordinates.
    std::function<void(POINT)> onContextMenu;
    LRESULT onNotify(NMHDR* header) override;
    bool contextMenu(POINT screen) override;

private:
    void apply();
    Kind kind_;
    bool hasCheckBox_;
    bool checked_ = true;
    TDateTime value_ = 0;
};

class TabControl;

// One page of a TabControl; hosts the page's controls.
class TabPage : public Panel {
public:
    struct Params {
        std::wstring caption;
    };
    TabPage(Form& form, std::wstring name, TabControl& tabs, const Params& p);
    bool hasCaption() const override { return true; }
    std::wstring caption() const override { return caption_; }
    void setCaption(const std::wstring& text) override;
    void rescale() override;  // placed by its tab control
    // Whether the page has a tab at all (a hidden tab cannot be chosen).
    bool tabVisible() const { return tabVisible_; }
    void setTabVisible(bool on);
    TabControl& tabs() const { return tabs_; }

private:
    friend class TabControl;
    TabControl& tabs_;
    std::wstring caption_;
    bool tabVisible_ = true;
};

// Tab control with pages; tabs wrap into several rows when they do not fit.
class TabControl : public Container {
public:
    struct Params {
        Bounds bounds;
        bool multiLine = true;
    };
    TabControl(Form& form, std::wstring name, Container& parent, const Params& p);
    bool hasCaption() const override { return false; }

    const std::vector<TabPage*>& pages() const { return pages_; }
    TabPage* activePage() const { return active_; }
    void setActivePage(TabPage& page);  // fires no handler
    // A user's click on the page's tab: false when the tab is hidden or
    // the control disabled.
    bool choose(TabPage& page);
    int rowCount() const;
    // Re-lays out the pages after the control was resized.
    void layoutPages();
    std::function<void()> onChange;
    LRESULT onNotify(NMHDR* header) override;

private:
    friend class TabPage;
    void addPage(TabPage& page);
    void rebuildTabs();
    std::vector<TabPage*> pages_;
    TabPage* active_ = nullptr;
};

// List view in report style. Rows are either stored in the control or, in
// virtual mode (LVS_OWNERDATA), only counted there: the list asks for the
// cells it shows through a callback over a model of the caller's, so a
// list of any length costs no memory per row.
class ListView : public Component {
public:
    struct Column {
        std::wstring caption;
        int width = 120;  // design pixels
    };
    struct Params {
        Bounds bounds;
        std::vector<Column> columns;
        bool visible = true;
        bool multiSelect = false;  // several rows selected at once, Ctrl+A selects all
        bool editLabels = false;   // F2 or editLabel() edits the first cell in place
        bool acceptFiles = false;  // a drop target for files from Explorer
        bool virtualRows = false;  // rows come from setVirtualRows' callback
    };
    // The text of one cell of a virtual list.
    using CellText = std::function<std::wstring(size_t row, int column)>;

    ListView(Form& form, std::wstring name, Container& parent, const Params& p);
    bool hasCaption() const override { return false; }

    int columnCount() const;
    std::wstring columnCaption(int index) const;
    void setColumnCaption(int index, const std::wstring& text);
    int columnWidth(int index) const;  // device pixels
    void setColumnWidth(int index, int designPixels);
    void rescale() override;
    void addRow(const std::vector<std::wstring>& cells);
    int rowCount() const;
    std::wstring cell(int row, int column) const;
    void clear();
    // Batches many changes into one repaint.
    void beginUpdate();
    void endUpdate();

    // Virtual mode: the list now has `rows` rows whose cells `cells` gives.
    // Call again whenever the model's row count changes.
    void setVirtualRows(size_t rows, CellText cells);
    bool isVirtual() const { return virtual_; }

    std::vector<int> selectedRows() const;
    void setSelected(int row, bool on);
    void selectAll();
    int focusedRow() const;  // -1 when none
    void setFocusedRow(int row);

    // Starts editing the first cell of `row` in place; false when the list
    // does not edit labels or the row does not exist.
    bool editLabel(int row);
    // The edit ended with a new text; true keeps it (a stored row takes the
    // text, a virtual row shows what the model now says).
    std::function<bool(int row, const std::wstring& text)> onLabelEdited;

    // Keyboard commands, only while the list has the focus: Ins, Del (F2
    // and Ctrl+A are handled by the list itself).
    std::function<void()> onInsert;
    std::function<void()> onDelete;
    // Right click or the menu key; the point is where a menu belongs.
    std::function<void(POINT screen)> onContextMenu;
    // Files dropped from Explorer, in the order of the drop.
    std::function<void(const std::vector<std::wstring>& paths)> onFilesDropped;

    LRESULT onNotify(NMHDR* header) override;
    bool contextMenu(POINT screen) override;
    // While a label is edited, Esc cancels the edit, not the window.
    bool takesEscape() const override;
    ComponentKind textKind() const override { return ComponentKind::ReportList; }
    size_t textEntryCount() const override { return static_cast<size_t>(columnCount()); }
    void setTextEntry(size_t index, const std::wstring& text) override {
        setColumnCaption(static_cast<int>(index), text);
    }

private:
    static LRESULT CALLBACK subclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    bool onKeyDown(WPARAM key);
    void onDropFiles(HANDLE drop);  // an HDROP

    std::vector<int> widths_;  // design pixels
    bool editLabels_ = false;
    bool multiSelect_ = false;
    bool virtual_ = false;
    CellText cells_;
    std::wstring cellBuffer_;  // the text handed out last by LVN_GETDISPINFOW
};

// Read-only rich text (RICHEDIT50W) holding lines, some of them bold.
class RichEdit : public Component {
public:
    struct Params {
        Bounds bounds;
        COLORREF textColor = CLR_DEFAULT;  // CLR_DEFAULT: the system's
        bool visible = true;
    };
    RichEdit(Form& form, std::wstring name, Container& parent, const Params& p);
    bool hasCaption() const override { return false; }

    void clear();
    void appendLine(const std::wstring& text, bool bold = false);
    int lineCount() const { return lines_; }
    std::vector<std::wstring> lines() const;
    std::wstring line(int index) const;
    void setLine(int index, const std::wstring& text);  // keeps the line's style
    bool lineBold(int index) const;
    void scrollToEnd();
    void rescale() override;
    ComponentKind textKind() const override { return ComponentKind::MultiLine; }
    size_t textEntryCount() const override { return static_cast<size_t>(lineCount()); }
    void setTextEntry(size_t index, const std::wstring& text) override {
        setLine(static_cast<int>(index), text);
    }

private:
    // Character range [first, first + length) of a line.
    bool lineRange(int index, LONG& first, LONG& length) const;
    int lines_ = 0;
};

// Horizontal bar between a control above and the rest below; dragging it
// resizes the control above.
class Splitter : public Component {
public:
    struct Params {
        Bounds bounds;
        Component* above = nullptr;
        int minAbove = 1;  // design pixels
    };
    Splitter(Form& form, std::wstring name, Container& parent, const Params& p);
    bool hasCaption() const override { return false; }
    void setColor(COLORREF c);  // CLR_DEFAULT: the face colour
    COLORREF color() const { return color_; }
    std::function<void()> onMoved;

private:
    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT handle(HWND, UINT, WPARAM, LPARAM);
    Component* above_;
    int minAbove_;
    COLORREF color_ = CLR_DEFAULT;
    bool dragging_ = false;
    int dragStart_ = 0, heightAtStart_ = 0;
};

// Etched line, horizontal or vertical by its shape.
class Bevel : public Component {
public:
    struct Params {
        Bounds bounds;
    };
    Bevel(Form& form, std::wstring name, Container& parent, const Params& p);
    bool hasCaption() const override { return false; }
};

// A small picture (an icon).
class Picture : public Component {
public:
    struct Params {
        Bounds bounds;
        HICON icon = nullptr;  // shared icon, not destroyed here
        bool visible = true;
    };
    Picture(Form& form, std::wstring name, Container& parent, const Params& p);
    bool hasCaption() const override { return false; }
    void setIcon(HICON icon);
};

// A named entry of a popup menu (translated like any component).
class MenuItem : public Component {
public:
    struct Params {
        std::wstring caption;  // "-" for a separator
        bool enabled = true;
    };
    MenuItem(Form& form, std::wstring name, const Params& p);
    bool hasCaption() const override { return true; }
    std::wstring caption() const override { return caption_; }
    void setCaption(const std::wstring& text) override { caption_ = text; }
    bool enabled() const override { return enabled_; }
    void setEnabled(bool on) override { enabled_ = on; }
    std::function<void()> onClick;

private:
    std::wstring caption_;
    bool enabled_;
};

class PopupMenu : public Component {
public:
    PopupMenu(Form& form, std::wstring name);
    bool hasCaption() const override { return false; }
    void addItem(MenuItem& item) { items_.push_back(&item); }
    const std::vector<MenuItem*>& items() const { return items_; }
    // Shows the menu at a screen point and runs the chosen item's handler.
    void popup(POINT screen);

private:
    std::vector<MenuItem*> items_;
};

}  // namespace korv::ui
