/*
 * Runs TakeSelection on handover texts of the form verb|path|path| over in-memory volumes, then
 * checks what it leaves in the environment and in the file and folder option records. Verb 1 takes
 * its values from the first path, and verb 2 only counts. One file or folder offers its own
 * attributes and local stamps, several merge into tri-states and show the start time, and a drive
 * root or a missing path gets fixed defaults. Refused and repeated handovers, NTFS detection,
 * large sizes, long paths, count hints and the parser are covered as well.
 */
#include <gtest/gtest.h>

#include "core/handover.h"
#include "core/intake.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_time_zone.h"
#include "tests/unit/core/core_doubles.h"

namespace korv {
namespace {

using test::At;
using test::Utc;

// Short names for the three checkbox states, so each expected attribute row reads as six letters.
const auto G = cbGrayed, C = cbChecked, U = cbUnchecked;

// Attribute options in the order R, A, S, H, C, I.
template <typename Record>
std::vector<TCheckBoxState> Attrs(const Record& r) {
    return {r.F_ReadOnly, r.F_Archive, r.F_System, r.F_Hidden, r.F_Compress, r.F_Index};
}

template <typename Record>
std::vector<TDateTime> Dates(const Record& r) {
    return {r.F_CreatedValue, r.F_ModifiedValue, r.F_AccessedValue};
}

class Intake : public ::testing::Test {
protected:
    // The start time is fixed before any record reads it. C: and D: are FAT32, while N: and the
    // share are NTFS, which the NTFS test relies on.
    void SetUp() override {
        SetStartTimeForTesting(start);
        mem.addVolume(L"C:", L"FAT32");
        mem.addVolume(L"D:", L"FAT32");
        mem.addVolume(L"N:", L"NTFS");
        mem.addVolume(L"\\\\srv\\share", L"NTFS");
        // Winter stamps: local time is UTC+1.
        mem.addFile(L"C:\\a.txt", "aaaa", attr::kReadOnly | attr::kArchive, stamps(1));
        mem.addFile(L"C:\\b.txt", "bb", attr::kArchive, stamps(2));
        mem.addFile(L"C:\\t.txt", "t", attr::kHidden | attr::kSystem, stamps(3));
        mem.addFolder(L"C:\\Data", attr::kHidden, stamps(4));
        mem.addFolder(L"C:\\Other", 0, stamps(5));
        mem.addFile(L"C:\\photo.jpg", "j", attr::kArchive, stamps(6));
        mem.addFile(L"C:\\late.jpg", "j", attr::kArchive, stamps(7));
        mem.addFile(L"C:\\plain.jpg", "j", attr::kArchive, stamps(8));
        mem.addFile(L"N:\\big.bin", "", attr::kArchive | attr::kNotContentIndexed, stamps(9));
        // Readings are has-date, accepted, value: photo.jpg has an accepted date, late.jpg has a
        // date outside the accepted range, and plain.jpg has no entry, so it reads as the default.
        photos.readings[L"C:\\photo.jpg"] = {true, true, photoDate};
        photos.readings[L"C:\\late.jpg"] = {true, false, At(9999, 12, 31, 23, 59, 30)};
        // big.bin holds no bytes in memory; the wrapping volume reports 5 GiB only when a search
        // uses exactly this path as its pattern.
        big.sizes[L"N:\\big.bin"] = kFiveGiB;

        // What the saved configuration left in the records.
        for (auto* r : {&fi.F_ReadOnly, &fi.F_Archive, &fi.F_System, &fi.F_Hidden, &fi.F_Compress,
                        &fi.F_Index, &fo.F_ReadOnly, &fo.F_Archive, &fo.F_System, &fo.F_Hidden,
                        &fo.F_Compress, &fo.F_Index})
            *r = cbChecked;
        // Together with the checked attributes, these dates mark what the configuration left, so a
        // test can tell which fields the intake overwrote.
        fi.F_CreatedValue = fi.F_ModifiedValue = fi.F_AccessedValue = saved;
        fo.F_CreatedValue = fo.F_ModifiedValue = fo.F_AccessedValue = saved;
        fi.F_PhotoValue = saved;
    }

