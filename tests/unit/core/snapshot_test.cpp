/*
 * Checks the snapshot that TEnv builds of one item through CurInitialize, and the helpers around
 * it: NTFS detection, drive parts, photo extensions, log date text and the TEnv reset methods.
 * CurInitialize either looks a name up on an in-memory volume or takes an entry that a directory
 * search has just read. The fixture gives one volume a file with known UTC stamps, a hidden
 * folder, a JPEG, a decoy ending in .jpg.bak and a folder named like a photo. It passes the
 * volume, a Central Europe time zone and canned photo dates in through SnapshotServices. A fixed
 * start time, set before each test, is what stamps fall back to when they are missing or cannot be
 * converted.
 */
#include <gtest/gtest.h>

#include "core/env.h"
#include "core/path_parts.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_time_zone.h"
#include "tests/unit/core/core_doubles.h"

namespace korv {
namespace {

using test::At;
using test::Utc;

class Snapshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any snapshot is taken, so that a stamp field that cannot be filled compares
        // equal to `start`.
        SetStartTimeForTesting(start);
        fs.addVolume(L"C:", L"NTFS");
        // The three UTC stamps are created, accessed and modified in that order, as
        // ConvertsEachStampWithTheRulesOfItsOwnDate shows. The 250 ms on the created stamp checks
        // that milliseconds survive conversion.
        fs.addFile(L"C:\\Data\\report.txt", "hello", attr::kArchive,
                   {Utc(2024, 1, 10, 8, 0, 0, 250), Utc(2024, 7, 2, 9, 30), Utc(2024, 7, 1, 12)});
        fs.addFolder(L"C:\\Data\\Photos", attr::kHidden);
        // An upper-case photo extension whose attribute word is 0x21, read-only plus archive, as
        // the cases below expect.
        fs.addFile(L"C:\\Data\\photo.JPG", "jpeg", attr::kArchive | attr::kReadOnly);
        // The .jpg sits inside this name but is not its extension, so this file must not count as
        // a photo.
        fs.addFile(L"C:\\Data\\photo.jpg.bak", "jpeg");
        // A folder with a photo extension: it must not be marked as a file or as a photo.
        fs.addFolder(L"C:\\Data\\x.jpg");
    }

    TDateTime start = At(2025, 6, 15, 10, 20, 30, 456);
    test::MemoryFileSystem fs;
    test::CentralEuropeTimeZone tz;
    test::CannedPhotoDates photos;
    // Members initialize in declaration order, so fs, tz and photos already exist when this binds
    // to them.
    SnapshotServices services{fs, tz, photos};
    TEnv env;
};

TEST_F(Snapshot, ClassifiesItemsAndTakesTheNameAsStored) {
    // The first two reading fields drive F_CurHasExif and F_CurPhotoAccepted, as the photo-range
    // cases below show; the date lies inside the accepted range.
    photos.readings[L"C:\\Data\\photo.JPG"] = {true, true, At(2019, 5, 4, 3, 2, 1)};
    struct Case {
        const wchar_t* name;
        const wchar_t* curName;
        uint32_t attributes;
        uint64_t size;
        bool isFile, isPhoto, hasExif;
    } cases[] = {
        {L"C:\\Data\\REPORT.TXT", L"C:\\Data\\report.txt", 0x20, 5, true, false, false},
        {L"C:\\Data\\photos", L"C:\\Data\\Photos", 0x12, 0, false, false, false},
        {L"C:\\Data\\photo.JPG", L"C:\\Data\\photo.JPG", 0x21, 4, true, true, true},
        {L"C:\\Data\\photo.jpg.bak", L"C:\\Data\\photo.jpg.bak", 0x20, 4, true, false, false},
        {L"C:\\Data\\x.jpg", L"C:\\Data\\x.jpg", 0x10, 0, false, false, false},
        {L"C:/Data/Report.txt", L"C:/Data/report.txt", 0x20, 5, true, false, false},
        // Not found: the name stays as given and every value is the default.
        {L"C:\\Data\\missing.txt", L"C:\\Data\\missing.txt", 0, 0, false, false, false},
        {L"C:\\Nowhere\\a.txt", L"C:\\Nowhere\\a.txt", 0, 0, false, false, false},
        // A pattern must not snapshot whichever entry it matches.
        {L"C:\\Data\\rep*.txt", L"C:\\Data\\rep*.txt", 0, 0, false, false, false},
        {L"", L"", 0, 0, false, false, false},
    };
    // A match replaces the given name with its stored spelling, so REPORT.TXT becomes report.txt
    // and a forward-slash path keeps its slashes but takes the stored case. A miss, a wildcard or
    // an empty name leaves every field at its default.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "name: " << testing::PrintToString(std::wstring(c.name)));
        // The same env is reused across cases, so each case also proves that nothing of the
        // previous item carries over.
        env.CurInitialize(c.name, services);
        EXPECT_EQ(env.F_CurName, c.curName);
        EXPECT_EQ(env.F_CurAttributes, c.attributes);
        EXPECT_EQ(env.F_CurSize, c.size);
        EXPECT_EQ(env.F_CurIsFile, c.isFile);
        EXPECT_EQ(env.F_CurIsPhoto, c.isPhoto);
        EXPECT_EQ(env.F_CurHasExif, c.hasExif);
        // Each flag field must agree with its bit in the attribute word: 0x1 read-only, 0x2
        // hidden, 0x20 archive.
        EXPECT_EQ(env.F_CurReadOnly, (c.attributes & 0x1) != 0);
        EXPECT_EQ(env.F_CurHidden, (c.attributes & 0x2) != 0);
        EXPECT_EQ(env.F_CurArchive, (c.attributes & 0x20) != 0);
    }
    // Only the one JPEG file was read, under its name as stored.
    EXPECT_EQ(photos.read, std::vector<std::wstring>{L"C:\\Data\\photo.JPG"});
}

