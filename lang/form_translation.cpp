/*
 * Turns the section of the language file named after one window into a list of text changes and
 * leaves the window itself alone. The caller lists its components in order, and each change points
 * back by component index and entry index, so the changes must be applied against that same list.
 * The window caption comes first, then each component's caption, hint and entries in turn.
 */
#include "lang/form_translation.h"

namespace korv {

namespace {
// Fallback for lines only, because an empty line is a real translation. A missing "lines[2]" key
// reads back as this marker and changes nothing, while "lines[2]=" reads as empty, differs from
// the marker and blanks the line.
constexpr wchar_t kKeepLine[] = L"fsdef";
}

std::vector<TextChange> TranslateFormTexts(const Catalogue& catalogue, const std::wstring& formName,
                                           const std::vector<ComponentTexts>& components) {
    using Target = TextChange::Target;
    std::vector<TextChange> changes;
    auto read = [&](const std::wstring& key, const wchar_t* fallback) {
        return catalogue.readString(formName, key, fallback);
    };

    const std::wstring title = read(formName + L".Caption", L"");
    if (!title.empty()) changes.push_back({Target::FormCaption, 0, 0, title});

    for (size_t c = 0; c < components.size(); ++c) {
        const ComponentTexts& comp = components[c];
        const std::wstring prefix = formName + L"." + comp.name;
        if (comp.hasCaption) {
            std::wstring v = read(prefix + L".Caption", L"");
            if (!v.empty()) changes.push_back({Target::Caption, c, 0, std::move(v)});
        }
        if (comp.hasHint) {
            std::wstring v = read(prefix + L".Hint", L"");
            if (!v.empty()) changes.push_back({Target::Hint, c, 0, std::move(v)});
        }
        // Only indices below entryCount are looked up, counting from 0, so keys for lines, items
        // or columns that the component lacks are ignored.
        for (size_t i = 0; i < comp.entryCount; ++i) {
            const std::wstring n = std::to_wstring(i);
            switch (comp.kind) {
                case ComponentKind::MultiLine: {
                    std::wstring v = read(prefix + L".lines[" + n + L"]", kKeepLine);
                    if (v != kKeepLine) changes.push_back({Target::Line, c, i, std::move(v)});
                    break;
                }
                case ComponentKind::DropDown: {
                    std::wstring v = read(prefix + L".items[" + n + L"]", L"");
                    if (!v.empty()) changes.push_back({Target::Item, c, i, std::move(v)});
                    break;
                }
                case ComponentKind::ReportList: {
                    std::wstring v = read(prefix + L".Column[" + n + L"].Caption", L"");
                    if (!v.empty()) changes.push_back({Target::ColumnCaption, c, i, std::move(v)});
                    break;
                }
                case ComponentKind::Other: break;
            }
        }
    }
    return changes;
}

}  // namespace korv