    // Created on day n of January 2024 at 10:00 UTC, modified at 11:00,
    // accessed at 12:00.
    static test::EntryTimes stamps(int n) {
        return {Utc(2024, 1, n, 10), Utc(2024, 1, n, 12), Utc(2024, 1, n, 11)};
    }
    // Local time is one hour ahead in winter, so the UTC hours 10, 11 and 12 become 11, 12 and 13,
    // listed here in the created, modified, accessed order of Dates.
    static std::vector<TDateTime> localStamps(int n) {
        return {At(2024, 1, n, 11), At(2024, 1, n, 12), At(2024, 1, n, 13)};
    }

    // Passes no hints, so counts appear in the built-in texts such as "2 files are selected".
    IntakeResult take(const std::wstring& handover) {
        return TakeSelection(handover, env, fi, fo, services);
    }

    // 5 << 30 is 5,368,709,120 bytes, more than a 32-bit size can hold.
    static constexpr uint64_t kFiveGiB = 5ull << 30;
    TDateTime start = At(2025, 6, 15, 10, 20, 30, 456);
    TDateTime saved = At(2020, 2, 2, 2, 2, 2);
    TDateTime photoDate = At(2019, 5, 4, 3, 2, 1);
    test::MemoryFileSystem mem;
    test::LargeSizeFileSystem big{mem};
    test::CentralEuropeTimeZone tz;
    test::CannedPhotoDates photos;
    // Snapshots read through `big`, so the size override reaches every intake made with these
    // services.
    SnapshotServices services{big, tz, photos};
    TEnv env;
    TFI fi;
    TFO fo;
};

TEST_F(Intake, SeveralFilesMergeTheirAttributesAndShowTheStartTime) {
    ASSERT_TRUE(take(L"0|C:\\a.txt|C:\\b.txt|").ok());
    EXPECT_EQ(env.F_IntVerb, 0);
    EXPECT_EQ(env.F_IntItems, (std::vector<std::wstring>{L"C:\\a.txt", L"C:\\b.txt"}));
    EXPECT_EQ(env.F_IntWMCopyData, L"0|C:\\a.txt|C:\\b.txt|");
    EXPECT_EQ(env.F_IntFINum, 2);
    EXPECT_EQ(env.F_IntFONum, 0);
    EXPECT_EQ(env.F_IntFIRoot, L"2 files are selected");
    // a.txt holds 4 bytes and b.txt 2, giving 6; their read-only bits differ, so R is grayed,
    // while both are archived, so A is checked.
    EXPECT_EQ(env.F_RunFISize, 6u);
    EXPECT_EQ(Attrs(fi), (std::vector{G, C, U, U, U, U}));
    EXPECT_EQ(Dates(fi), std::vector<TDateTime>(3, start));
    EXPECT_DOUBLE_EQ(fi.F_PhotoValue, saved);
    EXPECT_TRUE(env.F_RunChanged);
    // No folder counted: the folder options keep the saved configuration.
    EXPECT_EQ(Attrs(fo), std::vector<TCheckBoxState>(6, C));
    EXPECT_EQ(Dates(fo), std::vector<TDateTime>(3, saved));
}

TEST_F(Intake, UseCurrentTakesTheValuesOfThePickedItem) {
    ASSERT_TRUE(take(L"1|C:\\t.txt|C:\\a.txt|C:\\b.txt|").ok());
    // Verb 1 takes the first path as the picked item and leaves it out of the items list.
    EXPECT_EQ(env.F_IntPicked, L"C:\\t.txt");
    EXPECT_EQ(env.F_IntItems, (std::vector<std::wstring>{L"C:\\a.txt", L"C:\\b.txt"}));
    // t.txt is hidden and system, so only S and H are checked, and its January 3 stamps fill the
    // dates.
    EXPECT_EQ(Attrs(fi), (std::vector{U, U, C, C, U, U}));
    EXPECT_EQ(Dates(fi), localStamps(3));
    EXPECT_EQ(Attrs(fo), std::vector<TCheckBoxState>(6, C));
    EXPECT_TRUE(env.F_RunChanged);

    // A picked folder with folders and files selected feeds both pages.
    TEnv env2;
    TFI fi2;
    TFO fo2;
    // The picked folder C:\Data, hidden and stamped January 4, supplies the values for both the
    // folder page and the file page.
    ASSERT_TRUE(TakeSelection(L"1|C:\\Data|C:\\Other|C:\\a.txt|", env2, fi2, fo2, services).ok());
    EXPECT_EQ(Attrs(fo2), (std::vector{U, U, U, C, U, U}));
    EXPECT_EQ(Dates(fo2), localStamps(4));
    EXPECT_EQ(Attrs(fi2), (std::vector{U, U, U, C, U, U}));
    EXPECT_EQ(Dates(fi2), localStamps(4));
}

TEST_F(Intake, UseSavedCountsButDerivesNothing) {
    const TFI fiSaved = fi;
    const TFO foSaved = fo;
    ASSERT_TRUE(take(L"2|C:\\a.txt|").ok());
    EXPECT_EQ(env.F_IntFINum, 1);
    EXPECT_EQ(env.F_IntFIRoot, L"C:\\a.txt");
    EXPECT_TRUE(env.F_RunChanged);
    // Verb 2 still sets counts, the root text and the changed flag, but the records stay equal to
    // their copies.
    EXPECT_TRUE(fi == fiSaved);

    TEnv env2;
    ASSERT_TRUE(TakeSelection(L"2|D:\\|C:\\Data|C:\\Other|", env2, fi, fo, services).ok());
    EXPECT_EQ(env2.F_IntFONum, 3);
    EXPECT_TRUE(fo == foSaved);
    EXPECT_TRUE(fi == fiSaved);
}

TEST_F(Intake, ASingleItemOffersItsOwnValues) {
    // The file is stored as a.txt yet is found from the upper-case name; one file and one folder
    // each give their own attributes and local stamps.
    ASSERT_TRUE(take(L"0|C:\\A.TXT|C:\\Data|").ok());
    EXPECT_EQ(env.F_IntFIRoot, L"C:\\A.TXT");  // the path as handed over
    EXPECT_EQ(env.F_IntFORoot, L"C:\\Data");
    EXPECT_EQ(Attrs(fi), (std::vector{C, C, U, U, U, U}));
    EXPECT_EQ(Dates(fi), localStamps(1));
    EXPECT_EQ(Attrs(fo), (std::vector{U, U, U, C, U, U}));
    EXPECT_EQ(Dates(fo), localStamps(4));
    EXPECT_FALSE(env.F_RunChanged);  // one of each kind, verb 0
}

TEST_F(Intake, ADriveRootAtTheEndOffersNothingToTakeOver) {
    // With a drive root as the last path no snapshot is taken, so both pages get grayed attributes
    // and the start time, photo value included.
    const IntakeResult r = take(L"0|D:\\|");
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.lastWasDriveRoot);
    EXPECT_EQ(env.F_IntFONum, 1);
    EXPECT_EQ(env.F_IntFORoot, L"D:\\");
    EXPECT_EQ(env.F_CurName, L"-");  // no snapshot taken
    EXPECT_EQ(Attrs(fi), std::vector<TCheckBoxState>(6, G));
    EXPECT_EQ(Attrs(fo), std::vector<TCheckBoxState>(6, G));
    EXPECT_EQ(Dates(fi), std::vector<TDateTime>(3, start));
    EXPECT_EQ(Dates(fo), std::vector<TDateTime>(3, start));
    EXPECT_DOUBLE_EQ(fi.F_PhotoValue, start);
    EXPECT_FALSE(env.F_RunChanged);
}

TEST_F(Intake, OnlyTheLastPathDecidesTheDriveRule) {
    // The aggregator saw only C:\Data: the drive root gives it nothing.
    const IntakeResult r = take(L"0|D:\\|C:\\Data|");
    // Two folders give the hint text, yet the attributes come from C:\Data alone, with only H
    // checked, while the dates fall back to the start time.
    EXPECT_FALSE(r.lastWasDriveRoot);
    EXPECT_EQ(env.F_IntFONum, 2);
    EXPECT_EQ(env.F_IntFORoot, L"2 folders are selected");
    EXPECT_EQ(Attrs(fo), (std::vector{U, U, U, C, U, U}));
    EXPECT_EQ(Dates(fo), std::vector<TDateTime>(3, start));
    // No file selected: the file options offer nothing.
    EXPECT_EQ(Attrs(fi), std::vector<TCheckBoxState>(6, G));
    EXPECT_DOUBLE_EQ(fi.F_PhotoValue, start);
}

TEST_F(Intake, ASingleDriveRootBeforeAFileIsNotReadAsAnItemWithEveryAttributeClear) {
    // The one counted folder is D:\, which no search finds; its values are
    // those of a selected drive root, not "clear every attribute".
    ASSERT_TRUE(take(L"0|D:\\|C:\\a.txt|").ok());
    EXPECT_EQ(env.F_IntFORoot, L"D:\\");
    EXPECT_EQ(Attrs(fo), std::vector<TCheckBoxState>(6, G));
    EXPECT_EQ(Dates(fo), std::vector<TDateTime>(3, start));
    EXPECT_EQ(Attrs(fi), (std::vector{C, C, U, U, U, U}));

    TEnv env2;
    TFI fi2;
    TFO fo2;
    // Picking the drive root with verb 1 grays every attribute on both pages, although a folder
    // and a file follow it.
    ASSERT_TRUE(TakeSelection(L"1|D:\\|C:\\Data|C:\\a.txt|", env2, fi2, fo2, services).ok());
    EXPECT_EQ(Attrs(fo2), std::vector<TCheckBoxState>(6, G));
    EXPECT_EQ(Attrs(fi2), std::vector<TCheckBoxState>(6, G));
}

TEST_F(Intake, AMissingPathCountsAsAFolderWithDefaultValues) {
    // A path that no search finds is counted as a folder, with every attribute unchecked and the
    // start time.
    ASSERT_TRUE(take(L"0|C:\\gone.txt|").ok());
    EXPECT_EQ(env.F_IntFONum, 1);
    EXPECT_EQ(env.F_IntFINum, 0);
    EXPECT_EQ(env.F_IntFORoot, L"C:\\gone.txt");
    EXPECT_EQ(Attrs(fo), std::vector<TCheckBoxState>(6, U));
    EXPECT_EQ(Dates(fo), std::vector<TDateTime>(3, start));
}

TEST_F(Intake, PhotoValueFollowsThePhotoCondition) {
    struct Case {
        const wchar_t* handover;
        TDateTime expected;
    } cases[] = {
        {L"0|C:\\photo.jpg|", photoDate},
        {L"0|C:\\late.jpg|", start},   // valid tag outside the accepted range
        {L"0|C:\\plain.jpg|", saved},  // no valid date tag: the configured value
        {L"0|C:\\a.txt|C:\\photo.jpg|", start},
        {L"0|C:\\photo.jpg|C:\\a.txt|", saved},  // decided by the last snapshot
        {L"1|C:\\photo.jpg|C:\\a.txt|C:\\b.txt|", photoDate},
        {L"2|C:\\photo.jpg|", saved},
    };
    // With two files the last snapshot decides: photo.jpg last gives the start time, and a.txt
    // last keeps `saved`; verb 1 uses the picked photo's date, and verb 2 changes nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.handover)));
        TEnv e;
        TFI f;
        TFO o;
        f.F_PhotoValue = saved;
        ASSERT_TRUE(TakeSelection(c.handover, e, f, o, services).ok());
        EXPECT_DOUBLE_EQ(f.F_PhotoValue, c.expected);
    }
}

