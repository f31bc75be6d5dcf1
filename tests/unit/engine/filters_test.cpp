/*
 * Checks the name exception lists and the file and folder filter conditions. Entries are compiled
 * into a FileExceptionList or FolderExceptionList, which refuses a malformed entry through a
 * MaskError. The compiled list is then matched against whole paths without regard to case.
 * FileIncluded and FolderIncluded combine such a list with the include switch of a TFIF or TFOF.
 * FileFilterPasses and FolderFilterPasses check the date, size and attribute conditions against
 * the FilterFacts of one item.
 */
#include "engine/filters.h"
#include "tests/support/test_dates.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

// All three stamps sit on 2015-06-01 12:00, the bound the date cases compare against, so a case
// changes only the stamp it tests.
FilterFacts File(const std::wstring& name, uint64_t size = 0, uint32_t attributes = 0x20) {
    FilterFacts f;
    f.name = name;
    f.size = size;
    f.attributes = attributes;
    f.created = f.modified = f.accessed = DT(2015, 6, 1, 12);
    return f;
}

// An entry with no folder part matches the name in any folder, and the whole name must match, so
// a.tmp.txt fails *.tmp. With a folder part, the folder must match too; a star there also spans
// backslashes, as Photos* reaches Photos\2015.
TEST(Filters, FileExceptionEntries) {
    struct Case {
        const wchar_t* entry;
        const wchar_t* path;
        bool matches;
    } cases[] = {
        {L"*.tmp", L"C:\\x\\a.tmp", true},
        {L"*.tmp", L"C:\\x\\A.TMP", true},
        {L"*.tmp", L"C:\\x\\a.tmp.txt", false},
        {L"C:\\Photos\\*.jpg", L"C:\\Photos\\a.jpg", true},
        {L"C:\\Photos\\*.jpg", L"C:\\Photos\\2015\\a.jpg", false},
        {L"C:\\Photos*\\*.jpg", L"C:\\Photos\\2015\\a.jpg", true},
        {L"C:\\Photos*\\*.jpg", L"C:\\Photos2\\a.JPG", true},
        {L"C:\\Photos*\\*.jpg", L"D:\\Photos\\a.jpg", false},
        // A file in a drive root has the item folder "C:".
        {L"C:\\*.txt", L"C:\\a.txt", true},
        {L"C:\\*.txt", L"C:\\sub\\a.txt", false},
        {L"C:*.txt", L"C:\\a.txt", true},
        {L"\\\\srv\\share\\*.doc", L"\\\\SRV\\Share\\x.doc", true},
    };
    for (const auto& c : cases) {
        FileExceptionList list;
        MaskError error;
        // Each entry gets a fresh list, and a refused compile stops the case before Matches.
        ASSERT_TRUE(list.Compile({c.entry}, error));
        EXPECT_EQ(list.Matches(c.path), c.matches)
            << testing::PrintToString(std::wstring(c.entry)) << " on "
            << testing::PrintToString(std::wstring(c.path));
    }
}

// Only the folder path itself is matched: *\Temp takes TEMP at any depth, but neither Temp2 nor
// System32 below C:\Windows matches.
TEST(Filters, FolderExceptionEntries) {
    FolderExceptionList list;
    MaskError error;
    ASSERT_TRUE(list.Compile({L"*\\Temp", L"C:\\Windows"}, error));
    EXPECT_TRUE(list.Matches(L"D:\\Work\\TEMP"));
    EXPECT_FALSE(list.Matches(L"C:\\Temp2"));
    EXPECT_TRUE(list.Matches(L"c:\\windows"));
    EXPECT_FALSE(list.Matches(L"C:\\Windows\\System32"));
}

