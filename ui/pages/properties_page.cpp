#include "ui/pages/properties_page.h"

#include <shlwapi.h>

#include <climits>

#include "lang/messages.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/pages/page_icons.h"
#include "ui/pages/page_texts.h"
#include "ui/pages/window_hook.h"

namespace korv::ui {

namespace {
constexpr wchar_t kRightClickHint[] =
    L"Right-click on date and time fields to display an enhanced context menu.";
// Posted to an offset edit whose text was refused: the report waits until
// the kill-focus notification has returned, so that the system has finished
// moving the focus before the box takes it.
constexpr UINT kRefuseOffset = WM_APP + 12;

// The common inner tabs, after the side's date tabs.
struct CommonTab {
    Place place;
    const wchar_t* name;
    const wchar_t* caption;
};
constexpr CommonTab kCommonTabs[] = {{Place::Offset, L"TSOffset", L"Offset"},
                                     {Place::Limit, L"TSLimit", L"Limit"},
                                     {Place::Random, L"TSRandom", L"Randomize"},
                                     {Place::Mask, L"TSMask", L"Mask"}};

CheckState toCheckState(TCheckBoxState s) {
    return s == cbChecked  ? CheckState::Checked
           : s == cbGrayed ? CheckState::Grayed
                           : CheckState::Unchecked;
}

TCheckBoxState fromCheckState(CheckState s) {
    return s == CheckState::Checked ? cbChecked : s == CheckState::Grayed ? cbGrayed : cbUnchecked;
}

// `text` shortened as a path ("C:\...\name") to `width` device pixels in `font`.
std::wstring compactPath(HFONT font, const std::wstring& text, int width) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, font);
    std::wstring shortened;
    if (text.size() < MAX_PATH) {
        wchar_t buffer[MAX_PATH] = {};
        text.copy(buffer, text.size());
        PathCompactPathW(dc, buffer, static_cast<UINT>(width));
        shortened = buffer;
    } else {
        // Longer than the path routine takes: the text drawer shortens the
        // same way (it needs room for four more characters).
        std::wstring buffer = text + std::wstring(5, L'\0');
        RECT r{0, 0, width, 1000};
        DrawTextW(dc, buffer.data(), static_cast<int>(text.size()), &r,
                  DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE | DT_NOPREFIX);
        shortened = buffer.c_str();
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return shortened;
}
}  // namespace

template <typename Side>
PropertiesPage<Side>::PropertiesPage(PageContext context, TabPage& host)
    : ctx_(std::move(context)), host_(host) {}

template <typename Side>
PropertiesPage<Side>::~PropertiesPage() = default;

template <typename Side>
std::wstring PropertiesPage<Side>::nameOf(const Entry& entry) const {
    return entry.bare ? std::wstring(entry.name) : std::wstring(Side::prefix) + entry.name;
}

template <typename Side>
void PropertiesPage<Side>::changed(Component* sender) {
    if (!loading_) ctx_.changed(sender);
}

// ---- Building ------------------------------------------------------------------

template <typename Side>
void PropertiesPage<Side>::build() {
    icons_ = std::make_unique<PageIcons>(ctx_.form.dpi());
    for (const Entry& entry : PageLayout<Side>::controls) create(entry);
}

