/*
 * Checks the attribute and name-case helpers that the engine applies to items. It covers the
 * six-letter attribute text, single-bit changes from a three-state check box, the new attribute
 * word built from six options and the volume type, and the case codes for file names and folder
 * paths.
 */
#include "engine/attributes.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(Attributes, TextAndSingleBitChanges) {
    // Letters appear in the order R, H, S, A, C, I, with "-" for each bit that is clear; the
    // directory bit shows nothing.
    EXPECT_EQ(AttributesToText(0x21), L"R-A---");
    EXPECT_EQ(AttributesToText(0x2802), L"-H--CI");
    EXPECT_EQ(AttributesToText(0x821), L"R-A-C-");
    EXPECT_EQ(AttributesToText(0x10), L"------");
    // Checked sets the bit, unchecked clears it and grayed leaves the word as found.
    EXPECT_EQ(ApplyAttributeState(kAttrHidden, cbChecked, 0x20), 0x22u);
    EXPECT_EQ(ApplyAttributeState(kAttrArchive, cbUnchecked, 0x21), 0x1u);
    EXPECT_EQ(ApplyAttributeState(kAttrIndex, cbGrayed, 0x2000), 0x2000u);
}

TEST(Attributes, NewWordKeepsOtherBitsAndVolumeDependentOnes) {
    struct Case {
        uint32_t current;
        AttributeOptions options;
        bool ntfs;
        uint32_t expected;
    } cases[] = {
        // All grayed: the word as found, directory and other bits included.
        {0x10 | 0x400 | 0x23, {}, true, 0x10 | 0x400 | 0x23},
        {0x23, {cbGrayed, cbGrayed, cbGrayed, cbUnchecked, cbGrayed, cbGrayed}, true, 0x21},
        {0x0, {cbChecked, cbChecked, cbChecked, cbChecked, cbGrayed, cbGrayed}, true, 0x27},
        // Compressed and not-content-indexed only change on NTFS.
        {0x20, {cbGrayed, cbGrayed, cbGrayed, cbGrayed, cbChecked, cbChecked}, true, 0x2820},
        {0x20, {cbGrayed, cbGrayed, cbGrayed, cbGrayed, cbChecked, cbChecked}, false, 0x20},
        {0x2820, {cbGrayed, cbGrayed, cbGrayed, cbGrayed, cbUnchecked, cbUnchecked}, false, 0x2820},
        {0x2820, {cbGrayed, cbGrayed, cbGrayed, cbGrayed, cbUnchecked, cbUnchecked}, true, 0x20},
    };
    // On a volume that is not NTFS, the last two options change nothing, whether checked or
    // unchecked.
    for (const auto& c : cases)
        EXPECT_EQ(NewAttributeWord(c.current, c.options, c.ntfs), c.expected)
            << std::hex << c.current;
}

TEST(Attributes, FileNameCase) {
    struct Case {
        const wchar_t* path;
        int code;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Data\\Report.Final.TXT", 34, L"C:\\Data\\Report.Final.txt"},
        {L"C:\\Data\\archive.tar.GZ", 32, L"C:\\Data\\ARCHIVE.TAR.GZ"},
        {L"C:\\Data\\README", 31, L"C:\\Data\\README"},
        {L"C:\\Data\\readme", 30, L"C:\\Data\\README"},
        {L"C:\\Data\\.bashrc", 30, L"C:\\Data\\.bashrc"},
        {L"C:\\Data\\.bashrc", 31, L"C:\\Data\\.BASHRC"},
        {L"C:\\Data\\Photo.JPG", 33, L"C:\\Data\\photo.JPG"},
        {L"C:\\Data\\Photo.JPG", 35, L"C:\\Data\\photo.jpg"},
        // The folder part is never touched; only ASCII letters change.
        {L"c:\\data\\\u00e9t\u00e9.txt", 32, L"c:\\data\\\u00e9T\u00e9.TXT"},
        {L"C:\\Data\\Name.Txt", 0, L"C:\\Data\\Name.Txt"},
        {L"C:\\Data\\Name.Txt", 36, L"C:\\Data\\Name.Txt"},
    };
    // Dots inside the name do not split it: each code acts on the last part as a whole or on its
    // final extension.
    for (const auto& c : cases) EXPECT_EQ(FileNameInCase(c.path, c.code), c.expected) << c.code;
}

TEST(Attributes, FolderPathCase) {
    // Unlike the file-name codes, these act on the whole path, drive letter included; É stays as
    // it is because only ASCII letters change.
    EXPECT_EQ(FolderPathInCase(L"C:\\Data\\Old", 30), L"C:\\DATA\\OLD");
    EXPECT_EQ(FolderPathInCase(L"C:\\Data\\\u00c9t\u00e9", 33), L"c:\\data\\\u00c9t\u00e9");
    EXPECT_EQ(FolderPathInCase(L"C:\\Data\\Old", 31), L"C:\\Data\\Old");
    EXPECT_TRUE(IsFolderNameCase(30));
    EXPECT_FALSE(IsFolderNameCase(32));
}

}  // namespace
}  // namespace korv
