// The language file as the Windows build reads it, beside the text that the
// system's profile-string reading (the extension's way) gets from the same
// file.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "lang/language.h"
#include "sys/text_codec.h"
#include "sys/win32/text_codec_win32.h"
#include "sys/win32/win32_file_system.h"
#include "tests/win/sys/temp_folder.h"

namespace korv {
namespace {

// Each test writes messages.ini into a temp folder beside the program path given to LoadLanguage.
// It then checks that the program's loader and GetPrivateProfileStringW read the same texts from
// the file.
class LanguageFileOnDisk : public ::testing::Test {
protected:
    void write(const std::string& bytes) {
        std::ofstream out(std::filesystem::path(folder / L"messages.ini"),
                          std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::wstring profileString(const wchar_t* section, const wchar_t* key) {
        wchar_t buffer[260];
        GetPrivateProfileStringW(section, key, L"<none>", buffer, 260,
                                 (folder / L"messages.ini").c_str());
        return buffer;
    }
    static std::string str(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

    // Three rules show in the sample text. Spaces around an unquoted value are trimmed. A quoted
    // value keeps its inner spaces. "*|*" becomes CRLF. Section and key names match whatever their
    // case in the file.
    void expectReadAlike(const std::string& bytes) {
        write(bytes);
        const TLanguage lang = LoadLanguage(fs, program, DecodeSystemAnsi);
        ASSERT_NE(lang.catalogue, nullptr);
        EXPECT_EQ(lang.catalogue->readString(L"Misc", L"MSG_GLMenu", L""), L"\x00C4ndern \x20AC");
        EXPECT_EQ(lang.catalogue->readString(L"Misc", L"MSG_GLMenuPick", L""), L"  Gew\x00E4hlt  ");
        EXPECT_EQ(lang.messages.MSG_GLLogSummary, L"Zusammenfassung\r\nder Verarbeitung");
        // With a file present, a message the file lacks reads empty; without any file it reads as
        // English.
        EXPECT_EQ(lang.messages.MSG_GLButOkWarning, L"");
        EXPECT_EQ(lang.catalogue->readString(L"FIF_Form", L"FIF_Form.Caption", L""),
                  L"Dateifilter");
        // The extension reads the same texts from the same file.
        EXPECT_EQ(profileString(L"Misc", L"MSG_GLMenu"), L"\x00C4ndern \x20AC");
        EXPECT_EQ(profileString(L"Misc", L"MSG_GLMenuPick"), L"  Gew\x00E4hlt  ");
        // The profile API also matches section and key names regardless of case.
        EXPECT_EQ(profileString(L"fif_form", L"FIF_FORM.caption"), L"Dateifilter");
    }

    test::TempFolder folder;
    Win32FileSystem fs;
    const std::wstring program = folder / L"korvapp.exe";
    const std::wstring text =
        L"; translation\r\n"
        L"[misc]\r\n"
        L"  MSG_GLMenu =  \x00C4ndern \x20AC  \r\n"
        L"MSG_GLMenuPick=\"  Gew\x00E4hlt  \"\r\n"
        L"MSG_GLLogSummary=Zusammenfassung*|*der Verarbeitung\r\n"
        L"[FIF_Form]\r\n"
        L"fif_form.Caption=Dateifilter\r\n";
};

TEST_F(LanguageFileOnDisk, Utf16WithByteOrderMark) {
    // The bytes FF FE mark UTF-16 little-endian; the same text follows in that encoding.
    expectReadAlike("\xFF\xFE" + str(EncodeUtf16Le(text)));
}

TEST_F(LanguageFileOnDisk, Utf8WithByteOrderMark) {
    expectReadAlike("\xEF\xBB\xBF" + str(EncodeUtf8(text)));
}

TEST_F(LanguageFileOnDisk, AnsiCodePageWithoutMark) {
    BOOL lossy = FALSE;
    // The first call only measures the length; the second converts.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, &lossy);
    std::string ansi(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), ansi.data(), n,
                        nullptr, &lossy);
    // lossy is set when the system code page has no form for a character of the sample, such as
    // the euro sign, so the test cannot run there.
    if (lossy)
        GTEST_SKIP() << "the system code page " << GetACP() << " cannot hold the sample text";
    expectReadAlike(ansi);
}

// No file is written here, so the catalogue is null and both the messages and the lists keep their
// built-in English texts.
TEST_F(LanguageFileOnDisk, WithoutTheFileTheTextsAreEnglish) {
    const TLanguage lang = LoadLanguage(fs, program, DecodeSystemAnsi);
    EXPECT_EQ(lang.catalogue, nullptr);
    EXPECT_EQ(lang.messages.MSG_GLButOkWarning, L"Do you really want to apply the changes ?");
    EXPECT_EQ(lang.lists.DateFilterList.at(2).text, L"Created after");
}

}  // namespace
}  // namespace korv