template <typename Side>
void PropertiesPage<Side>::create(const Entry& entry) {
    Form& f = ctx_.form;
    Container& host = entry.place == Place::Page ? static_cast<Container&>(host_)
                                                 : *placeTabs_.at(static_cast<size_t>(entry.place));
    const std::wstring name = nameOf(entry);
    Component* made = nullptr;
    switch (entry.kind) {
        case ControlKind::Label:
        case ControlKind::WrapLabel:
            made = &f.add<Label>(name, host,
                                 Label::Params{.caption = entry.caption,
                                               .bounds = entry.bounds,
                                               .wordWrap = entry.kind == ControlKind::WrapLabel});
            break;
        case ControlKind::Line:
            made = &f.add<Bevel>(name, host, Bevel::Params{.bounds = entry.bounds});
            break;
        case ControlKind::Check:
        case ControlKind::TriState: {
            auto& box = f.add<CheckBox>(
                name, host,
                CheckBox::Params{.caption = entry.caption,
                                 .bounds = entry.bounds,
                                 .threeState = entry.kind == ControlKind::TriState});
            box.onClick = [this, &box] { changed(&box); };
            made = &box;
            break;
        }
        case ControlKind::Offset: {
            auto& edit = f.add<Edit>(name, host,
                                     Edit::Params{.text = L"0", .bounds = entry.bounds});
            edit.onChange = [this, &edit] { changed(&edit); };
            edit.onExit = [this, &edit] { CheckNumericalValue(edit); };
            hooks_.push_back(std::make_unique<WindowHook>(
                edit.hwnd(), [this, &edit](UINT m, WPARAM, LPARAM, LRESULT& result) {
                    if (m != kRefuseOffset) return false;
                    refuseNumber(edit);
                    result = 0;
                    return true;
                }));
            made = &edit;
            break;
        }
        case ControlKind::Date:
        case ControlKind::Time: {
            auto kind = entry.kind == ControlKind::Date ? DateTimePicker::Kind::Date
                                                        : DateTimePicker::Kind::Time;
            auto& picker = f.add<DateTimePicker>(
                name, host, DateTimePicker::Params{.kind = kind, .bounds = entry.bounds});
            picker.onChange = [this, &picker] { changed(&picker); };
            made = &picker;
            break;
        }
        case ControlKind::Selected:
            selected_ = &f.add<Label>(name, host,
                                      Label::Params{.caption = {}, .bounds = entry.bounds});
            if constexpr (Side::sizeHint) {
                hooks_.push_back(std::make_unique<WindowHook>(
                    selected_->hwnd(), [this](UINT m, WPARAM, LPARAM, LRESULT&) {
                        if (m == WM_MOUSEMOVE) FI_SelectedMouseMove();
                        return false;
                    }));
            }
            made = selected_;
            break;
        case ControlKind::CopyAttributes:
        case ControlKind::CopyDateTime: {
            const bool attributes = entry.kind == ControlKind::CopyAttributes;
            auto& button = f.add<FlatButton>(
                name, host,
                FlatButton::Params{
                    .bounds = entry.bounds,
                    .icon = attributes ? icons_->copyAttributes() : icons_->copyDateTime(),
                    .hint = {}});
            button.onClick = [this, &button, attributes] {
                auto& action = attributes ? copyAttributesAction_ : copyDateTimeAction_;
                if (action) action(button);
            };
            (attributes ? copyAttributes_ : copyDateTime_) = &button;
            made = &button;
            break;
        }
        case ControlKind::NameList:
            nameList_ = &f.add<ComboList>(name, host, ComboList::Params{.bounds = entry.bounds});
            nameList_->onChange = [this] { changed(nameList_); };
            made = nameList_;
            break;
        case ControlKind::Selector:
            buildSelector();
            made = panel_;
            break;
        case ControlKind::Config:
            config_ = &f.add<Picture>(
                name, host,
                Picture::Params{
                    .bounds = entry.bounds, .icon = icons_->filter(), .visible = false});
            made = config_;
            break;
        case ControlKind::Advanced:
            advanced_ = &f.add<Button>(
                name, host, Button::Params{.caption = entry.caption, .bounds = entry.bounds});
            advanced_->onClick = [this] { FI_ButAdvancedClick(); };
            made = advanced_;
            break;
    }
    built_.push_back({&entry, made});
}

template <typename Side>
void PropertiesPage<Side>::buildSelector() {
    Form& f = ctx_.form;
    const std::wstring prefix = Side::prefix;
    panel_ = &f.add<Panel>(prefix + L"Panel", host_, Panel::Params{.bounds = {11, 160, 369, 177}});
    selector_ = &f.add<TabControl>(prefix + L"Selector", *panel_,
                                   TabControl::Params{.bounds = {2, 2, 367, 170}});
    for (const InnerTab& tab : Side::tabs)
        dateTabs_.push_back(&f.add<TabPage>(prefix + tab.name, *selector_,
                                            TabPage::Params{.caption = tab.caption}));
    for (const CommonTab& tab : kCommonTabs)
        placeTabs_.at(static_cast<size_t>(tab.place)) = &f.add<TabPage>(
            prefix + tab.name, *selector_, TabPage::Params{.caption = tab.caption});
    for (const auto& entry : Side::dateRows) {
        auto row = std::make_unique<DateRow>(f, *dateTabs_.at(static_cast<size_t>(entry.tab)),
                                             prefix, entry.row, entry.caption, entry.y,
                                             entry.listWidth);
        row->onChange([this](Component* sender) { changed(sender); });
        row->toggle().setIcon(icons_->toggle());
        rows_.push_back(std::move(row));
    }
    for (const TabHint& hint : Side::hints)
        hints_.push_back(&f.add<Label>(
            prefix + hint.name, *dateTabs_.at(static_cast<size_t>(hint.tab)),
            Label::Params{
                .caption = kRightClickHint, .bounds = {12, hint.y, 340, 26}, .wordWrap = true}));
}