// A walk hands in the entry its search has just read: the snapshot is the
// one a look-up gives, without asking the volume again.
TEST_F(Snapshot, FromAWalksEntryEqualsTheLookedUpOneAndAsksTheVolumeNothing) {
    // Given the same reading as the look-up test, the photo fields of both snapshots can be
    // compared.
    photos.readings[L"C:\\Data\\photo.JPG"] = {true, true, At(2019, 5, 4, 3, 2, 1)};
    FindData entry;
    ErrorCode error = 0;
    auto search = fs.findFirst(L"C:\\Data\\*.*", entry, error);
    ASSERT_TRUE(search);
    int compared = 0;
    do {
        // Any . or .. entry the search returns is skipped, so only the five items of the fixture
        // are compared.
        if (entry.name == L"." || entry.name == L"..") continue;
        const std::wstring path = L"C:\\Data\\" + entry.name;
        // The look-up snapshot is taken before the call counts are reset, so the count below
        // covers the entry-based overload alone.
        TEnv looked;
        looked.CurInitialize(path, services);
        fs.resetCalls();
        env.CurInitialize(path, entry, services);
        // Zero volume calls shows that the entry overload takes everything from `entry` and the
        // photo source.
        EXPECT_EQ(fs.totalCalls(), 0u);
        EXPECT_EQ(env.F_CurName, looked.F_CurName);
        // Member pointers let one loop compare several fields. The stamp fields and the flag
        // fields are in separate lists because each braced list needs a single element type.
        for (auto field : {&TEnv::F_CurCreatedValue, &TEnv::F_CurModifiedValue,
                           &TEnv::F_CurAccessedValue, &TEnv::F_CurPhotoValue})
            EXPECT_EQ(env.*field, looked.*field);
        EXPECT_EQ(env.F_CurAttributes, looked.F_CurAttributes);
        EXPECT_EQ(env.F_CurSize, looked.F_CurSize);
        for (auto field : {&TEnv::F_CurIsFile, &TEnv::F_CurIsPhoto, &TEnv::F_CurHasExif,
                           &TEnv::F_CurPhotoAccepted, &TEnv::F_CurReadOnly, &TEnv::F_CurHidden,
                           &TEnv::F_CurArchive, &TEnv::F_CurSystem, &TEnv::F_CurCompress,
                           &TEnv::F_CurIndex, &TEnv::F_CurDirDot})
            EXPECT_EQ(env.*field, looked.*field);
        ++compared;
    } while (search->next(entry));
    // Five: report.txt, Photos, photo.JPG, photo.jpg.bak and x.jpg.
    EXPECT_EQ(compared, 5);
}

TEST_F(Snapshot, ConvertsEachStampWithTheRulesOfItsOwnDate) {
    env.CurInitialize(L"C:\\Data\\report.txt", services);
    EXPECT_DOUBLE_EQ(env.F_CurCreatedValue, At(2024, 1, 10, 9, 0, 0, 250));  // winter, +1
    EXPECT_DOUBLE_EQ(env.F_CurAccessedValue, At(2024, 7, 2, 11, 30));        // summer, +2
    EXPECT_DOUBLE_EQ(env.F_CurModifiedValue, At(2024, 7, 1, 14));
    // report.txt has no photo date, so its photo value stays at the start time.
    EXPECT_DOUBLE_EQ(env.F_CurPhotoValue, start);
}