TEST_F(Intake, NtfsIsFoundOnAnyDriveOfTheSelection) {
    struct Case {
        const wchar_t* handover;
        bool ntfs;
    } cases[] = {
        {L"0|C:\\a.txt|D:\\|", false},
        {L"0|C:\\a.txt|N:\\big.bin|C:\\b.txt|", true},
        {L"0|N:\\|", true},
        {L"0|\\\\srv\\share\\x\\y.txt|", true},
        {L"1|N:\\big.bin|C:\\a.txt|", false},  // the picked path is not tested
        {L"0|", false},
    };
    // The flag is true when any listed path lies on an NTFS volume, a UNC share included; verb 1's
    // picked path is not tested, and an empty list gives false.
    for (const auto& c : cases) {
        TEnv e;
        TFI f;
        TFO o;
        ASSERT_TRUE(TakeSelection(c.handover, e, f, o, services).ok());
        EXPECT_EQ(e.F_IntNTFS, c.ntfs) << testing::PrintToString(std::wstring(c.handover));
    }
}

TEST_F(Intake, TotalSizeHoldsFilesOfFourGigabytesAndMore) {
    ASSERT_TRUE(take(L"0|N:\\big.bin|C:\\a.txt|C:\\Data|").ok());
    // 5 GiB from big.bin plus the 4 bytes of a.txt; the folder adds nothing. The files differ in
    // read-only and in the bit behind I, so both of those are grayed.
    EXPECT_EQ(env.F_RunFISize, kFiveGiB + 4);
    EXPECT_EQ(Attrs(fi), (std::vector{G, C, U, U, U, G}));
}

