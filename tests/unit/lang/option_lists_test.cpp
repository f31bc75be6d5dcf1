/*
 * Tests for the built-in option lists and the keyed message table. Without a catalogue, each list
 * has fixed codes in display order with English texts. With one, a key that several lists share
 * translates all of them. The message table is checked for unique keys and full coverage of
 * TMessages, and a catalogue whose values are the key names shows that each key fills its own
 * field.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "lang/messages.h"
#include "lang/option_lists.h"

namespace korv {
namespace {

// Collects the codes of a list in display order, so a whole list can be compared at once.
std::vector<int32_t> codesOf(const OptionList& list) {
    std::vector<int32_t> codes;
    for (const auto& e : list) codes.push_back(e.code);
    return codes;
}

TEST(OptionLists, CodesInOrderWithEnglishTexts) {
    const TOptionLists l = BuildOptionLists(nullptr);
    using V = std::vector<int32_t>;
    // The codes are not positions. The file list jumps from 8 to 15, and the folder list skips 1
    // to 8.
    EXPECT_EQ(codesOf(l.FileDateSourceList), (V{0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 16}));
    EXPECT_EQ(codesOf(l.FolderDateSourceList), (V{0, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(codesOf(l.FileNameCaseList), (V{0, 30, 31, 32, 33, 34, 35}));
    EXPECT_EQ(codesOf(l.FolderNameCaseList), (V{0, 30, 33}));
    EXPECT_EQ(codesOf(l.DateFilterList), (V{50, 51, 52, 53, 54, 55, 56, 57, 58}));
    EXPECT_EQ(codesOf(l.SizeFilterList), (V{70, 71, 72}));
    EXPECT_EQ(codesOf(l.SizeUnitList), (V{80, 81, 82}));

    // Spot checks of texts at both ends of each kind of list.
    EXPECT_EQ(l.FileDateSourceList[10].text, L"Randomize date and time");
    EXPECT_EQ(l.FolderDateSourceList[8].text, L"Randomize date and time");
    EXPECT_EQ(l.FileDateSourceList[8].text, L"Picture date and time from JPEG");
    EXPECT_EQ(l.FolderDateSourceList[6].text, L"Accessed date and time from folder");
    EXPECT_EQ(l.FolderNameCaseList[2].text, L"Name LOWERCASE");
    EXPECT_EQ(l.FileNameCaseList[6].text, L"Name and extension LOWERCASE");
    EXPECT_EQ(l.DateFilterList[8].text, L"Accessed after");
    EXPECT_EQ(l.SizeFilterList[1].text, L"Size smaller");
    EXPECT_EQ(l.SizeUnitList[2].text, L"MBytes");

    // Code 16 sits at index 10 in the file list but at index 8 in the folder list, so stored codes
    // must be mapped through IndexOfCode. Code 31 is missing from the folder list, which gives
    // nullopt.
    EXPECT_EQ(IndexOfCode(l.FileDateSourceList, 16), 10u);
    EXPECT_EQ(IndexOfCode(l.FolderDateSourceList, 16), 8u);
    EXPECT_EQ(IndexOfCode(l.FolderNameCaseList, 31), std::nullopt);
}

TEST(OptionLists, SharedKeyTranslatesEveryListThatUsesIt) {
    // A single Misc key feeds the first entry, code 0, of all four date and name lists.
    const Catalogue c = Catalogue::parse(L"[Misc]\nMSG_GLNoChanges=Keine\xC4nderung\n");
    const TOptionLists l = BuildOptionLists(&c);
    for (const OptionList* list : {&l.FileDateSourceList, &l.FolderDateSourceList,
                                   &l.FileNameCaseList, &l.FolderNameCaseList}) {
        EXPECT_EQ(list->front().text, L"Keine\xC4nderung");
        EXPECT_EQ(list->front().code, 0);
    }
}

TEST(KeyedMessages, TableIsCompleteAndResolvesIntoItsOwnField) {
    // Keys are unique and every field is reached exactly once.
    std::set<std::wstring> keys;
    for (size_t i = 0; i < kKeyedMessageCount; ++i) {
        const KeyedMessage& m = kKeyedMessages[i];
        EXPECT_TRUE(keys.insert(m.key).second) << "duplicate key";
        EXPECT_EQ(std::wstring(m.key).rfind(L"MSG_", 0), 0u);
    }
    // Every field of TMessages has its key.
    EXPECT_EQ(kKeyedMessageCount, sizeof(TMessages) / sizeof(std::wstring));

    // A file that gives every key its own name as text proves that each key
    // lands in its own field.
    std::wstring ini = L"[Misc]\n";
    // Each key's value is its own name. If two keys wrote into one field, the later value would
    // overwrite the earlier and the check below would fail for one of them.
    for (size_t i = 0; i < kKeyedMessageCount; ++i)
        ini += std::wstring(kKeyedMessages[i].key) + L"=" + kKeyedMessages[i].key + L"\n";
    const Catalogue c = Catalogue::parse(ini);
    const TMessages translated = ResolveMessages(&c);
    const TMessages english = ResolveMessages(nullptr);
    for (size_t i = 0; i < kKeyedMessageCount; ++i) {
        const KeyedMessage& m = kKeyedMessages[i];
        // m.text is a pointer to a TMessages member, so this reads the field that the table
        // assigns to m.key.
        EXPECT_EQ(translated.*m.text, m.key);
        EXPECT_EQ(english.*m.text, m.defaultText);
    }
    // Defaults whose blanks and punctuation matter.
    EXPECT_EQ(english.MSG_GLSimulation, L" - SIMULATION");
    EXPECT_EQ(english.MSG_GLLogSummary, L"Procesing summary:");
    EXPECT_EQ(english.MSG_GLLogAborted, L"( Aborted by user )");
    EXPECT_EQ(english.MSG_GLLogProgress, L"%d files processed / %d folders processed");
    EXPECT_EQ(std::wstring(kExtMenu.defaultText), L"Change Attributes");
    EXPECT_EQ(std::wstring(kExtNoMain.defaultText), L"Unable to execute Korvane (korvapp.exe)");
}

}  // namespace
}  // namespace korv
