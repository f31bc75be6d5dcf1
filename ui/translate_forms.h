// Applies messages.ini to windows: captions, hints, rich edit lines,
// drop-down items and list view column titles, looked up by component name.
#pragma once

#include <vector>

namespace korv {
class Catalogue;
}

namespace korv::ui {

class Form;

// Each form in order (null entries are skipped); nothing without a catalogue.
void TranslateForms(const std::vector<Form*>& forms, const Catalogue* catalogue);

}  // namespace korv::ui