TEST(Filters, MalformedEntriesAreRefusedWithThePositionInTheEntry) {
    FileExceptionList files;
    MaskError error;
    EXPECT_FALSE(files.Compile({L"*.tmp", L"C:\\Data\\[ab.txt"}, error));
    EXPECT_EQ(error.mask, L"C:\\Data\\[ab.txt");
    // The position counts from one and points at the unclosed bracket, here the ninth character;
    // the mask is the refused entry, not the first one of the list.
    EXPECT_EQ(error.position, 9u);
    // The same MaskError is filled again by the next refused compile.
    EXPECT_FALSE(files.Compile({L"C:\\[Data\\*.txt"}, error));
    EXPECT_EQ(error.position, 4u);
    // The compiled list of a refused compile matches nothing.
    EXPECT_FALSE(files.Matches(L"C:\\x\\a.tmp"));

    FolderExceptionList folders;
    EXPECT_FALSE(folders.Compile({L"C:\\[!x"}, error));
    EXPECT_EQ(error.mask, L"C:\\[!x");
    EXPECT_EQ(error.position, 4u);
}

TEST(Filters, IncludeAndExcludeModes) {
    TFIF filter;
    filter.F_Name = true;
    filter.F_NameList = {L"*.tmp"};
    FileExceptionList list;
    MaskError error;
    // The compiled list is passed beside the filter, and its match ignores case, as a.TMP against
    // *.tmp shows.
    ASSERT_TRUE(list.Compile(filter.F_NameList, error));

    filter.F_NameInclude = true;  // include all files, except the listed ones
    EXPECT_FALSE(FileIncluded(filter, list, File(L"C:\\a.TMP")));
    EXPECT_TRUE(FileIncluded(filter, list, File(L"C:\\a.txt")));
    filter.F_NameInclude = false;  // exclude all files, except the listed ones
    EXPECT_TRUE(FileIncluded(filter, list, File(L"C:\\a.TMP")));
    EXPECT_FALSE(FileIncluded(filter, list, File(L"C:\\a.txt")));
    // The list is ignored while the name condition is off.
    filter.F_Name = false;
    EXPECT_TRUE(FileIncluded(filter, list, File(L"C:\\a.txt")));

    TFOF folders;
    folders.F_Name = true;
    folders.F_NameList = {L"*\\Temp"};
    FolderExceptionList flist;
    ASSERT_TRUE(flist.Compile(folders.F_NameList, error));
    EXPECT_FALSE(FolderIncluded(folders, flist, File(L"C:\\Temp", 0, 0x10)));
    EXPECT_TRUE(FolderIncluded(folders, flist, File(L"C:\\Temp2", 0, 0x10)));
}

TEST(Filters, DateBounds) {
    // The cases around this instant show that before and after are strict: a stamp equal to the
    // bound fails both.
    const TDateTime bound = DT(2015, 6, 1, 12);
    struct Case {
        uint32_t code;
        TDateTime stamp;
        bool passes;
    } cases[] = {
        {54, DT(2015, 6, 1, 11, 59, 59, 999), true},  // modified before
        {54, DT(2015, 6, 1, 12), false},
        {52, DT(2015, 6, 1, 12, 0, 0, 1), true},  // created after
        {52, DT(2015, 6, 1, 12), false},
        {52, DT(2030, 1, 1), true},      // the second bound plays no part
        {57, DT(1850, 1, 1, 23), true},  // accessed before, long ago
        {56, DT(2015, 6, 1, 12), true},  // between: both bounds included
        {56, DT(2015, 6, 3, 8), true},
        {56, DT(2015, 6, 3, 8, 0, 0, 1), false},
        {56, DT(2015, 6, 1, 11, 59, 59, 999), false},
        {59, DT(1990, 1, 1), true},  // not a date code: passes
    };
    for (const auto& c : cases) {
        TFIF filter;
        filter.F_DT = true;
        filter.F_DTList = c.code;
        // Bounds join the whole days of the date field with the time field.
        filter.F_DTDateMin = DT(2015, 6, 1, 23, 59);
        // The bounds come out as 2015-06-01 12:00 and 2015-06-03 08:00: the days of the date
        // fields with the times of the time fields, whatever the other parts of each field hold.
        filter.F_DTTimeMin = DT(1999, 1, 1, 12);
        filter.F_DTDateMax = DT(2015, 6, 3, 1);
        filter.F_DTTimeMax = DT(2000, 2, 2, 8);
        FilterFacts item = File(L"C:\\a.txt");
        item.created = item.modified = item.accessed = bound;
        // Only the stamp the code is tested on gets the case's value; the others stay on the
        // bound.
        if (c.code >= 50 && c.code <= 52) item.created = c.stamp;
        if (c.code >= 53 && c.code <= 55) item.modified = c.stamp;
        if (c.code >= 56) item.accessed = c.stamp;
        EXPECT_EQ(FileFilterPasses(filter, item), c.passes) << c.code;
        // The folder filter takes the same codes and bounds and must give the same answer.
        TFOF folderFilter;
        folderFilter.F_DT = true;
        folderFilter.F_DTList = c.code;
        folderFilter.F_DTDateMin = filter.F_DTDateMin;
        folderFilter.F_DTTimeMin = filter.F_DTTimeMin;
        folderFilter.F_DTDateMax = filter.F_DTDateMax;
        folderFilter.F_DTTimeMax = filter.F_DTTimeMax;
        EXPECT_EQ(FolderFilterPasses(folderFilter, item), c.passes) << c.code;
    }
}

