/*
 * Lays out the Settings page from two tables, headings and check boxes, and binds each box to a
 * bool field of TSettings through a pointer to member, plus an edit for the undo cap in megabytes.
 * boxes_ follows the order of kBoxes, so load and store pair boxes_[i] with kBoxes[i]. all_
 * collects every control for updateState, and the theme query may disable the context-menu-icon
 * box on top of that. Each Save button stores its properties page and writes its options, then
 * stores this page and writes the settings.
 */
#include "ui/pages/settings_page.h"

#include <windows.h>

#include <uxtheme.h>

#include "core/data.h"
#include "ui/controls.h"

namespace korv::ui {

namespace {

// The five boxes, each bound to its field. They have no change handler:
// ticking one is not an option change.
struct SettingBox {
    const wchar_t* name;
    const wchar_t* caption;
    Bounds bounds;
    // Pointer to the TSettings member the box reads on load and writes on store, applied to
    // settings_.
    bool TSettings::*field;
};
// load and store index this table by each box's position in boxes_, so build must add the boxes in
// this same order.
const SettingBox kBoxes[] = {
    {L"GS_FileSave", L"Save settings on exit", {52, 66, 230, 17}, &TSettings::F_FileSave},
    {L"GS_FolderSave", L"Save settings on exit", {52, 140, 230, 17}, &TSettings::F_FolderSave},
    {L"GS_OtherIcon", L"Show context menu icon", {52, 212, 330, 17}, &TSettings::F_OtherIcon},
    {L"GS_OtherOK",
     L"Show warnings for OK button actions",
     {52, 235, 330, 17},
     &TSettings::F_OtherOK},
    {L"GS_OtherShow",
     L"Always display Summary Processing Report",
     {52, 258, 330, 17},
     &TSettings::F_OtherShow},
};

struct Heading {
    const wchar_t* name;
    const wchar_t* caption;
    Bounds bounds;
};
const Heading kHeadings[] = {
    {L"GS_LSettings", L"Customize the behaviour of Korvane", {12, 8, 370, 13}},
    {L"GS_LSettingsFile", L"File related settings", {28, 38, 350, 13}},
    {L"GS_LSettingsFolder", L"Folder related settings", {28, 112, 350, 13}},
    {L"GS_LSettingsOther", L"Other settings", {28, 186, 350, 13}},
};

// IsThemeActive returns a BOOL; any nonzero value counts as active.
bool systemThemeActive() { return IsThemeActive() != FALSE; }

}  // namespace

SettingsPage::SettingsPage(PageContext context, TabPage& host, Page& filePage, Page& folderPage,
                           ThemeQuery themes)
    : ctx_(std::move(context)),
      host_(host),
      filePage_(filePage),
      folderPage_(folderPage),
      themes_(themes ? std::move(themes) : ThemeQuery(systemThemeActive)),
      settings_(ctx_.data.F_Settings) {}

void SettingsPage::build() {
    Form& f = ctx_.form;
    auto heading = [&](const Heading& h) {
        all_.push_back(
            &f.add<Label>(h.name, host_, Label::Params{.caption = h.caption, .bounds = h.bounds}));
    };
    auto box = [&](const SettingBox& b) {
        CheckBox& c = f.add<CheckBox>(b.name, host_,
                                      CheckBox::Params{.caption = b.caption, .bounds = b.bounds});
        boxes_.push_back(&c);
        all_.push_back(&c);
        // The box is returned so that the icon box can be kept in otherIcon_.
        return &c;
    };
    auto separator = [&](const wchar_t* name, int y) {
        all_.push_back(&f.add<Bevel>(name, host_, Bevel::Params{.bounds = {28, y, 356, 2}}));
    };
    auto saveButton = [&](const wchar_t* name, int y) {
        Button& b = f.add<Button>(name, host_,
                                  Button::Params{.caption = L"Save", .bounds = {299, y, 75, 23}});
        all_.push_back(&b);
        return &b;
    };

    // In tab order, section by section.
    heading(kHeadings[0]);
    heading(kHeadings[1]);
    box(kBoxes[0]);
    butFileSave_ = saveButton(L"GS_ButFileSave", 63);
    separator(L"GS_Separator1", 100);
    heading(kHeadings[2]);
    box(kBoxes[1]);
    butFolderSave_ = saveButton(L"GS_ButFolderSave", 137);
    separator(L"GS_Separator2", 174);
    heading(kHeadings[3]);
    otherIcon_ = box(kBoxes[2]);
    box(kBoxes[3]);
    box(kBoxes[4]);
    // The undo-cap label and edit join all_, so updateState disables them with the rest; boxes_
    // keeps only the five table boxes.
    all_.push_back(&f.add<Label>(L"GS_LUndoCap", host_,
                                 Label::Params{.caption = L"Room for undo copies of photos (MB):",
                                               .bounds = {52, 286, 240, 13}}));
    undoCap_ = &f.add<Edit>(L"GS_UndoCap", host_,
                            Edit::Params{.text = {}, .bounds = {300, 282, 74, 21}});
    all_.push_back(undoCap_);

    butFileSave_->onClick = [this] { saveFileOptions(); };
    butFolderSave_->onClick = [this] { saveFolderOptions(); };
}

void SettingsPage::load() {
    // Relies on boxes_ holding exactly the kBoxes entries in order, which only build provides.
    for (size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setChecked(settings_.*kBoxes[i].field);
    undoCap_->setText(std::to_wstring(settings_.F_UndoCapMB));
}

void SettingsPage::store(const Component*) {
    for (size_t i = 0; i < boxes_.size(); ++i) settings_.*kBoxes[i].field = boxes_[i]->checked();
    // Whole megabytes; anything else keeps the value it had.
    const std::wstring text = undoCap_->text();
    // At most seven digits and nothing else: 9999999 fits in an int, so std::stoi cannot throw on
    // what passes. For example, "512" is taken, while "", "5 MB" or "12345678" leave the old
    // value.
    if (!text.empty() && text.size() <= 7 &&
        text.find_first_not_of(L"0123456789") == std::wstring::npos)
        settings_.F_UndoCapMB = std::stoi(text);
}

void SettingsPage::updateState(bool enabled) {
    // Every control follows the run state, the headings and Save buttons included.
    for (Component* c : all_) c->setEnabled(enabled);
    // The box keeps its state either way; only the choice is taken away.
    // (A 64-bit program never runs on the one system version without
    // themed menus, so the theme decides alone.)
    if (enabled && !themes_()) otherIcon_->setEnabled(false);
}

void SettingsPage::saveFileOptions() {
    // The page is stored with the button as sender and its options written; then the settings are
    // stored and written, so both writes carry what is on screen now.
    filePage_.store(butFileSave_);
    ctx_.data.WriteFileConfig();
    store(butFileSave_);
    ctx_.data.WriteSettingsConfig();
}

void SettingsPage::saveFolderOptions() {
    // Same order as saveFileOptions, with the folder page and its configuration.
    folderPage_.store(butFolderSave_);
    ctx_.data.WriteFolderConfig();
    store(butFolderSave_);
    ctx_.data.WriteSettingsConfig();
}

}  // namespace korv::ui
