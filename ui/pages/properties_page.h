// The File Properties and Folder Properties pages: one template over the
// side type (ui/pages/page_sides.h), whose tables say which controls the
// page has and which record fields they are bound to.
#pragma once

#include <memory>
#include <vector>

#include "ui/pages/page.h"
#include "ui/pages/page_sides.h"

namespace korv::ui {

class CheckBox;
class Panel;
class TabControl;

template <typename Side>
class PropertiesPage final : public Page {
public:
    using Record = typename Side::Record;
    PropertiesPage(PageContext context, TabPage& host);
    ~PropertiesPage() override;

    void build() override;
    void load() override;
    void store(const Component* sender) override;
    void updateState(bool enabled) override;

    TabControl& selector() const { return *selector_; }
    DateRow& dateRow(size_t index) const { return *rows_.at(index); }

private:
    Record& record() const { return Side::record(ctx_.data); }

    PageContext ctx_;
    TabPage& host_;
    std::vector<CheckBox*> checks_;  // in the order of Side::checks
    Panel* panel_ = nullptr;
    TabControl* selector_ = nullptr;
    std::vector<TabPage*> tabs_;                  // in the order of Side::tabs
    std::vector<std::unique_ptr<DateRow>> rows_;  // in the order of Side::dateRows
};

using FilePropertiesPage = PropertiesPage<FileSide>;
using FolderPropertiesPage = PropertiesPage<FolderSide>;

}  // namespace korv::ui