template <typename Side>
void PropertiesPage<Side>::setFilterDialog(std::function<void()> showModal,
                                           std::function<void()> afterwards) {
    showFilter_ = std::move(showModal);
    afterFilter_ = std::move(afterwards);
}

template <typename Side>
void PropertiesPage<Side>::setCopyActions(std::function<void(Component&)> attributes,
                                          std::function<void(Component&)> dateTime) {
    copyAttributesAction_ = std::move(attributes);
    copyDateTimeAction_ = std::move(dateTime);
}

template <typename Side>
void PropertiesPage<Side>::setPickerMenu(std::function<void(DateTimePicker&, POINT)> menu) {
    for (auto& row : rows_) {
        for (DateTimePicker* picker : {&row->datePicker(), &row->timePicker()}) {
            if (menu)
                picker->onContextMenu = [menu, picker](POINT screen) { menu(*picker, screen); };
            else
                picker->onContextMenu = nullptr;
        }
    }
}

// ---- Load and store ----------------------------------------------------------------

template <typename Side>
void PropertiesPage<Side>::showSelection() {
    const int width = ctx_.form.scale(selected_->bounds().width - 40);
    selected_->setCaption(compactPath(ctx_.form.font(), Side::selection(ctx_.data.F_Env), width));
}

template <typename Side>
void PropertiesPage<Side>::load() {
    struct Filling {
        bool& flag;
        explicit Filling(bool& f) : flag(f) { flag = true; }
        ~Filling() { flag = false; }
    } filling(loading_);

    const Record& r = record();
    showSelection();
    copyDateTime_->setHint(ctx_.messages.*Side::copyDateTimeHint);
    copyAttributes_->setHint(ctx_.messages.*Side::copyAttributesHint);
    for (size_t i = 0; i < rows_.size(); ++i) {
        DateRow& row = *rows_[i];
        row.setHints(ctx_.messages.MSG_GLRightClickHint, ctx_.messages.MSG_GLToggleHint);
        row.fillList(Side::dateSources(ctx_.lists));
        row.load(r, Side::dateRows[i]);
    }
    for (const Built& b : built_) {
        const Entry& entry = *b.entry;
        switch (entry.kind) {
            case ControlKind::TriState:
                static_cast<CheckBox*>(b.control)->setState(toCheckState(r.*entry.state));
                break;
            case ControlKind::Check:
                static_cast<CheckBox*>(b.control)->setChecked(r.*entry.flag);
                break;
            case ControlKind::Offset:
                static_cast<Edit*>(b.control)->setText(std::to_wstring(r.*entry.number));
                break;
            case ControlKind::Date:
            case ControlKind::Time:
                static_cast<DateTimePicker*>(b.control)->setValue(r.*entry.value);
                break;
            case ControlKind::NameList: {
                std::vector<ComboList::Item> items;
                for (const OptionEntry& e : Side::nameCases(ctx_.lists))
                    items.push_back({e.text, e.code});
                nameList_->setItems(items);
                nameList_->selectCode(r.*entry.number);
                break;
            }
            default: break;
        }
    }
    selector_->setActivePage(*dateTabs_.front());
}

template <typename Side>
void PropertiesPage<Side>::store(const Component* sender) {
    Record& r = record();
    for (const Built& b : built_) {
        const Entry& entry = *b.entry;
        switch (entry.kind) {
            case ControlKind::TriState:
                r.*entry.state = fromCheckState(static_cast<CheckBox*>(b.control)->state());
                break;
            case ControlKind::Check:
                r.*entry.flag = static_cast<CheckBox*>(b.control)->checked();
                break;
            case ControlKind::Offset:
                // An invalid text counts as 0 until it is mended.
                r.*entry.number =
                    ParseOffsetText(static_cast<Edit*>(b.control)->text()).value_or(0);
                break;
            case ControlKind::Date:
            case ControlKind::Time:
                r.*entry.value = static_cast<DateTimePicker*>(b.control)->value();
                break;
            case ControlKind::NameList:
                // A code that the list does not offer stores "No changes".
                r.*entry.number = nameList_->selectedCode(0);
                break;
            default: break;
        }
    }
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->store(r, Side::dateRows[i], sender);
}

// ---- State ---------------------------------------------------------------------------

