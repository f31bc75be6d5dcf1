// The detailed report filled by real runs on the in-memory volume: which
// items make rows, what the columns hold, the failure lines, and the reset
// at the start of a run.
#include <gtest/gtest.h>

#include "core/path_parts.h"
#include "tests/unit/report/report_run_fixture.h"

namespace korv {
namespace {

using test::Operation;
using Cells = std::vector<std::wstring>;

class DetailedReportListenerTest : public ReportRunTest {
protected:
    DetailedReportListenerTest() {
        fs.addFolder(L"C:\\Data\\Photos", 0, Times(FT(2010, 5, 1), FT(2010, 5, 2), FT(2010, 5, 3)));
        fs.addFile(L"C:\\Data\\Photos\\a.txt", "a", attr::kArchive,
                   Times(FT(2011, 1, 1), FT(2012, 1, 1, 8), FT(2013, 1, 1)));
        fs.addFile(L"C:\\Data\\Photos\\b.txt", "b");
        fs.addFile(L"C:\\root.txt", "r", attr::kReadOnly,
                   Times(FT(2011, 1, 1), FT(2012, 1, 1), FT(2013, 1, 1)));
        fi.F_SubDir = fo.F_SubDir = true;
        fi.F_Hidden = cbChecked;
        fo.F_Hidden = cbChecked;
        fo.F_NameList = name_case::NameUpper;
        fi.F_DateTime = true;
        fi.F_CreatedDate = fi.F_CreatedTime = fi.F_AccessedDate = fi.F_AccessedTime = false;
        fi.F_ModifiedToggle = true;
        fi.F_ModifiedList = date_source::Offset;
        fi.F_OffsetHour = 2;
    }
    const std::vector<std::wstring> items{L"C:\\Data\\Photos", L"C:\\root.txt"};
};

TEST_F(DetailedReportListenerTest, RowsHoldOldAndNewValuesAndFailuresTheirPath) {
    fs.failNext(Operation::SetAttributes, L"C:\\Data\\Photos\\b.txt", err::kAccessDenied);
    reason = [](const TEnv& e) { return L"attributes of " + NamePart(e.F_LogName); };
    std::vector<ItemKind> changes;
    int resets = 0;
    listener.onChanged = [&](ItemKind kind) { changes.push_back(kind); };
    listener.onReset = [&] {
        EXPECT_EQ(
            report.page(ItemKind::File).rowCount() + report.page(ItemKind::File).failureCount(),
            0u);
        ++resets;
    };
    report.page(ItemKind::File).addFailure({L"C:\\from an earlier run", L""});
    ASSERT_TRUE(Run(items).ok());
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(env.F_RunFIFailed, 1u);

    const ReportPage& folders = report.page(ItemKind::Folder);
    const ReportPage& files = report.page(ItemKind::File);
    ASSERT_EQ(folders.rowCount(), 1u);
    // The folder's new name is the last element of its new path; its folder
    // column is the path with "\.." resolved.
    EXPECT_EQ(Row(ItemKind::Folder, 0),
              (Cells{L"Photos", L"C:\\Data", L"PHOTOS", L"------", L"-H----", L"01.05.2010 00:00",
                     L"01.05.2010 00:00", L"02.05.2010 00:00", L"02.05.2010 00:00",
                     L"03.05.2010 00:00", L"03.05.2010 00:00"}));
    ASSERT_EQ(files.rowCount(), 2u);
    // Items inside the folder are walked under its new path (a folder's
    // case applies to its whole path).
    EXPECT_EQ(Row(ItemKind::File, 0),
              (Cells{L"a.txt", L"C:\\DATA\\PHOTOS", L"-", L"--A---", L"-HA---", L"01.01.2011 00:00",
                     L"01.01.2011 00:00", L"01.01.2012 08:00", L"01.01.2012 10:00",
                     L"01.01.2013 00:00", L"01.01.2013 00:00", L"-", L"-"}));
    // A file in the root of a drive: the drive with its colon, no backslash.
    EXPECT_EQ(Row(ItemKind::File, 1)[0], L"root.txt");
    EXPECT_EQ(Row(ItemKind::File, 1)[1], L"C:");
    EXPECT_EQ(Row(ItemKind::File, 1)[4], L"RH----");

    ASSERT_EQ(files.failureCount(), 1u);
    EXPECT_EQ(files.failure(0).path, L"C:\\DATA\\PHOTOS\\b.txt");
    EXPECT_EQ(FailureLine(ItemKind::File, 0),
              (Cells{L"b.txt", L"C:\\DATA\\PHOTOS", L"attributes of b.txt"}));
    EXPECT_TRUE(report.hasFailures(ItemKind::File));
    EXPECT_FALSE(report.hasFailures(ItemKind::Folder));
    EXPECT_EQ(changes, (std::vector<ItemKind>{ItemKind::Folder, ItemKind::File, ItemKind::File,
                                              ItemKind::File}));
}

TEST_F(DetailedReportListenerTest, SuccessRowsOnlyWithDetailedLoggingOrSimulation) {
    struct Case {
        bool detail, simulate;
        size_t folderRows, fileRows, fileFailures;
    } cases[] = {
        {false, false, 0, 0, 1},  // failures are listed whatever the settings
        {false, true, 1, 3, 0},   // nothing is written, so nothing fails
        {true, false, 1, 2, 1},
        {true, true, 1, 3, 0},
    };
    fo.F_NameList = name_case::NoChanges;  // every run finds the same tree
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "detail " << c.detail << ", simulate " << c.simulate);
        settings.F_OtherDetail = c.detail;
        env.F_RunSimulate = c.simulate;
        if (!c.simulate)
            fs.failNext(Operation::SetAttributes, L"C:\\Data\\Photos\\b.txt", err::kAccessDenied);
        ASSERT_TRUE(Run(items).ok());
        // Each run starts from an empty report.
        EXPECT_EQ(report.page(ItemKind::Folder).rowCount(), c.folderRows);
        EXPECT_EQ(report.page(ItemKind::File).rowCount(), c.fileRows);
        EXPECT_EQ(report.page(ItemKind::File).failureCount(), c.fileFailures);
        EXPECT_EQ(report.hasFailures(ItemKind::File), c.fileFailures > 0);
    }
}