TEST_F(Snapshot, AStampThatCannotBeConvertedKeepsTheStartTimeAlone) {
    // Beyond what FileTimeToSystemTime accepts.
    fs.addFile(L"C:\\odd.txt", "x", attr::kArchive,
               {FileTime{0x8000000000000000ull}, Utc(2024, 2, 1), Utc(2024, 2, 2)});
    // Only the created stamp fails to convert, and only that field falls back to the start time.
    // The other two are February stamps, which are shifted by the winter offset of one hour.
    env.CurInitialize(L"C:\\odd.txt", services);
    EXPECT_DOUBLE_EQ(env.F_CurCreatedValue, start);
    EXPECT_DOUBLE_EQ(env.F_CurAccessedValue, At(2024, 2, 1, 1));
    EXPECT_DOUBLE_EQ(env.F_CurModifiedValue, At(2024, 2, 2, 1));
}

TEST_F(Snapshot, NothingOfThePreviousItemSurvivesAFailedLookup) {
    // 0x2827 sets every flag bit checked below, so any bit that survived the failed look-up would
    // show.
    fs.addFile(L"C:\\all.txt", "abc", 0x2827);
    env.CurInitialize(L"C:\\all.txt", services);
    ASSERT_TRUE(env.F_CurReadOnly && env.F_CurHidden && env.F_CurSystem && env.F_CurArchive &&
                env.F_CurCompress && env.F_CurIndex);
    // The next FindFirst on this path fails with access denied, so the second look-up finds
    // nothing.
    fs.failNext(test::Operation::FindFirst, L"C:\\all.txt", err::kAccessDenied);
    env.CurInitialize(L"C:\\all.txt", services);
    EXPECT_EQ(env.F_CurAttributes, 0u);
    EXPECT_FALSE(env.F_CurReadOnly || env.F_CurHidden || env.F_CurSystem || env.F_CurArchive ||
                 env.F_CurCompress || env.F_CurIndex || env.F_CurIsFile);
    EXPECT_EQ(env.F_CurSize, 0u);
    // The modified stamp falls back to the start time, not to the previous item's stamp.
    EXPECT_DOUBLE_EQ(env.F_CurModifiedValue, start);
}

TEST_F(Snapshot, PhotoDateIsTakenOnlyStrictlyInsideTheAcceptedRange) {
    const std::wstring path = L"C:\\Data\\photo.JPG";
    const TDateTime inRange = At(2019, 5, 4, 3, 2, 1);
    struct Case {
        const char* what;
        PhotoDateReading reading;
        bool throws;
        bool hasExif;
        bool accepted;
        TDateTime photoValue;
    } cases[] = {
        {"valid date", {true, true, inRange}, false, true, true, inRange},
        // A photo taken at the very moment the program started is still a date.
        {"valid date equal to the start time", {true, true, start}, false, true, true, start},
        {"valid tag outside the range",
         {true, false, At(9999, 12, 31, 23, 59, 30)},
         false,
         true,
         false,
         start},
        {"accepted, yet at the upper bound", {true, true, MaxDateValue}, false, true, false, start},
        {"accepted, yet at the lower bound", {true, true, MinDateValue}, false, true, false, start},
        {"no date tag", {false, false, 0}, false, false, false, start},
        {"metadata cannot be loaded", {}, true, false, false, start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case follows an accepted photo: nothing of it may survive.
        photos.readings[path] = {true, true, inRange};
        // Each case is primed with an accepted reading first, so every field that the failed or
        // rejected reading leaves behind can be checked for leftovers.
        env.CurInitialize(path, services);
        ASSERT_TRUE(env.F_CurPhotoAccepted);
        photos.readings[path] = c.reading;
        // A path listed in `failing` makes the canned source throw, which stands for metadata that
        // cannot be loaded.
        if (c.throws) photos.failing.insert(path);
        env.CurInitialize(path, services);
        // The item stays a photo by its extension whatever the reading says.
        EXPECT_TRUE(env.F_CurIsPhoto);
        EXPECT_EQ(env.F_CurHasExif, c.hasExif);
        EXPECT_EQ(env.F_CurPhotoAccepted, c.accepted);
        // A reading that is not accepted, including one exactly at MinDateValue or MaxDateValue,
        // leaves the photo value at the start time.
        EXPECT_DOUBLE_EQ(env.F_CurPhotoValue, c.photoValue);
        // The rest of the snapshot is complete whatever the photo store says.
        EXPECT_EQ(env.F_CurAttributes, 0x21u);
        // Cleared so that the next case's priming read does not throw.
        photos.failing.clear();
    }
}

TEST_F(Snapshot, SizesOfFourGigabytesAndMoreAreHeldWhole) {
    // Wraps fs and reports the sizes given in `sizes` in place of the stored ones.
    test::LargeSizeFileSystem big(fs);
    // 5 GiB + 7 = 5368709127, which needs more than 32 bits, so a size cut to its low word would
    // fail the check.
    const uint64_t size = 5ull * 1024 * 1024 * 1024 + 7;
    big.sizes[L"C:\\Data\\report.txt"] = size;
    env.CurInitialize(L"C:\\Data\\report.txt", {big, tz, photos});
    EXPECT_EQ(env.F_CurSize, size);
}

TEST_F(Snapshot, LongPathsAreTakenWhole) {
    std::wstring path = L"C:";
    // "C:" plus six parts of 61 characters plus "\Deep.txt" makes 2 + 366 + 9 = 377 characters,
    // past the 259 checked below.
    for (int i = 0; i < 6; ++i) path += L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + i));
    path += L"\\Deep.txt";
    ASSERT_GT(path.size(), 259u);
    fs.addFile(path, "x");
    std::wstring asked = path;
    // "Deep.txt" is the last 8 characters, so this turns Deep into DEEP. The name asked for then
    // differs from the stored one only in case, and F_CurName must come back as stored.
    asked.replace(asked.size() - 8, 4, L"DEEP");
    env.CurInitialize(asked, services);
    EXPECT_TRUE(env.F_CurIsFile);
    EXPECT_EQ(env.F_CurName, path);
}

