// The File Properties and Folder Properties pages: one template over the
// side type (ui/pages/page_sides.h). The layout table (ui/pages/page_layout.h)
// says which controls a page has, in tab order, and which record fields they
// are bound to; the date rows come from the side's row table.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ui/pages/page.h"
#include "ui/pages/page_layout.h"
#include "ui/pages/page_sides.h"

namespace korv::ui {

class Button;
class ComboList;
class DateTimePicker;
class Edit;
class FlatButton;
class Label;
class Panel;
class PageIcons;
class Picture;
class TabControl;
class WindowHook;

template <typename Side>
class PropertiesPage final : public Page {
public:
    using Record = typename Side::Record;
    PropertiesPage(PageContext context, TabPage& host);
    ~PropertiesPage() override;

    // FI_LoadControls, FI_StoreControls, FI_UpdateState (FO_ the same).
    void build() override;
    void load() override;
    void store(const Component* sender) override;
    void updateState(bool enabled) override;

    // "Advanced" shows the side's filter dialog modally, then `afterwards`
    // runs (the window's state follows the filter). Without a dialog the
    // button stays disabled.
    void setFilterDialog(std::function<void()> showModal, std::function<void()> afterwards);
    // The copy buttons' actions; each button stays disabled without one.
    void setCopyActions(std::function<void(Component& button)> attributes,
                        std::function<void(Component& button)> dateTime);
    // A right click on a picker of a date row.
    void setPickerMenu(std::function<void(DateTimePicker& picker, POINT screen)> menu);

    TabControl& selector() const { return *selector_; }
    DateRow& dateRow(size_t index) const { return *rows_.at(index); }

private:
    using Entry = ControlEntry<Record>;
    struct Built {
        const Entry* entry;
        Component* control;
    };

    Record& record() const { return Side::record(ctx_.data); }
    std::wstring nameOf(const Entry& entry) const;
    void buildSelector();
    void create(const Entry& entry);
    void changed(Component* sender);
    bool allowed(const Entry& entry) const;
    void showSelection();
    void FI_SelectedMouseMove();
    void FI_ButAdvancedClick();
    void CheckNumericalValue(Edit& edit);
    void refuseNumber(Edit& edit);
    void updateTabs();
    void pruneLists();

    PageContext ctx_;
    TabPage& host_;
    std::unique_ptr<PageIcons> icons_;
    std::vector<Built> built_;  // in table order
    Label* selected_ = nullptr;
    FlatButton* copyAttributes_ = nullptr;
    FlatButton* copyDateTime_ = nullptr;
    ComboList* nameList_ = nullptr;
    Panel* panel_ = nullptr;
    TabControl* selector_ = nullptr;
    std::vector<TabPage*> dateTabs_;              // in the order of Side::tabs
    std::array<TabPage*, 5> placeTabs_{};         // by Place (Page unused)
    std::vector<std::unique_ptr<DateRow>> rows_;  // in the order of Side::dateRows
    std::vector<Label*> hints_;                   // in the order of Side::hints
    Picture* config_ = nullptr;
    Button* advanced_ = nullptr;
    std::vector<std::unique_ptr<WindowHook>> hooks_;

    std::function<void()> showFilter_, afterFilter_;
    std::function<void(Component&)> copyAttributesAction_, copyDateTimeAction_;
    bool loading_ = false;   // change events of the page's own filling are no changes
    bool refusing_ = false;  // a refused offset is being reported
};

using FilePropertiesPage = PropertiesPage<FileSide>;
using FolderPropertiesPage = PropertiesPage<FolderSide>;

}  // namespace korv::ui