template <typename Side>
bool PropertiesPage<Side>::allowed(const Entry& entry) const {
    const TEnv& env = ctx_.data.F_Env;
    if (entry.rule == Rule::Ntfs && !env.F_IntNTFS) return false;
    if (entry.rule == Rule::Folders && Side::needsFolders && env.F_IntFONum <= 0) return false;
    switch (entry.kind) {
        case ControlKind::CopyAttributes: return static_cast<bool>(copyAttributesAction_);
        case ControlKind::CopyDateTime: return static_cast<bool>(copyDateTimeAction_);
        case ControlKind::Advanced: return static_cast<bool>(showFilter_);
        default: return true;
    }
}

template <typename Side>
void PropertiesPage<Side>::updateState(bool enabled) {
    const Record& r = record();
    const bool d = r.F_DateTime;
    for (const Built& b : built_) {
        const Entry& entry = *b.entry;
        // On the page: the page's state and the control's rule; on the
        // common inner tabs: "Modify date and time stamps" alone.
        b.control->setEnabled(enabled && (entry.place == Place::Page ? allowed(entry) : d));
    }
    selector_->setEnabled(enabled);
    if (!enabled) {
        for (auto& row : rows_) row->disable();
        for (Label* hint : hints_) hint->setEnabled(false);
        return;
    }
    updateTabs();
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->updateState(d, r.*Side::dateRows[i].toggle);
    for (Label* hint : hints_) hint->setEnabled(d);
    config_->setVisible(Side::filterActive(r.F_Filter));
    pruneLists();
}

template <typename Side>
void PropertiesPage<Side>::updateTabs() {
    const Record& r = record();
    bool offset = false, random = false;
    for (const auto& entry : Side::dateRows) {
        if (!(r.*entry.toggle)) continue;
        offset = offset || r.*entry.list == date_source::Offset;
        random = random || r.*entry.list == date_source::Randomize;
    }
    placeTabs_[static_cast<size_t>(Place::Offset)]->setTabVisible(offset);
    placeTabs_[static_cast<size_t>(Place::Limit)]->setTabVisible(offset && r.F_Limit);
    placeTabs_[static_cast<size_t>(Place::Random)]->setTabVisible(random);
}

template <typename Side>
void PropertiesPage<Side>::pruneLists() {
    // A row never offers its own sources, nor the page value of a row whose
    // pickers are out of use because that row is in advanced mode itself.
    Record& r = record();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const auto& entry = Side::dateRows[i];
        if (!(r.*entry.toggle)) continue;
        std::vector<int32_t> refused{entry.pageValueCode, entry.ownStampCode};
        for (size_t j = 0; j < rows_.size(); ++j)
            if (j != i && r.*Side::dateRows[j].toggle)
                refused.push_back(Side::dateRows[j].pageValueCode);
        rows_[i]->offer(Side::dateSources(ctx_.lists), refused, r.*entry.list);
    }
}

// ---- Handlers --------------------------------------------------------------------------

template <typename Side>
void PropertiesPage<Side>::FI_SelectedMouseMove() {
    const std::wstring text = SizeHintText(ctx_.data.F_Env.F_RunFISize, ctx_.messages);
    // Registering the same tip again on every move would restart it.
    if (selected_->hint() != text) selected_->setHint(text);
    // The tip stays while the mouse is over the label.
    ctx_.form.setHintHidePause(INT_MAX);
}

template <typename Side>
void PropertiesPage<Side>::FI_ButAdvancedClick() {
    if (!showFilter_) return;
    showFilter_();
    if (afterFilter_) afterFilter_();
}

template <typename Side>
void PropertiesPage<Side>::CheckNumericalValue(Edit& edit) {
    // While a refusal is being reported, the focus moving to the box is no
    // new exit: two invalid edits would otherwise pass the box back and forth.
    if (refusing_ || ParseOffsetText(edit.text())) return;
    PostMessageW(edit.hwnd(), kRefuseOffset, 0, 0);
}

template <typename Side>
void PropertiesPage<Side>::refuseNumber(Edit& edit) {
    if (refusing_ || ParseOffsetText(edit.text())) return;  // mended in the meantime
    struct Refusing {
        bool& flag;
        explicit Refusing(bool& f) : flag(f) { flag = true; }
        ~Refusing() { flag = false; }
    } refusing(refusing_);
    ShowInformation(ctx_.form.hwnd(), ctx_.messages.MSG_GLNumerical);
    SetFocus(edit.hwnd());
}

template class PropertiesPage<FileSide>;
template class PropertiesPage<FolderSide>;

}  // namespace korv::ui
