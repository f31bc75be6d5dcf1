/*
 * Loads the sample language file from the source tree and checks that it changes nothing. Every
 * keyed message, every extension message and every option list text resolves to the same text as
 * the built-in English.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "lang/catalogue.h"
#include "lang/messages.h"
#include "lang/option_lists.h"
#include "sys/text_codec.h"

namespace korv {
namespace {

// The sample that translators start from holds every key with exactly the
// English text, so that a file made from it changes nothing until translated.
TEST(SampleLanguageFile, HoldsEveryKeyWithItsEnglishText) {
    // KORV_SOURCE_DIR comes from the build. Binary mode keeps the raw bytes, so DecodeText sees
    // any byte order mark.
    std::ifstream in(std::string(KORV_SOURCE_DIR) + "/lang/messages.sample.ini", std::ios::binary);
    ASSERT_TRUE(in) << "lang/messages.sample.ini";
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const Catalogue sample = Catalogue::parse(DecodeText(bytes));

    const TMessages english = ResolveMessages(nullptr);
    const TMessages fromSample = ResolveMessages(&sample);
    // Each failure names its key, narrowed to a byte string for the test output.
    for (size_t i = 0; i < kKeyedMessageCount; ++i) {
        const KeyedMessage& m = kKeyedMessages[i];
        const std::wstring key = m.key;
        EXPECT_EQ(fromSample.*m.text, english.*m.text) << std::string(key.begin(), key.end());
    }
    // Extension messages have no field in TMessages, so they are read straight from Misc.
    // "<missing>" marks an absent key.
    for (const ExtensionMessage& m : kExtensionMessages)
        EXPECT_EQ(sample.readString(L"Misc", m.key, L"<missing>"), m.defaultText);

    const TOptionLists a = BuildOptionLists(nullptr), b = BuildOptionLists(&sample);
    // Each list is reached through a member pointer. The size check is an ASSERT, so a shorter
    // translated list stops the test before the loop indexes past its end.
    for (auto list : {&TOptionLists::FileDateSourceList, &TOptionLists::FolderDateSourceList,
                      &TOptionLists::FileNameCaseList, &TOptionLists::FolderNameCaseList,
                      &TOptionLists::DateFilterList, &TOptionLists::SizeFilterList,
                      &TOptionLists::SizeUnitList}) {
        ASSERT_EQ((a.*list).size(), (b.*list).size());
        for (size_t i = 0; i < (a.*list).size(); ++i)
            EXPECT_EQ((b.*list)[i].text, (a.*list)[i].text);
    }
}

}  // namespace
}  // namespace korv