TEST_F(Intake, LongPathsArriveWhole) {
    std::wstring path = L"N:";
    // 2 characters for the drive, five segments of 71 and 14 for the file name give 371, well past
    // 259.
    for (int i = 0; i < 5; ++i) path += L"\\" + std::wstring(70, static_cast<wchar_t>(L'k' + i));
    path += L"\\long file.txt";
    ASSERT_GT(path.size(), 259u);
    mem.addFile(path, "12345", attr::kHidden);
    ASSERT_TRUE(take(L"0|" + path + L"|").ok());
    // The path reaches the items and the root text whole, and the 5 bytes and the hidden bit show
    // that the file itself was read.
    EXPECT_EQ(env.F_IntItems, std::vector<std::wstring>{path});
    EXPECT_EQ(env.F_IntFIRoot, path);
    EXPECT_EQ(env.F_RunFISize, 5u);
    EXPECT_EQ(Attrs(fi), (std::vector{U, U, U, C, U, U}));
}

TEST_F(Intake, SelectionHintsComeFromTheCatalogueTexts) {
    // %d takes the count and %% becomes one %, so three files and two folders give the two texts.
    SelectionHints hints{L"%d Dateien (100%%)", L"Ordner: %d"};
    ASSERT_TRUE(TakeSelection(L"0|C:\\a.txt|C:\\b.txt|C:\\t.txt|C:\\Data|C:\\Other|", env, fi, fo,
                              services, hints)
                    .ok());
    EXPECT_EQ(env.F_IntFIRoot, L"3 Dateien (100%)");
    EXPECT_EQ(env.F_IntFORoot, L"Ordner: 2");
}