// With unit 81, bounds 1 and 2 accept 1024 to 2048 bytes; with unit 82, 1 stands for 1048576
// bytes, so the bounds are multiplied out before comparing. Code 72 needs more than the minimum,
// 71 less than it, and 70 lies between, with both ends included.
TEST(Filters, SizeBoundsIn64Bits) {
    struct Case {
        uint32_t code, unit, min, max;
        uint64_t size;
        bool passes;
    } cases[] = {
        {70, 81, 1, 2, 1024, true},
        {70, 81, 1, 2, 2048, true},
        {70, 81, 1, 2, 2049, false},
        {70, 81, 1, 2, 1023, false},
        {72, 80, 0, 0, 0, false},
        {72, 80, 0, 0, 1, true},
        {71, 82, 1, 0, 1048575, true},
        {71, 82, 1, 0, 1048576, false},
        // 5000 MB does not wrap around 4 GiB, and a 6 GiB file is not 2 GiB.
        {70, 82, 4096, 5000, 5000ull * 1048576, true},
        {72, 82, 4095, 0, 6ull << 30, true},
        {71, 82, 4095, 0, 6ull << 30, false},
        {73, 80, 10, 20, 5, true},  // not a size code: passes
    };
    for (const auto& c : cases) {
        TFIF filter;
        filter.F_Size = true;
        filter.F_SizeList = c.code;
        filter.F_UnitList = c.unit;
        filter.F_SizeMin = c.min;
        filter.F_SizeMax = c.max;
        EXPECT_EQ(FileFilterPasses(filter, File(L"C:\\a", c.size)), c.passes)
            << c.code << " " << c.min << ".." << c.max << " unit " << c.unit << " size " << c.size;
    }
}

// A checked attribute must be set and an unchecked one clear; attributes the filter does not set
// are not looked at, so 0x2825 passes.
TEST(Filters, AttributeConditions) {
    TFIF filter;
    filter.F_Attribute = true;
    filter.F_ReadOnly = cbChecked;
    filter.F_Hidden = cbUnchecked;
    EXPECT_FALSE(FileFilterPasses(filter, File(L"C:\\a", 0, 0x23)));   // read-only, hidden
    EXPECT_TRUE(FileFilterPasses(filter, File(L"C:\\a", 0, 0x2825)));  // read-only, visible
    EXPECT_FALSE(FileFilterPasses(filter, File(L"C:\\a", 0, 0x20)));   // not read-only
    // With the switch off, the attribute states are ignored.
    filter.F_Attribute = false;
    EXPECT_TRUE(FileFilterPasses(filter, File(L"C:\\a", 0, 0x23)));

    TFOF folders;
    folders.F_Attribute = true;
    folders.F_Index = cbChecked;
    folders.F_Compress = cbUnchecked;
    // The folder passes only with 0x2000 set and 0x800 clear, as the three cases show.
    EXPECT_TRUE(FolderFilterPasses(folders, File(L"C:\\d", 0, 0x2010)));
    EXPECT_FALSE(FolderFilterPasses(folders, File(L"C:\\d", 0, 0x2810)));
    EXPECT_FALSE(FolderFilterPasses(folders, File(L"C:\\d", 0, 0x10)));
}

}  // namespace
}  // namespace korv
