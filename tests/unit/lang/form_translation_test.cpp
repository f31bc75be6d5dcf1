/*
 * Tests for TranslateFormTexts, which reads the catalogue section named after a form and returns
 * TextChange records for the form caption and for the listed components. Entries match form and
 * component names without regard to case. They apply only when the component has that kind of text
 * and the index is below its count. An empty caption changes nothing, while an empty line entry
 * blanks the line.
 */
#include <gtest/gtest.h>

#include "lang/form_translation.h"

namespace korv {
namespace {

using Target = TextChange::Target;

TEST(FormTranslation, AppliesOnlyExistingEntriesOfTheirKind) {
    const Catalogue c = Catalogue::parse(
        L"[REP_Form]\n"
        L"REP_Form.Caption=Bericht\n"
        L"rep_form.REP_OldValues.caption=Alte Werte\n"
        L"REP_Form.REP_OldValues.Hint=Tipp\n"
        L"REP_Form.REP_Close.Caption=\n"         // empty: designed text stays
        L"REP_Form.REP_Close.Hint=not a hint\n"  // the component has no hint
        L"REP_Form.REP_LogFISuccess.Column[3].Caption=Spalte\n"
        L"REP_Form.REP_LogFISuccess.Column[4].Caption=beyond\n"
        L"REP_Form.REP_LogFISuccess.items[0]=wrong kind\n"
        L"REP_Form.REP_Memo.lines[0]=\n"       // blanks the line
        L"REP_Form.REP_Memo.lines[1]=fsdef\n"  // keeps it
        L"REP_Form.REP_Memo.lines[2]=Zeile\n"
        L"REP_Form.REP_Units.items[1]=KB\n"
        L"REP_Form.REP_Units.items[20]=beyond\n"
        L"[FIF_Form]\n"
        L"REP_Form.REP_OldValues.Caption=other section\n");
    // Each component gives its name, its kind, whether it has a caption, whether it has a hint,
    // and how many columns, lines or items it holds. REP_Close has no hint, so its Hint entry is
    // ignored.
    const std::vector<ComponentTexts> components = {
        {L"REP_OldValues", ComponentKind::Other, true, true, 0},
        {L"REP_Close", ComponentKind::Other, true, false, 0},
        {L"REP_LogFISuccess", ComponentKind::ReportList, false, false, 4},
        {L"REP_Memo", ComponentKind::MultiLine, false, false, 3},
        {L"REP_Units", ComponentKind::DropDown, false, false, 3},
    };
    // A change holds the target, the component's index in the vector above, the column, line or
    // item index, and the text. For example, Column[3] of REP_LogFISuccess (index 2) becomes
    // {ColumnCaption, 2, 3}. Column[4] is past its count of 4, and its items[0] entry is the wrong
    // kind. The form caption comes first, then the components in vector order.
    const std::vector<TextChange> expected = {
        {Target::FormCaption, 0, 0, L"Bericht"},
        {Target::Caption, 0, 0, L"Alte Werte"},
        {Target::Hint, 0, 0, L"Tipp"},
        {Target::ColumnCaption, 2, 3, L"Spalte"},
        {Target::Line, 3, 0, L""},
        {Target::Line, 3, 2, L"Zeile"},
        {Target::Item, 4, 1, L"KB"},
    };
    EXPECT_EQ(TranslateFormTexts(c, L"REP_Form", components), expected);
}

TEST(FormTranslation, WindowWithoutSectionIsLeftAsDesigned) {
    // The only entry sits in Misc, not in a section named after the form, so no change results.
    const Catalogue c = Catalogue::parse(L"[Misc]\nMN_Form.Caption=x\n");
    EXPECT_TRUE(
        TranslateFormTexts(c, L"MN_Form", {{L"MN_ButOK", ComponentKind::Other, true, true, 0}})
            .empty());
}

}  // namespace
}  // namespace korv
