// TFIF_Form and TFOF_Form: the modal dialogs "Configure File Filter" and
// "Configure Folder Filter", one template over the side type
// (ui/dialogs/filter_sides.h). Each show starts from the filter record; only
// OK, after the checks, writes the record back.
//
//     FilterDialog<FileFilterSide> fif({data, messages, lists, catalogue});
//     fif.Create();                       // at start-up, hidden
//     if (fif.ShowModal(mainForm) == IDOK) ...   // the record was stored
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/dialogs/filter_sides.h"

namespace korv {
class Catalogue;
class TData;
struct TMessages;
struct TOptionLists;
}  // namespace korv

namespace korv::ui {

class Button;
class CheckBox;
class ComboList;
class DateTimePicker;
class Label;
class ListView;
class MenuItem;
class PopupMenu;
class RadioButton;
class TabControl;
class TabPage;

struct FilterDialogContext {
    TData& data;
    const TMessages& messages;
    const TOptionLists& lists;
    // messages.ini; null when there is none.
    const Catalogue* catalogue = nullptr;
};

template <typename Side>
class FilterDialog {
public:
    using Filter = typename Side::Filter;

    explicit FilterDialog(FilterDialogContext context);
    ~FilterDialog();
    FilterDialog(const FilterDialog&) = delete;
    FilterDialog& operator=(const FilterDialog&) = delete;

    // Creates the window and its controls, hidden.
    bool Create();
    // Shows the dialog over `owner` until OK or Cancel; IDOK when the
    // filter was stored.
    int ShowModal(Form& owner);
    // The widget form, for lookup of components by name.
    Dialog& form() { return form_; }

private:
    void build();
    void buildAttributesTab();
    void buildNamesTab();
    void FormShow(Form& owner);
    void FormClose();
    void LoadFilterConfig();
    void UI_Enable();
    void DetectControlChanges();
    bool ButOKClick();
    bool CheckFilterValues();
    std::optional<std::wstring> maskError();
    void SaveFilterConfig();
    void UI_UpdatePopup();
    void AppMessageDropFiles(const std::vector<std::wstring>& paths);
    void ActAddExecute();
    void ActDeleteExecute();
    void ActRenameExecute();
    void ActSelectAllExecute();
    void ActClearAllExecute();
    void listEdited(int row, const std::wstring& text);
    static LRESULT CALLBACK renameKeyProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    std::wstring name(const wchar_t* part) const { return std::wstring(Side::prefix) + part; }
    Filter& filter() const { return Side::filter(ctx_.data); }

    FilterDialogContext ctx_;
    Dialog form_;
    typename Side::SizeTest size_;
    bool FInitFinished = false;
    bool FConfigChanged = false;

    TabControl* interface_ = nullptr;
    TabPage *tsAttributes_ = nullptr, *tsNames_ = nullptr;
    CheckBox* useDate_ = nullptr;
    ComboList* dateTest_ = nullptr;
    DateTimePicker *dateMin_ = nullptr, *timeMin_ = nullptr, *dateMax_ = nullptr,
                   *timeMax_ = nullptr;
    Label* dateAnd_ = nullptr;
    CheckBox* useAttributes_ = nullptr;
    std::vector<CheckBox*> attributes_;  // in the order of kAttributeBoxes
    CheckBox* useNames_ = nullptr;
    RadioButton *include_ = nullptr, *exclude_ = nullptr;
    ListView* nameList_ = nullptr;
    std::unique_ptr<ExceptionList> exceptions_;
    CheckBox* group_ = nullptr;  // file side only
    PopupMenu* popup_ = nullptr;
    MenuItem *popupAdd_ = nullptr, *popupDelete_ = nullptr, *popupRename_ = nullptr,
             *popupAll_ = nullptr, *popupClear_ = nullptr;
    Button *butOK_ = nullptr, *butCancel_ = nullptr;
};

using TFIF_Form = FilterDialog<FileFilterSide>;
using TFOF_Form = FilterDialog<FolderFilterSide>;

}  // namespace korv::ui