TEST_F(Snapshot, DotNamesAreMarked) {
    // Only an exact "." or ".." is marked; a path ending in "\." and "..." are not.
    for (const wchar_t* name : {L".", L"..", L"C:\\Data\\.", L"..."}) {
        env.CurInitialize(name, services);
        EXPECT_EQ(env.F_CurDirDot, std::wstring(name) == L"." || std::wstring(name) == L"..")
            << testing::PrintToString(std::wstring(name));
    }
}

// The file system name must match "NTFS" exactly, so "ntfs" on G: fails, while the drive is found
// whatever its case and with or without a trailing backslash.
TEST(VolumeTest, OnlyAVolumeThatSaysExactlyNtfsCounts) {
    test::MemoryFileSystem fs;
    fs.addVolume(L"C:", L"NTFS");
    fs.addVolume(L"E:", L"FAT32");
    fs.addVolume(L"F:", L"exFAT");
    fs.addVolume(L"G:", L"ntfs");
    fs.addVolume(L"\\\\server\\share", L"NTFS");
    struct Case {
        const wchar_t* drive;
        bool ntfs;
    } cases[] = {
        {L"C:", true},
        {L"C:\\", true},
        {L"c:", true},
        {L"E:", false},
        {L"F:", false},
        {L"G:", false},
        {L"\\\\server\\share", true},
        {L"\\\\server\\share\\", true},
        {L"X:", false},  // no such drive: the query fails
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNTFSVolume(fs, c.drive), c.ntfs)
            << testing::PrintToString(std::wstring(c.drive));
    // The next volume-name query fails, so C: no longer counts as NTFS even though its volume says
    // NTFS.
    fs.failNext(test::Operation::VolumeName, L"", err::kNotSupported);
    EXPECT_FALSE(IsNTFSVolume(fs, L"C:"));  // a disconnected drive
}

