// The controls of the File and Folder Properties pages, in creation order
// (which is the tab order), with their design positions and the record
// fields they are bound to. One table for both twins: the record type and
// the few names that differ come from the side type.
#pragma once

#include <cstdint>

#include "core/datetime.h"
#include "core/options.h"
#include "ui/component.h"

namespace korv::ui {

// Picks the control an entry makes and, for bound kinds, which member pointer of ControlEntry
// holds its field. TriState uses state, Check uses flag, Offset and NameList use number, and Date
// and Time use value; the other kinds in the table set none.
enum class ControlKind {
    Label,
    WrapLabel,
    // A separator whose thickness is given in its bounds: 2 high for the horizontal lines, 2 wide
    // for the vertical one on the Offset tab.
    Line,
    Check,     // two states, to a bool
    // The only kind bound through state; the six attribute boxes are of this kind on both twins.
    TriState,  // to a TCheckBoxState (grayed: leave unchanged)
    Offset,    // integer edit, checked when it loses the focus
    // Date and Time pickers in the table come in pairs, each bound to a field of its own, so the
    // Limit and Random ranges span four fields each.
    Date,      // date picker without check box, the whole value
    Time,      // time picker without check box, the whole value
    // Controls with a role of their own on the page.
    Selected,        // the selection text
    CopyAttributes,  // paste from the other page
    CopyDateTime,
    // Bound through number, an int32_t field, like the offsets.
    NameList,  // name case, by code
    // Its entry has no bounds and stands in the table between the DateTime box and the first
    // inner-tab entry.
    Selector,  // the panel with the inner tabs and the date rows
    Config,    // a filter is active
    Advanced,  // opens the filter dialog
};

// Where a control lies: on the page, or on one of the common inner tabs.
enum class Place { Page, Offset, Limit, Random, Mask };

// Enabling beyond the page's own state.
enum class Rule {
    // No condition beyond the page's own state; this is the default for every entry.
    None,
    // Set only on the Compress and Index boxes.
    Ntfs,     // only when the selection lies on NTFS
    // Set on the two copy buttons and the sub-folder box.
    Folders,  // only with folders in the selection, where the side says so
};

// R is the side's record type; every member pointer names a field of it, so both records must
// offer each field the table names.
template <typename R>
struct ControlEntry {
    // Required in every entry; all other fields have defaults.
    ControlKind kind;
    // Page entries are placed on the page itself. For the inner tabs the bounds count from the
    // tab's own corner, which is why each tab's first label again sits at 12, 10.
    Place place = Place::Page;
    // The name is joined to the side's prefix, so "ReadOnly" becomes a separate control on each
    // twin. PageCopy looks controls up by that same prefix plus name, so renaming an entry here
    // also needs the matching name in its copy lists.
    const wchar_t* name = nullptr;  // after the prefix, unless bare
    // Empty for controls without a text of their own, such as edits, pickers, lines and the
    // selection text.
    const wchar_t* caption = L"";
    // Left, top, width and height; the first three match the x, y and width of the side's
    // CheckSpec rows.
    Bounds bounds{};
    // Set on the two lines whose names come from Side, so the twins can give them different full
    // names.
    bool bare = false;  // the name stands as it is
    Rule rule = Rule::None;
    // At most one of the four member pointers is set in any entry; a null pointer means the
    // control is not bound through that type.
    TCheckBoxState R::*state = nullptr;
    bool R::*flag = nullptr;
    int32_t R::*number = nullptr;
    TDateTime R::*value = nullptr;
};

// One layout per side type: PageLayout<FileSide> and PageLayout<FolderSide> share these entries
// and differ only in R and the two bare names.
template <typename Side>
struct PageLayout {
    using R = typename Side::Record;
    using K = ControlKind;
    using P = Place;
    // Designated initializers must follow the order of ControlEntry's fields, so reordering those
    // fields stops this table from compiling. Fields left out keep their defaults: Page, an empty
    // caption, zero bounds, Rule::None and no binding. Entries run from the top of the page to
    // Selector, then through the Offset, Limit, Random and Mask tabs in turn, then along the
    // bottom row; moving an entry moves its focus stop.
    static constexpr ControlEntry<R> controls[] = {
        {.kind = K::Selected, .name = L"Selected", .bounds = {12, 8, 302, 13}},
        {.kind = K::CopyAttributes,
         .name = L"ButAttributes",
         .bounds = {339, 3, 22, 22},
         .rule = Rule::Folders},
        {.kind = K::CopyDateTime,
         .name = L"ButDateTime",
         .bounds = {362, 3, 22, 22},
         .rule = Rule::Folders},
        {.kind = K::TriState,
         .name = L"ReadOnly",
         .caption = L"Read-only",
         .bounds = {12, 30, 110, 17},
         .state = &R::F_ReadOnly},
        {.kind = K::TriState,
         .name = L"Hidden",
         .caption = L"Hidden",
         .bounds = {132, 30, 110, 17},
         .state = &R::F_Hidden},
        {.kind = K::TriState,
         .name = L"Archive",
         .caption = L"Archive",
         .bounds = {252, 30, 110, 17},
         .state = &R::F_Archive},
        {.kind = K::TriState,
         .name = L"System",
         .caption = L"System",
         .bounds = {12, 51, 110, 17},
         .state = &R::F_System},
        {.kind = K::TriState,
         .name = L"Compress",
         .caption = L"Compress",
         .bounds = {132, 51, 110, 17},
         .rule = Rule::Ntfs,
         .state = &R::F_Compress},
        {.kind = K::TriState,
         .name = L"Index",
         .caption = L"Index",
         .bounds = {252, 51, 110, 17},
         .rule = Rule::Ntfs,
         .state = &R::F_Index},
        {.kind = K::Line, .name = L"Separator1", .bounds = {12, 78, 368, 2}},
        {.kind = K::Label,
         .name = L"LName",
         .caption = L"Change name",
         .bounds = {13, 94, 150, 13}},
        {.kind = K::NameList,
         .name = L"NameList",
         .bounds = {168, 91, 200, 21},
         .number = &R::F_NameList},
        {.kind = K::Line, .name = Side::nameLine, .bounds = {11, 122, 369, 2}, .bare = true},
        {.kind = K::Check,
         .name = L"DateTime",
         .caption = L"Modify date and time stamps",
         .bounds = {12, 135, 250, 17},
         .flag = &R::F_DateTime},
        {.kind = K::Selector, .name = L"Selector"},

        {.kind = K::Label,
         .place = P::Offset,
         .name = L"LOffset",
         .caption = L"Add/Subtract offset values to date and time",
         .bounds = {12, 10, 340, 13}},
        {.kind = K::Label,
         .place = P::Offset,
         .name = L"LOffsetDay",
         .caption = L"Day +-",
         .bounds = {12, 39, 72, 13}},
        {.kind = K::Offset,
         .place = P::Offset,
         .name = L"OffsetDay",
         .bounds = {88, 36, 60, 21},
         .number = &R::F_OffsetDay},
        {.kind = K::Label,
         .place = P::Offset,
         .name = L"LOffsetMonth",
         .caption = L"Month +-",
         .bounds = {12, 67, 72, 13}},
        {.kind = K::Offset,
         .place = P::Offset,
         .name = L"OffsetMonth",
         .bounds = {88, 64, 60, 21},
         .number = &R::F_OffsetMonth},
        {.kind = K::Label,
         .place = P::Offset,
         .name = L"LOffsetYear",
         .caption = L"Year +-",
         .bounds = {12, 95, 72, 13}},
        {.kind = K::Offset,
         .place = P::Offset,
         .name = L"OffsetYear",
         .bounds = {88, 92, 60, 21},
         .number = &R::F_OffsetYear},
        {.kind = K::Line,
         .place = P::Offset,
         .name = Side::offsetLine,
         .bounds = {170, 34, 2, 80},
         .bare = true},
        {.kind = K::Label,
         .place = P::Offset,
         .name = L"LOffsetHour",
         .caption = L"Hours +-",
         .bounds = {182, 39, 72, 13}},
        {.kind = K::Offset,
         .place = P::Offset,
         .name = L"OffsetHour",
         .bounds = {258, 36, 60, 21},
         .number = &R::F_OffsetHour},
        {.kind = K::Label,
         .place = P::Offset,
         .name = L"LOffsetMinute",
         .caption = L"Minutes +-",
         .bounds = {182, 67, 72, 13}},
        {.kind = K::Offset,
         .place = P::Offset,
         .name = L"OffsetMinute",
         .bounds = {258, 64, 60, 21},
         .number = &R::F_OffsetMinute},
        {.kind = K::Label,
         .place = P::Offset,
         .name = L"LOffsetSecond",
         .caption = L"Seconds +-",
         .bounds = {182, 95, 72, 13}},
        {.kind = K::Offset,
         .place = P::Offset,
         .name = L"OffsetSecond",
         .bounds = {258, 92, 60, 21},
         .number = &R::F_OffsetSecond},
        {.kind = K::Check,
         .place = P::Offset,
         .name = L"Limit",
         .caption = L"Limit date and time stamp",
         .bounds = {12, 121, 250, 17},
         .flag = &R::F_Limit},

        {.kind = K::Label,
         .place = P::Limit,
         .name = L"LLimit",
         .caption = L"Limit resulting offset datetime stamp to",
         .bounds = {12, 10, 340, 13}},
        {.kind = K::Date,
         .place = P::Limit,
         .name = L"LimitDateMin",
         .bounds = {26, 36, 114, 21},
         .value = &R::F_LimitDateMin},
        {.kind = K::Time,
         .place = P::Limit,
         .name = L"LimitTimeMin",
         .bounds = {146, 36, 93, 21},
         .value = &R::F_LimitTimeMin},
        {.kind = K::Check,
         .place = P::Limit,
         .name = L"LimitMinForce",
         .caption = L"Force",
         .bounds = {245, 38, 90, 17},
         .flag = &R::F_LimitMinForce},
        {.kind = K::Label,
         .place = P::Limit,
         .name = L"LLimitOperator",
         .caption = L"and",
         .bounds = {26, 63, 60, 13}},
        {.kind = K::Date,
         .place = P::Limit,
         .name = L"LimitDateMax",
         .bounds = {26, 82, 114, 21},
         .value = &R::F_LimitDateMax},
        {.kind = K::Time,
         .place = P::Limit,
         .name = L"LimitTimeMax",
         .bounds = {146, 82, 93, 21},
         .value = &R::F_LimitTimeMax},
        {.kind = K::Check,
         .place = P::Limit,
         .name = L"LimitMaxForce",
         .caption = L"Force",
         .bounds = {245, 84, 90, 17},
         .flag = &R::F_LimitMaxForce},

        {.kind = K::Label,
         .place = P::Random,
         .name = L"LRandom",
         .caption = L"Generate random date and time stamps between",
         .bounds = {12, 10, 340, 13}},
        {.kind = K::Date,
         .place = P::Random,
         .name = L"RandomDateMin",
         .bounds = {26, 36, 114, 21},
         .value = &R::F_RandomDateMin},
        {.kind = K::Time,
         .place = P::Random,
         .name = L"RandomTimeMin",
         .bounds = {146, 36, 93, 21},
         .value = &R::F_RandomTimeMin},
        {.kind = K::Label,
         .place = P::Random,
         .name = L"LRandomOperator",
         .caption = L"and",
         .bounds = {26, 63, 60, 13}},
        {.kind = K::Date,
         .place = P::Random,
         .name = L"RandomDateMax",
         .bounds = {26, 82, 114, 21},
         .value = &R::F_RandomDateMax},
        {.kind = K::Time,
         .place = P::Random,
         .name = L"RandomTimeMax",
         .bounds = {146, 82, 93, 21},
         .value = &R::F_RandomTimeMax},

        {.kind = K::Label,
         .place = P::Mask,
         .name = L"LMask",
         .caption = L"Date and time parts to update",
         .bounds = {12, 10, 340, 13}},
        {.kind = K::Check,
         .place = P::Mask,
         .name = L"MaskDay",
         .caption = L"Day",
         .bounds = {26, 36, 100, 17},
         .flag = &R::F_MaskDay},
        {.kind = K::Check,
         .place = P::Mask,
         .name = L"MaskMonth",
         .caption = L"Month",
         .bounds = {136, 36, 100, 17},
         .flag = &R::F_MaskMonth},
        {.kind = K::Check,
         .place = P::Mask,
         .name = L"MaskYear",
         .caption = L"Year",
         .bounds = {246, 36, 100, 17},
         .flag = &R::F_MaskYear},
        {.kind = K::Check,
         .place = P::Mask,
         .name = L"MaskHour",
         .caption = L"Hours",
         .bounds = {26, 62, 100, 17},
         .flag = &R::F_MaskHour},
        {.kind = K::Check,
         .place = P::Mask,
         .name = L"MaskMinute",
         .caption = L"Minutes",
         .bounds = {136, 62, 100, 17},
         .flag = &R::F_MaskMinute},
        {.kind = K::Check,
         .place = P::Mask,
         .name = L"MaskSecond",
         .caption = L"Seconds",
         .bounds = {246, 62, 100, 17},
         .flag = &R::F_MaskSecond},
        {.kind = K::WrapLabel,
         .place = P::Mask,
         .name = L"LMaskHint",
         .caption = L"Only selected parts will be updated by Korvane",
         .bounds = {12, 96, 340, 26}},

        {.kind = K::Check,
         .name = L"SubDir",
         .caption = L"Include sub-folders",
         .bounds = {13, 346, 200, 17},
         .rule = Rule::Folders,
         .flag = &R::F_SubDir},
        {.kind = K::Config, .name = L"Config", .bounds = {273, 346, 16, 16}},
        {.kind = K::Advanced,
         .name = L"ButAdvanced",
         .caption = L"Advanced",
         .bounds = {300, 343, 80, 23}},
    };
};

}  // namespace korv::ui
