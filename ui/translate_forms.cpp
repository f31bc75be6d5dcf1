/*
 * Translates forms in place. Each form's components are described in order, the descriptions go
 * with the form name to TranslateFormTexts, and each returned change is written back, either to
 * the form caption or to the component it indexes. Without a catalogue nothing happens.
 */
#include "ui/translate_forms.h"

#include "lang/form_translation.h"
#include "ui/form.h"

namespace korv::ui {

namespace {
ComponentTexts describe(const Component& c) {
    ComponentTexts t;
    t.name = c.name();
    t.hasCaption = c.hasCaption();
    // Every control has a tool tip; menu items have none.
    t.hasHint = c.hwnd() != nullptr;
    t.kind = c.textKind();
    t.entryCount = c.textEntryCount();
    return t;
}

void apply(Form& form, const TextChange& change) {
    if (change.target == TextChange::Target::FormCaption) {
        form.setCaption(change.text);
        return;
    }
    // change.component indexes components() in the same order that describe() walked them, so the
    // list must not change between describing and applying.
    Component& c = *form.components().at(change.component);
    switch (change.target) {
        case TextChange::Target::Caption: c.setCaption(change.text); break;
        case TextChange::Target::Hint: c.setHint(change.text); break;
        case TextChange::Target::Line:
        case TextChange::Target::Item:
        case TextChange::Target::ColumnCaption:
            // The component described itself with this kind of entry.
            c.setTextEntry(change.entry, change.text);
            break;
        // Already handled by the early return above; listed so the switch covers every target.
        case TextChange::Target::FormCaption: break;
    }
}
}  // namespace

void TranslateForms(const std::vector<Form*>& forms, const Catalogue* catalogue) {
    if (!catalogue) return;
    for (Form* form : forms) {
        if (!form) continue;
        std::vector<ComponentTexts> texts;
        // One description per component, in component order.
        texts.reserve(form->components().size());
        for (const auto& c : form->components()) texts.push_back(describe(*c));
        for (const TextChange& change : TranslateFormTexts(*catalogue, form->name(), texts))
            apply(*form, change);
    }
}

}  // namespace korv::ui