TEST(PathParts, DrivePartAndDriveRoot) {
    struct Case {
        const wchar_t* path;
        const wchar_t* drive;
        bool root;
    } cases[] = {
        {L"C:\\Data\\a.txt", L"C:", false},
        {L"d:\\", L"d:", true},
        {L"D:", L"D:", true},
        {L"\\\\server\\share\\dir\\a.txt", L"\\\\server\\share", false},
        {L"\\\\server\\share\\", L"\\\\server\\share", true},
        {L"\\\\server\\share", L"\\\\server\\share", false},
        {L"\\\\server", L"", false},
        {L"\\\\?\\C:\\long\\a.txt", L"\\\\?\\C:", false},
        {L"\\\\?\\UNC\\server\\share\\a", L"\\\\?\\UNC\\server\\share", false},
        {L"relative\\a.txt", L"", false},
        {L"", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(DrivePart(c.path), c.drive);
        EXPECT_EQ(IsDriveRoot(c.path), c.root);
    }
}

// Only the extension of the last path part counts, in any case: a folder named d.jpg, a bare "jpg"
// and a suffix after the extension do not.
TEST(PathParts, PhotoExtensions) {
    for (const wchar_t* yes : {L"a.jpg", L"C:\\p\\A.JPEG", L"x.Jpe", L"C:\\d.jpg\\b.jpg", L"a.png",
                               L"b.RW2", L"c.Heic", L"d.hif", L"e.cr3", L"f.webp", L"g.nrw"})
        EXPECT_TRUE(HasPhotoExtension(yes)) << testing::PrintToString(std::wstring(yes));
    for (const wchar_t* no :
         {L"a.jpg.bak", L"C:\\d.jpg\\b", L"jpg", L"a.jpgx", L"a.tif", L"a.raw", L"a.rw2.tmp"})
        EXPECT_FALSE(HasPhotoExtension(no)) << testing::PrintToString(std::wstring(no));
}

TEST(LogText, ShortDateSpaceShortTime) {
    FixedDateFormat format;
    // Seconds and milliseconds are dropped, not rounded: 07:08:59.999 prints as 07:08.
    EXPECT_EQ(FormatLogDateTime(format, At(2024, 3, 5, 7, 8, 59, 999)), L"05.03.2024 07:08");
    EXPECT_EQ(FormatLogDateTime(format, At(1601, 1, 1)), L"01.01.1601 00:00");
    // A value too large to decode prints as "-".
    EXPECT_EQ(FormatLogDateTime(format, 1e12), L"-");
}

TEST(Env, StartsEmptyAndResetsItsLogAndRunState) {
    SetStartTimeForTesting(At(2025, 1, 2, 3, 4, 5));
    // The two hints become the root texts; the default constructor uses a fixed files hint, as
    // checked below.
    TEnv env(L"folders hint", L"files hint");
    EXPECT_EQ(env.F_IntFORoot, L"folders hint");
    EXPECT_EQ(env.F_IntFIRoot, L"files hint");
    EXPECT_EQ(env.F_IntVerb, -1);
    EXPECT_EQ(env.F_CurName, L"-");
    EXPECT_DOUBLE_EQ(env.F_CurPhotoValue, StartTime());
    EXPECT_EQ(TEnv().F_IntFIRoot, L"Configure options to be applied on files");

    env.F_LogSuccess = true;
    env.F_LogName = L"C:\\a";
    env.F_LogPhotoDT_N = L"x";
    env.F_LogCase_N = L"A";
    // LogInitialize clears the success flag and puts "-" back into each log text field set above.
    env.LogInitialize();
    EXPECT_FALSE(env.F_LogSuccess);
    EXPECT_EQ(env.F_LogName, L"-");
    EXPECT_EQ(env.F_LogPhotoDT_N, L"-");
    EXPECT_EQ(env.F_LogCase_N, L"-");

    env.F_RunFISize = 9;
    env.F_RunCanceled = env.F_RunApplyQuit = true;
    env.F_RunSimulate = env.F_RunChanged = env.F_RunStartInit = true;
    env.F_RunFIFailed = env.F_RunFOExclude = env.F_RunFISuccess = 3;
    test::ManualClock clock;
    // The fields follow the Windows SYSTEMTIME order, and the third, the day of the week, does not
    // reach the timer: the expected value is 3 February 2026, 04:05:06.007.
    clock.setLocal({2026, 2, 0, 3, 4, 5, 6, 7});
    // Counters, cancel and quit are cleared and processing is set, while simulate, changed and
    // start-init keep the values set above.
    env.RunInitialze(clock);
    EXPECT_EQ(env.F_RunFISize, 0u);
    EXPECT_FALSE(env.F_RunCanceled || env.F_RunApplyQuit);
    EXPECT_TRUE(env.F_RunProcessing);
    EXPECT_EQ(env.F_RunFIFailed + env.F_RunFOExclude + env.F_RunFISuccess, 0u);
    EXPECT_TRUE(env.F_RunSimulate && env.F_RunChanged && env.F_RunStartInit);
    EXPECT_DOUBLE_EQ(env.F_RunMNTimer, At(2026, 2, 3, 4, 5, 6, 7));
}

}  // namespace
}  // namespace korv