TEST_F(DetailedReportListenerTest, DetailedLoggingSwitchedDuringARunActsFromTheNextItem) {
    // A click copies the switch into the settings between two items; here
    // right after the first file was listed.
    listener.onChanged = [&](ItemKind kind) {
        if (kind == ItemKind::File) settings.F_OtherDetail = false;
    };
    ASSERT_TRUE(Run(items).ok());
    EXPECT_EQ(report.page(ItemKind::Folder).rowCount(), 1u);
    EXPECT_EQ(report.page(ItemKind::File).rowCount(), 1u);  // a.txt, then off
}

// An item that vanishes between the walk and its processing fails; it is
// listed on the page of what the engine processed, not of what the disk now
// says (a missing path is no folder).
TEST_F(DetailedReportListenerTest, VanishedItemsAreListedByWhatWasProcessed) {
    struct Case {
        std::wstring path;
        std::function<void()> remove;
        ItemKind kind;
        Cells line;
    } cases[] = {
        {L"C:\\Data\\Photos\\a.txt",
         [&] { fs.deleteFile(L"C:\\Data\\Photos\\a.txt"); },
         ItemKind::File,
         {L"a.txt", L"C:\\Data\\Photos", L""}},
        {L"C:\\Gone",
         [&] { fs.removeDirectory(L"C:\\Gone"); },
         ItemKind::Folder,
         {L"Gone", L"C:\\Gone", L""}},
    };
    fs.addFolder(L"C:\\Gone");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.path.begin(), c.path.end()));
        pump = c.remove;  // first called when the item's processing begins
        ASSERT_TRUE(Run({c.path}).ok());
        const ItemKind other = c.kind == ItemKind::File ? ItemKind::Folder : ItemKind::File;
        ASSERT_EQ(report.page(c.kind).failureCount(), 1u);
        EXPECT_EQ(report.page(other).failureCount(), 0u);
        EXPECT_EQ(FailureLine(c.kind, 0), c.line);
    }
}

}  // namespace
}  // namespace korv
