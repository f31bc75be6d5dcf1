#include "ui/translate_forms.h"

#include "lang/form_translation.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace korv::ui {

namespace {
ComponentTexts describe(const Component& c) {
    ComponentTexts t;
    t.name = c.name();
    t.hasCaption = c.hasCaption();
    // Every control has a tool tip; menu items have none.
    t.hasHint = c.hwnd() != nullptr;
    if (auto* rich = dynamic_cast<const RichEdit*>(&c)) {
        t.kind = ComponentKind::MultiLine;
        t.entryCount = static_cast<size_t>(rich->lineCount());
    } else if (auto* combo = dynamic_cast<const ComboList*>(&c)) {
        t.kind = ComponentKind::DropDown;
        t.entryCount = static_cast<size_t>(combo->count());
    } else if (auto* list = dynamic_cast<const ListView*>(&c)) {
        t.kind = ComponentKind::ReportList;
        t.entryCount = static_cast<size_t>(list->columnCount());
    }
    return t;
}

void apply(Form& form, const TextChange& change) {
    if (change.target == TextChange::Target::FormCaption) {
        form.setCaption(change.text);
        return;
    }
    Component& c = *form.components().at(change.component);
    const int entry = static_cast<int>(change.entry);
    switch (change.target) {
    case TextChange::Target::Caption:
        c.setCaption(change.text);
        break;
    case TextChange::Target::Hint:
        c.setHint(change.text);
        break;
    case TextChange::Target::Line:
        if (auto* rich = dynamic_cast<RichEdit*>(&c)) rich->setLine(entry, change.text);
        break;
    case TextChange::Target::Item:
        if (auto* combo = dynamic_cast<ComboList*>(&c)) combo->setItemText(entry, change.text);
        break;
    case TextChange::Target::ColumnCaption:
        if (auto* list = dynamic_cast<ListView*>(&c)) list->setColumnCaption(entry, change.text);
        break;
    case TextChange::Target::FormCaption:
        break;
    }
}
}  // namespace

void TranslateForms(const std::vector<Form*>& forms, const Catalogue* catalogue) {
    if (!catalogue) return;
    for (Form* form : forms) {
        if (!form) continue;
        std::vector<ComponentTexts> texts;
        texts.reserve(form->components().size());
        for (const auto& c : form->components()) texts.push_back(describe(*c));
        for (const TextChange& change : TranslateFormTexts(*catalogue, form->name(), texts))
            apply(*form, change);
    }
}

}  // namespace korv::ui