TEST_F(Intake, InvalidHandOverChangesNothing) {
    struct Case {
        const wchar_t* handover;
        HandoverError error;
    } cases[] = {
        {L"", HandoverError::Empty},
        {L"3|C:\\a.txt|", HandoverError::BadVerb},
        {L"0C:\\a.txt|", HandoverError::BadVerb},
        {L"x|C:\\a.txt|", HandoverError::BadVerb},
        {L"0", HandoverError::BadVerb},
        {L"1|C:\\t.txt", HandoverError::MissingPickedPath},
        {L"1||C:\\a.txt|", HandoverError::MissingPickedPath},
    };
    const TFI fiSaved = fi;
    const TFO foSaved = fo;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.handover)));
        // "0C:\a.txt|" has no bar after the verb, and "1|C:\t.txt" has no closing bar, so it has
        // no picked path; each refusal leaves the environment and records untouched.
        const IntakeResult r = take(c.handover);
        EXPECT_EQ(r.error, c.error);
        EXPECT_FALSE(DescribeHandoverError(r.error).empty());
        EXPECT_EQ(env.F_IntVerb, -1);
        EXPECT_TRUE(env.F_IntItems.empty() && env.F_IntWMCopyData.empty());
        EXPECT_FALSE(env.F_RunChanged);
        EXPECT_TRUE(fi == fiSaved && fo == foSaved);
    }
}

