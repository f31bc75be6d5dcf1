// The size test of the file filter dialog: "Use size", the test, two bounds
// and the unit. The folder filter has none; NoSizeSection stands in for it
// so that the twin dialog runs the same steps on both sides.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/options.h"
#include "lang/option_lists.h"

namespace korv {
struct TMessages;
}

namespace korv::ui {

class CheckBox;
class ComboList;
class Component;
class Container;
class Edit;
class Form;
class Label;

// Fills `list` with the entries of `options` and selects `code`; a code
// that no entry has (a damaged configuration) selects the first entry.
void FillCodes(ComboList& list, const OptionList& options, int32_t code);

// A size as the user typed it: decimal digits (blanks around them allowed)
// of a value from 0 to 2^31 - 1. Sizes are stored unsigned, so a sign is
// refused rather than wrapped into a huge bound.
std::optional<uint32_t> ParseSizeText(const std::wstring& text);

class SizeSection {
public:
    // Creates the controls at `y` on `page`; every change goes to `changed`.
    void build(Form& form, Container& page, int y, const std::function<void()>& changed);
    void load(const TFIF& filter, const TOptionLists& lists);
    void enable();
    // The numeric check of both bounds, ticked or not; then the order of
    // the bounds for "Size between". Each gives the message to show.
    std::optional<std::wstring> numericError(const TMessages& messages) const;
    std::optional<std::wstring> rangeError(const TMessages& messages) const;
    void store(TFIF& filter) const;

private:
    CheckBox* use_ = nullptr;
    ComboList* test_ = nullptr;
    Edit* min_ = nullptr;
    Label* and_ = nullptr;
    Edit* max_ = nullptr;
    ComboList* unit_ = nullptr;
};

class NoSizeSection {
public:
    void build(Form&, Container&, int, const std::function<void()>&) {}
    template <typename F>
    void load(const F&, const TOptionLists&) {}
    void enable() {}
    std::optional<std::wstring> numericError(const TMessages&) const { return std::nullopt; }
    std::optional<std::wstring> rangeError(const TMessages&) const { return std::nullopt; }
    template <typename F>
    void store(F&) const {}
};

}  // namespace korv::ui
