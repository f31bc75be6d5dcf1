/*
 * Tests for the language catalogue. They cover how INI-style text is parsed into sections and
 * keys, when ReadMessage falls back to its default, and how "*|*" markers become line breaks. They
 * also load language files from an in-memory file system that sits beside the program path. The
 * file tests check that the byte order mark picks the decoding, that a failed read counts as no
 * file, and that a file missing some keys leaves those texts empty instead of English.
 */
#include <gtest/gtest.h>

#include <string>

#include "lang/catalogue.h"
#include "lang/language.h"
#include "sys/text_codec.h"
#include "tests/support/memory_file_system.h"

namespace korv {
namespace {

// Copies each encoded byte into a std::string, so encoder output can be appended after a literal
// byte order mark.
std::string bytesOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

TEST(Catalogue, ParsesSectionsAndKeysWithoutRegardToCase) {
    // The text mixes CRLF, LF and lone CR line ends. Lines before any section and lines without
    // '=' are dropped. Names and values are trimmed unless the value is quoted, and "[ FIF_Form ]"
    // is trimmed to its name. "[MISC]" merges into the earlier "[misc]".
    const Catalogue c = Catalogue::parse(
        L"; comment\r\n"
        L"orphan=before any section\r\n"
        L"[misc]\r\n"
        L"  MSG_One =  first value  \r\n"
        L"msg_one=second value ignored\n"
        L"no equals sign\n"
        L"Quoted=\"  kept blanks  \"\r"
        L"Empty=\n"
        L"[ FIF_Form ]\n"
        L"FIF_Form.Caption=Filtre\n"
        L"[MISC]\n"
        L"MSG_Two=merged section\n");
    // "first value" proves two things: blanks around the key and value are trimmed, and the first
    // of two keys that differ only in case wins.
    EXPECT_EQ(c.readString(L"Misc", L"MSG_ONE", L"?"), L"first value");
    EXPECT_EQ(c.readString(L"MISC", L"msg_two", L"?"), L"merged section");
    EXPECT_EQ(c.readString(L"Misc", L"Quoted", L"?"), L"  kept blanks  ");
    // An empty value still counts as a present key, which is why hasKey is true here while the
    // text is empty.
    EXPECT_EQ(c.readString(L"Misc", L"Empty", L"?"), L"");
    EXPECT_TRUE(c.hasKey(L"misc", L"empty"));
    EXPECT_EQ(c.readString(L"fif_form", L"FIF_FORM.caption", L"?"), L"Filtre");
    // A key that appears before any section header belongs to no section, so Misc does not see it.
    EXPECT_EQ(c.readString(L"Misc", L"orphan", L"?"), L"?");
    EXPECT_EQ(c.readString(L"Misc", L"no equals sign", L"?"), L"?");
    EXPECT_EQ(c.readString(L"Other", L"MSG_One", L"fallback"), L"fallback");
}

TEST(Catalogue, ReadMessageUsesDefaultOnlyWithoutAFile) {
    // With no catalogue at all, the caller's default is the result.
    EXPECT_EQ(ReadMessage(nullptr, L"Default", L"MSG_X"), L"Default");

    const Catalogue c = Catalogue::parse(L"[Misc]\nMSG_Present=Translated\nMSG_Blank=\n");
    EXPECT_EQ(ReadMessage(&c, L"Default", L"msg_present"), L"Translated");
    // With a file, a missing or empty key is the empty text, not the default.
    EXPECT_EQ(ReadMessage(&c, L"Default", L"MSG_Missing"), L"");
    EXPECT_EQ(ReadMessage(&c, L"Default", L"MSG_Blank"), L"");
}

TEST(Catalogue, LineBreakMarkers) {
    // Each value is checked twice: once through ExpandLineBreaks directly, and once after a round
    // trip through a parsed catalogue and ReadMessage. This shows the reader applies the same
    // expansion. The last case shows the three marker characters must be adjacent.
    const struct {
        const wchar_t* value;
        const wchar_t* expected;
    } cases[] = {
        {L"No marker", L"No marker"},   {L"One*|*Two", L"One\r\nTwo"},
        {L"*|**|*Two", L"\r\nTwo"},  // a leading run gives one break
        {L"One*|*", L"One\r\n"},        {L"A*|**|*B", L"A\r\n\r\nB"},
        {L"A*|*B*|*C", L"A\r\nB\r\nC"}, {L"*|*", L"\r\n"},
        {L"*|A|*", L"*|A|*"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandLineBreaks(c.value), c.expected) << c.value;
        // Wraps the value in a one-key Misc section. The empty default cannot hide a failed
        // lookup, because every expected text except the first case's differs from the raw value.
        const Catalogue cat = Catalogue::parse(std::wstring(L"[Misc]\nK=") + c.value + L"\n");
        EXPECT_EQ(ReadMessage(&cat, L"", L"K"), c.expected) << c.value;
    }
}

// A single NTFS volume C: holds the program and, in the same folder, the language file the loaders
// look for.
class LanguageFile : public ::testing::Test {
protected:
    void SetUp() override { fs.addVolume(L"C:", L"NTFS"); }
    test::MemoryFileSystem fs;
    const std::wstring program = L"C:\\Program Files\\Korvane\\korvapp.exe";
    const std::wstring file = L"C:\\Program Files\\Korvane\\messages.ini";
};

TEST_F(LanguageFile, AbsentFileGivesNoCatalogueAndEnglishTexts) {
    // The file is placed one folder above the program, so it is not found. LoadLanguage then gives
    // a null catalogue and the built-in English texts.
    fs.addFile(L"C:\\Program Files\\messages.ini", "[Misc]\nMSG_GLButOkWarning=elsewhere\n");
    const TLanguage lang = LoadLanguage(fs, program);
    EXPECT_EQ(lang.catalogue, nullptr);
    EXPECT_EQ(lang.messages.MSG_GLButOkWarning, L"Do you really want to apply the changes ?");
    ASSERT_GE(lang.lists.DateFilterList.size(), 3u);
    EXPECT_EQ(lang.lists.DateFilterList[2].text, L"Created after");
    // The code of a list entry is fixed, whatever text it shows.
    EXPECT_EQ(lang.lists.DateFilterList[2].code, 52);
}

TEST_F(LanguageFile, ReadsEachEncoding) {
    // "Ändern" with a Euro sign and, where the encoding can hold it, a
    // character outside the Basic Multilingual Plane.
    const std::wstring astral = sizeof(wchar_t) == 2
                                    ? std::wstring(L"\xD83D\xDE00")
                                    : std::wstring(1, static_cast<wchar_t>(0x1F600));
    // One text, holding letters outside ASCII, is encoded three ways. The ANSI form cannot hold
    // the astral character, so its expected text stops before it.
    const std::wstring unicodeText = L"[Misc]\r\nMSG_GLMenu=\x00C4ndern \x20AC " + astral + L"\r\n";

    // FF FE marks UTF-16LE and EF BB BF marks UTF-8. The ANSI bytes have no mark, so they are
    // decoded as Windows-1252, where 0x80 is the Euro sign.
    std::string utf16 = "\xFF\xFE" + bytesOf(EncodeUtf16Le(unicodeText));
    std::string utf8 = "\xEF\xBB\xBF" + bytesOf(EncodeUtf8(unicodeText));
    std::string ansi = "[Misc]\r\nMSG_GLMenu=\xC4ndern \x80\r\n";  // Windows-1252

    const struct {
        const char* name;
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"utf-16le", utf16, L"\x00C4ndern \x20AC " + astral},
        {"utf-8", utf8, L"\x00C4ndern \x20AC " + astral},
        {"ansi", ansi, L"\x00C4ndern \x20AC"},
    };
    // Each case writes its bytes to the same path before opening the file, so each open reads only
    // that case's encoding.
    for (const auto& c : cases) {
        fs.addFile(file, c.bytes);
        const auto cat = OpenLanguageFile(fs, program, L"messages.ini");
        ASSERT_NE(cat, nullptr) << c.name;
        EXPECT_EQ(cat->readString(L"misc", L"msg_glmenu", L""), c.expected) << c.name;
    }
}

TEST_F(LanguageFile, UnreadableFileIsTreatedAsAbsent) {
    fs.addFile(file, "[Misc]\nMSG_GLLogStart=X\n");
    // Only the next read fails. The first open gives null, as if no file existed, and the second
    // open of the same file succeeds, so a failure is not remembered.
    fs.failNext(test::Operation::Read, file, err::kLockViolation);
    EXPECT_EQ(OpenLanguageFile(fs, program, L"messages.ini"), nullptr);
    EXPECT_NE(OpenLanguageFile(fs, program, L"messages.ini"), nullptr);
}

// Once a file exists, every key it lacks yields empty text, both for messages and for list
// entries. The entry codes (52, 50) stay as built.
TEST_F(LanguageFile, FileLackingAKeyEmptiesOnlyThatMessage) {
    fs.addFile(file,
               "[Misc]\r\n"
               "MSG_GLLogStart=Verarbeitung gestartet:\r\n"
               "MSG_GLCreatedAfter=Erstellt nach\r\n"
               "MSG_GLLogSummary=Zusammenfassung*|*der Verarbeitung\r\n");
    const TLanguage lang = LoadLanguage(fs, program);
    ASSERT_NE(lang.catalogue, nullptr);
    EXPECT_EQ(lang.messages.MSG_GLLogStart, L"Verarbeitung gestartet:");
    EXPECT_EQ(lang.messages.MSG_GLLogSummary, L"Zusammenfassung\r\nder Verarbeitung");
    EXPECT_EQ(lang.messages.MSG_GLButOkWarning, L"");
    EXPECT_EQ(lang.lists.DateFilterList[2].text, L"Erstellt nach");
    EXPECT_EQ(lang.lists.DateFilterList[2].code, 52);
    EXPECT_EQ(lang.lists.DateFilterList[0].text, L"");
    EXPECT_EQ(lang.lists.DateFilterList[0].code, 50);
}

}  // namespace
}  // namespace korv
