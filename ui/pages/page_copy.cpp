#include "ui/pages/page_copy.h"

#include <string>

#include "ui/controls.h"
#include "ui/form.h"

namespace korv::ui {

namespace {

// What is pasted, by control name after the page prefix. Neither the rows'
// modes and source lists, nor the random values, the sub-folder box or the
// photo row are part of it.
constexpr const wchar_t* kAttributeBoxes[] = {L"ReadOnly", L"Hidden",   L"Archive",
                                              L"System",   L"Compress", L"Index"};
constexpr const wchar_t* kDateTimeBoxes[] = {
    L"DateTime",   L"MaskDay",    L"MaskMonth", L"MaskYear",      L"MaskHour",
    L"MaskMinute", L"MaskSecond", L"Limit",     L"LimitMinForce", L"LimitMaxForce"};
// Date to date and time to time, each with its check box.
constexpr const wchar_t* kRowPickers[] = {L"CreatedDate",  L"CreatedTime",  L"ModifiedDate",
                                          L"ModifiedTime", L"AccessedDate", L"AccessedTime"};
constexpr const wchar_t* kLimitPickers[] = {L"LimitDateMin", L"LimitTimeMin", L"LimitDateMax",
                                            L"LimitTimeMax"};
constexpr const wchar_t* kOffsets[] = {L"OffsetDay",  L"OffsetMonth",  L"OffsetYear",
                                       L"OffsetHour", L"OffsetMinute", L"OffsetSecond"};

}  // namespace

PageCopy::PageCopy(Form& form, FilePropertiesPage& fi, FolderPropertiesPage& fo,
                   std::function<void()> changed)
    : form_(form), fi_(fi), fo_(fo), changed_(std::move(changed)) {
    auto attributes = [this](Component& button) { CopyAttributes(button); };
    auto dateTime = [this](Component& button) { CopyDateTime(button); };
    fi.setCopyActions(attributes, dateTime);
    fo.setCopyActions(attributes, dateTime);
}

PageCopy::Direction PageCopy::direction(const Component& button) const {
    // A folder page's button pastes from the file page, and the other way.
    if (button.name().rfind(FolderSide::prefix, 0) == 0)
        return {fi_, fo_, FileSide::prefix, FolderSide::prefix};
    return {fo_, fi_, FolderSide::prefix, FileSide::prefix};
}

void PageCopy::CopyAttributes(const Component& button) {
    const Direction d = direction(button);
    d.from.store(nullptr);
    for (const wchar_t* name : kAttributeBoxes) {
        const auto& source = form_.get<CheckBox>(std::wstring(d.fromPrefix) + name);
        form_.get<CheckBox>(std::wstring(d.toPrefix) + name).setState(source.state());
    }
    d.to.store(nullptr);
    if (changed_) changed_();
}

void PageCopy::CopyDateTime(const Component& button) {
    const Direction d = direction(button);
    d.from.store(nullptr);
    auto from = [&](const wchar_t* name) { return std::wstring(d.fromPrefix) + name; };
    auto to = [&](const wchar_t* name) { return std::wstring(d.toPrefix) + name; };
    for (const wchar_t* name : kDateTimeBoxes)
        form_.get<CheckBox>(to(name)).setState(form_.get<CheckBox>(from(name)).state());
    for (const wchar_t* name : kRowPickers) {
        const auto& source = form_.get<DateTimePicker>(from(name));
        auto& target = form_.get<DateTimePicker>(to(name));
        target.setValue(source.value());
        target.setChecked(source.checked());
    }
    for (const wchar_t* name : kLimitPickers)
        form_.get<DateTimePicker>(to(name)).setValue(form_.get<DateTimePicker>(from(name)).value());
    for (const wchar_t* name : kOffsets) {
        auto& target = form_.get<Edit>(to(name));
        const std::wstring text = form_.get<Edit>(from(name)).text();
        // Setting an equal text would still report a change of its own.
        if (target.text() != text) target.setText(text);
    }
    d.to.store(nullptr);
    if (changed_) changed_();
}

}  // namespace korv::ui
