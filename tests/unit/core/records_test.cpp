/*
 * Checks the fixed moments and the record defaults: the date bounds and default range start, the
 * strict photo-date test, the once-only start time, the initial values of the file, folder, filter
 * and settings records, and the code tables with their keys and size multipliers. A fake clock
 * drives the start time, and the fixture pins it so each record test sees a known value whatever
 * ran before.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/env.h"
#include "core/fixed_dates.h"
#include "core/options.h"

namespace korv {
namespace {

// Reports `now` as local time; the other readings stay at zero.
class FakeClock : public Clock {
public:
    SystemTime now;
    SystemTime localNow() override { return now; }
    FileTime utcNow() override { return {}; }
    uint64_t counter() override { return 0; }
    uint64_t milliseconds() override { return 0; }
};

// A refused date fails the test, so a bad bound cannot pass unnoticed.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    TDateTime v;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, ms, v));
    return v;
}

TEST(FixedDates, BoundsAreTheDocumentedMoments) {
    EXPECT_DOUBLE_EQ(MinDateValue, At(1601, 1, 1));
    EXPECT_DOUBLE_EQ(MaxDateValue, At(9999, 12, 31, 23, 59, 0));
    // MaxDateValue stops at 23:59:00, so half a minute later lies above it.
    EXPECT_LT(MaxDateValue, At(9999, 12, 31, 23, 59, 30));
    EXPECT_DOUBLE_EQ(DefaultRangeMin, At(1980, 1, 1));
}

// The bounds themselves are refused. 1601-01-01 06:00 encodes as -109205.25, smaller than the
// bound -109205.0 because time adds away from zero, yet it is six hours later, so the test must
// compare moments, not raw doubles.
TEST(FixedDates, AcceptedPhotoDatesLieStrictlyInsideTheBoundsInTimeOrder) {
    const struct {
        TDateTime value;
        bool accepted;
    } cases[] = {
        {At(1601, 1, 1), false},
        // Later than the lower bound although smaller as a double.
        {At(1601, 1, 1, 6, 0, 0), true},
        {At(1899, 12, 29, 23, 59, 59), true},
        {At(2015, 8, 13, 12, 34, 56), true},
        {At(9999, 12, 31, 23, 58, 59), true},
        {At(9999, 12, 31, 23, 59, 0), false},
        {At(9999, 12, 31, 23, 59, 30), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAcceptedPhotoDate(c.value), c.accepted) << c.value;
}

TEST(FixedDates, StartTimeIsTakenOnceWithMilliseconds) {
    // Runs first in this program only by chance; the hook below makes the
    // other tests independent of it, so test the once-only rule directly.
    FakeClock clock;
    clock.now = {2024, 3, 0, 31, 1, 59, 58, 123};
    // An earlier test may already have fixed the start time; only if not must this first call take
    // the clock's reading, milliseconds included.
    const bool wasFixed = StartTimeIsFixed();
    const TDateTime first = InitFixedDates(clock);
    if (!wasFixed) {
        EXPECT_DOUBLE_EQ(first, At(2024, 3, 31, 1, 59, 58, 123));
    }
    clock.now = {2030, 1, 0, 1, 0, 0, 0, 0};
    // A later clock changes nothing: the call returns the first value, and StartTime agrees.
    EXPECT_DOUBLE_EQ(InitFixedDates(clock), first);
    EXPECT_DOUBLE_EQ(StartTime(), first);
}

class Records : public ::testing::Test {
protected:
    // Pins the start time, so the defaults compared below have a known value.
    void SetUp() override { SetStartTimeForTesting(At(2025, 6, 15, 10, 20, 30, 456)); }
};

TEST_F(Records, NewFileOptionsChangeNothingAndShowTheStartTime) {
    const TDateTime start = StartTime();
    TFI fi;
    for (TCheckBoxState s :
         {fi.F_Archive, fi.F_System, fi.F_Hidden, fi.F_ReadOnly, fi.F_Compress, fi.F_Index})
        EXPECT_EQ(s, cbGrayed);
    EXPECT_FALSE(fi.F_DateTime);
    EXPECT_TRUE(fi.F_CreatedDate && fi.F_CreatedTime && fi.F_ModifiedDate && fi.F_ModifiedTime &&
                fi.F_AccessedDate && fi.F_AccessedTime);
    EXPECT_FALSE(fi.F_PhotoDate || fi.F_PhotoTime);
    EXPECT_TRUE(fi.F_MaskDay && fi.F_MaskMonth && fi.F_MaskYear && fi.F_MaskHour &&
                fi.F_MaskMinute && fi.F_MaskSecond);
    for (TDateTime v :
         {fi.F_CreatedValue, fi.F_ModifiedValue, fi.F_AccessedValue, fi.F_PhotoValue,
          fi.F_RandomDateMax, fi.F_RandomTimeMax, fi.F_LimitDateMax, fi.F_LimitTimeMax})
        EXPECT_DOUBLE_EQ(v, start);
    for (TDateTime v :
         {fi.F_RandomDateMin, fi.F_RandomTimeMin, fi.F_LimitDateMin, fi.F_LimitTimeMin})
        EXPECT_DOUBLE_EQ(v, DefaultRangeMin);
    EXPECT_EQ(fi.F_CreatedList, date_source::NoChanges);
    EXPECT_EQ(fi.F_NameList, name_case::NoChanges);
    EXPECT_FALSE(fi.F_SubDir || fi.F_Limit || fi.F_LimitMinForce || fi.F_LimitMaxForce);
}

TEST_F(Records, NewFiltersTestNothingButHoldValidCodes) {
    TFIF f;
    EXPECT_FALSE(f.F_DT || f.F_Size || f.F_Attribute || f.F_Name || f.F_NameGroup);
    // 50, 70 and 80 are the first codes of the date-filter, size-filter and size-unit lists, so an
    // unused filter still holds a valid choice.
    EXPECT_EQ(f.F_DTList, 50u);
    EXPECT_EQ(f.F_SizeList, 70u);
    EXPECT_EQ(f.F_UnitList, 80u);
    EXPECT_TRUE(f.F_NameInclude);
    EXPECT_TRUE(f.F_NameList.empty());
    EXPECT_EQ(f.F_ReadOnly, cbGrayed);
    EXPECT_DOUBLE_EQ(f.F_DTTimeMin, StartTime());

    TFO fo;
    EXPECT_FALSE(fo.F_Filter.F_DT || fo.F_Filter.F_Attribute || fo.F_Filter.F_Name);
    EXPECT_EQ(fo.F_Filter.F_DTList, 50u);
    EXPECT_TRUE(fo.F_Filter.F_NameInclude);
    EXPECT_EQ(fo.F_Index, cbGrayed);
    EXPECT_DOUBLE_EQ(fo.F_AccessedValue, StartTime());
    EXPECT_DOUBLE_EQ(fo.F_RandomTimeMin, DefaultRangeMin);

    TSettings s;
    EXPECT_TRUE(s.F_FileSave && s.F_FolderSave && s.F_OtherIcon && s.F_OtherDetail && s.F_OtherOK &&
                s.F_OtherShow);
    EXPECT_TRUE(s.F_PosMN.empty() && s.F_PosREP.empty());
}

TEST_F(Records, RecordsMadeLaterStillCarryTheStartTime) {
    TFI early;
    // The clock moving on does not reach records: only the fixed value does.
    FakeClock clock;
    clock.now = {2099, 1, 0, 1, 0, 0, 0, 0};
    InitFixedDates(clock);
    TFI late;
    // Both records hold the pinned start time, although InitFixedDates ran with a 2099 clock
    // between them.
    EXPECT_DOUBLE_EQ(early.F_ModifiedValue, late.F_ModifiedValue);
}

TEST(CodeTables, ListsHoldCodesInTheirShownOrder) {
    auto codes = [](std::span<const CodeEntry> list) {
        std::vector<int> out;
        for (const auto& e : list) out.push_back(e.code);
        return out;
    };
    EXPECT_EQ(codes(FileDateSourceList()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 16}));
    EXPECT_EQ(codes(FolderDateSourceList()), (std::vector<int>{0, 9, 10, 11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(codes(FileNameCaseList()), (std::vector<int>{0, 30, 31, 32, 33, 34, 35}));
    EXPECT_EQ(codes(FolderNameCaseList()), (std::vector<int>{0, 30, 33}));
    EXPECT_EQ(codes(DateFilterList()), (std::vector<int>{50, 51, 52, 53, 54, 55, 56, 57, 58}));
    EXPECT_EQ(codes(SizeFilterList()), (std::vector<int>{70, 71, 72}));
    EXPECT_EQ(codes(SizeUnitList()), (std::vector<int>{80, 81, 82}));
    // "Randomize" is the eleventh entry of the file list and the ninth of the
    // folder list, yet both carry the same code.
    EXPECT_EQ(FileDateSourceList()[10].code, date_source::Randomize);
    EXPECT_EQ(FolderDateSourceList()[8].code, date_source::Randomize);
    EXPECT_STREQ(FileDateSourceList()[10].key, L"MSG_GLRandomizeGUI");

    std::set<std::wstring> keys;
    for (auto list : {FileDateSourceList(), FolderDateSourceList(), FileNameCaseList(),
                      DateFilterList(), SizeFilterList(), SizeUnitList()})
        for (const auto& e : list) keys.insert(e.key);
    // The sum follows the lists: 17 distinct date-source codes 0 to 16, six name-case keys, nine
    // date filters, and three each of size filters and units.
    EXPECT_EQ(keys.size(), 17u + 6u + 9u + 3u + 3u);  // one key per distinct entry
}

TEST(CodeTables, SizeUnitMultipliers) {
    EXPECT_EQ(SizeUnitMultiplier(size_unit::Bytes), 1u);
    EXPECT_EQ(SizeUnitMultiplier(size_unit::KBytes), 1024u);
    EXPECT_EQ(SizeUnitMultiplier(size_unit::MBytes), 1048576u);
    // 79, just below the unit codes 80 to 82, is no unit and yields 0.
    EXPECT_EQ(SizeUnitMultiplier(79), 0u);
}

}  // namespace
}  // namespace korv