TEST_F(Intake, ASecondHandOverIsRefused) {
    ASSERT_TRUE(take(L"0|C:\\a.txt|").ok());
    const TFI fiFirst = fi;
    // After one accepted handover, a second is refused, and the items, counts and size of the
    // first remain.
    EXPECT_EQ(take(L"0|C:\\b.txt|C:\\t.txt|").error, HandoverError::AlreadyTaken);
    EXPECT_TRUE(fi == fiFirst);
    EXPECT_EQ(env.F_IntItems, std::vector<std::wstring>{L"C:\\a.txt"});
    EXPECT_EQ(env.F_IntFINum, 1);
    EXPECT_EQ(env.F_RunFISize, 4u);
}

TEST(Handover, SplitsVerbPickedPathAndPaths) {
    struct Case {
        const wchar_t* text;
        int verb;
        const wchar_t* picked;
        std::vector<std::wstring> paths;
    } cases[] = {
        {L"0|C:\\Photos\\a.jpg|D:\\|", 0, L"", {L"C:\\Photos\\a.jpg", L"D:\\"}},
        {L"1|C:\\t.txt|C:\\a.txt|", 1, L"C:\\t.txt", {L"C:\\a.txt"}},
        {L"1|C:\\t.txt|", 1, L"C:\\t.txt", {}},
        {L"2|", 2, L"", {}},
        // Text after the last "|" is ignored; empty fields name nothing.
        {L"0|C:\\a.txt|C:\\b.txt", 0, L"", {L"C:\\a.txt"}},
        {L"0|C:\\a.txt||C:\\b.txt|", 0, L"", {L"C:\\a.txt", L"C:\\b.txt"}},
        {L"0|C:\\with space\\ü€.txt|", 0, L"", {L"C:\\with space\\ü€.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // The verb, the picked path for verb 1, and the non-empty fields between bars; text after
        // the last bar is dropped.
        const HandoverParse p = ParseHandover(c.text);
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p.handover.verb, c.verb);
        EXPECT_EQ(p.handover.picked, c.picked);
        EXPECT_EQ(p.handover.paths, c.paths);
    }
}

TEST(FormatCount, ReplacesTheCountAndNothingElse) {
    EXPECT_EQ(FormatCount(L"%d files are selected", 12), L"12 files are selected");
    // Only the first %d is replaced; %s, %x and later %d stay. %% collapses to one %, and a lone
    // trailing % is kept.
    EXPECT_EQ(FormatCount(L"%s %d %d %x", 3), L"%s 3 %d %x");
    EXPECT_EQ(FormatCount(L"100%% of %d", 2), L"100% of 2");
    EXPECT_EQ(FormatCount(L"no count%", 2), L"no count%");
}

}  // namespace
}  // namespace korv
