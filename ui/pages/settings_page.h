// The Settings page: the global settings (TSettings) as five check boxes and
// the room for undo copies of photos,
// and a Save button for the file options and one for the folder options
// that write them to the registry at once.
#pragma once

#include <functional>
#include <vector>

#include "ui/pages/page.h"

namespace korv {
struct TSettings;
}

namespace korv::ui {

class Button;
class CheckBox;
class Edit;
class TabPage;

class SettingsPage final : public Page {
public:
    // Whether the desktop is drawn with visual themes; the Explorer menu
    // icon is drawn by the theme, so without one the icon box is disabled.
    using ThemeQuery = std::function<bool()>;

    // `filePage` and `folderPage` are stored by their Save buttons before
    // their options are written. `themes` null asks the system.
    SettingsPage(PageContext context, TabPage& host, Page& filePage, Page& folderPage,
                 ThemeQuery themes = {});

    void build() override;
    void load() override;
    void store(const Component* sender) override;
    void updateState(bool enabled) override;

    // The two Save buttons: the page's options and the settings, written
    // now, whatever "Save settings on exit" says; the options are not
    // marked as changed.
    void saveFileOptions();
    void saveFolderOptions();

private:
    PageContext ctx_;
    TabPage& host_;
    Page& filePage_;
    Page& folderPage_;
    ThemeQuery themes_;
    TSettings& settings_;
    std::vector<CheckBox*> boxes_;  // in the order of the page's table
    std::vector<Component*> all_;   // every control, for disabling
    CheckBox* otherIcon_ = nullptr;
    Edit* undoCap_ = nullptr;  // the undo copies' cap, in MB
    Button *butFileSave_ = nullptr, *butFolderSave_ = nullptr;
};

}  // namespace korv::ui
