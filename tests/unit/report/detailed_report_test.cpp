// The report model on its own: path texts, compact row storage, failure
// cells, and the column rules the window applies.
#include "report/detailed_report.h"

#include <gtest/gtest.h>

#include "report/report_columns.h"
#include "report/report_paths.h"

namespace korv {
namespace {

TEST(ReportPaths, NameAndFolderTexts) {
    struct Case {
        std::wstring path, containing, last;
    } cases[] = {
        {L"C:\\Data\\Photos", L"C:\\Data", L"Photos"},
        {L"C:\\Data\\Photos\\", L"C:\\Data", L"Photos"},
        {L"C:\\a.txt", L"C:", L"a.txt"},
        {L"C:\\Data\\.\\x\\..\\Sub", L"C:\\Data", L"Sub"},
        {L"C:\\Data\\\\Sub", L"C:\\Data", L"Sub"},
        {L"C:/Data/Sub", L"C:\\Data", L"Sub"},
        {L"C:\\..\\..\\a", L"C:", L"a"},  // never above the drive
        {L"\\\\server\\share\\dir", L"\\\\server\\share", L"dir"},
        {L"\\\\server\\share\\dir\\f.txt", L"\\\\server\\share\\dir", L"f.txt"},
        {L"\\\\?\\C:\\Long\\f.txt", L"\\\\?\\C:\\Long", L"f.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(ContainingFolder(c.path), c.containing);
        EXPECT_EQ(LastElement(c.path), c.last);
    }
    EXPECT_EQ(FileNameOf(L"C:\\Data\\a.txt"), L"a.txt");
    EXPECT_EQ(FileFolderOf(L"C:\\Data\\a.txt"), L"C:\\Data");
    EXPECT_EQ(FileFolderOf(L"C:\\a.txt"), L"C:");
    EXPECT_EQ(FileFolderOf(L"\\\\server\\share\\a.txt"), L"\\\\server\\share");
    EXPECT_EQ(WithoutTrailingDelimiter(L"C:\\"), L"C:");
    EXPECT_EQ(WithoutTrailingDelimiter(L"C:\\Data\\/"), L"C:\\Data");
}

TEST(ReportPage, CellsComeBackByRowAndColumn) {
    ReportPage page(ItemKind::File);
    ASSERT_EQ(page.columnCount(), 13);
    // Rows of different lengths, with empty cells and a short row.
    for (int r = 0; r < 500; ++r) {
        std::vector<std::wstring> texts;
        for (int c = 0; c < 13; ++c)
            texts.push_back(c == 4 ? L""
                                   : std::wstring(static_cast<size_t>(r % 7 + c), L'a' + c) +
                                         std::to_wstring(r));
        std::vector<std::wstring_view> cells(texts.begin(), texts.end());
        page.addRow(cells.data(), r == 499 ? 3 : cells.size());
    }
    const std::wstring_view early = page.cell(7, 12);
    // A row longer than a storage chunk, its cells cut at 65,535 characters,
    // and rows after it.
    const std::wstring huge(70000, L'h');
    const std::wstring_view big[] = {huge, huge};
    page.addRow(big, 2);
    for (int r = 0; r < 3000; ++r) page.addRow(big + 1, 0);
    ASSERT_EQ(page.rowCount(), 3501u);
    EXPECT_EQ(early, std::wstring(7 % 7 + 12, L'm') + L"7");  // views survive growth
    EXPECT_EQ(page.cell(500, 1), std::wstring(65535, L'h'));
    EXPECT_EQ(page.cell(3500, 0), L"");
    EXPECT_EQ(page.cell(0, 0), L"0");
    EXPECT_EQ(page.cell(123, 12), std::wstring(123 % 7 + 12, L'm') + L"123");
    EXPECT_EQ(page.cell(123, 4), L"");
    EXPECT_EQ(page.cell(499, 2), std::wstring(499 % 7 + 2, L'c') + L"499");
    EXPECT_EQ(page.cell(499, 3), L"");  // missing cells are empty
    // Outside the rows and columns: empty, never a read past the buffer.
    EXPECT_EQ(page.cell(3501, 0), L"");
    EXPECT_EQ(page.cell(0, 13), L"");
    EXPECT_EQ(page.cell(0, -1), L"");

    EXPECT_GT(page.memoryBytes(), 0u);
    page.addFailure({L"C:\\x", L""});
    page.clear();
    EXPECT_EQ(page.rowCount(), 0u);
    EXPECT_EQ(page.failureCount(), 0u);
    EXPECT_EQ(page.cell(0, 0), L"");
}

// Files of one folder come one after the other: their folder text is held
// once. The page that meets each folder only once a row apart holds it for
// every row, and both read back the same cells.
TEST(ReportPage, AFolderRepeatedRowAfterRowIsHeldOnce) {
    const std::wstring folders[] = {L"C:\\" + std::wstring(100, L'f'),
                                    L"C:\\" + std::wstring(100, L'g')};
    ReportPage together(ItemKind::File), apart(ItemKind::File);
    constexpr int kRows = 3000;
    auto addRow = [](ReportPage& page, const std::wstring& folder, int r) {
        const std::wstring name = L"n" + std::to_wstring(r), stamp = L"s" + std::to_wstring(r);
        const std::wstring_view cells[] = {name, folder, L"-", stamp};
        page.addRow(cells, 4);
    };
    for (int r = 0; r < kRows; ++r) {
        // Runs of 1000 rows per folder, the last run back in the first folder.
        addRow(together, folders[(r / 1000) % 2], r);
        addRow(apart, folders[r % 2], r);
    }
    for (int r = 0; r < kRows; r += 7) {
        SCOPED_TRACE(r);
        for (int c : {col::kName, col::kNewName, col::kAttributesOld}) {
            EXPECT_EQ(together.cell(r, c), apart.cell(r, c));
        }
        EXPECT_EQ(together.cell(r, col::kFolder), folders[(r / 1000) % 2]);
        EXPECT_EQ(apart.cell(r, col::kFolder), folders[r % 2]);
    }
    // About 600 KB of folder texts held by one page and not the other.
    EXPECT_LT(together.memoryBytes() + 400'000, apart.memoryBytes());
}

TEST(ReportPage, FailureCellsOfFilesNameTheHolderOfFoldersThemselves) {
    struct Case {
        ItemKind kind;
        std::wstring path, name, folder;
    } cases[] = {
        {ItemKind::File, L"C:\\Data\\a.txt", L"a.txt", L"C:\\Data"},
        {ItemKind::File, L"C:\\a.txt", L"a.txt", L"C:"},
        {ItemKind::Folder, L"C:\\Data\\Sub", L"Sub", L"C:\\Data\\Sub"},
        // A folder's name is taken as it stands: after a trailing delimiter
        // there is none, and its folder column still names it.
        {ItemKind::Folder, L"C:\\Data\\Sub\\", L"", L"C:\\Data\\Sub"},
    };
    for (const Case& c : cases) {
        ReportPage page(c.kind);
        page.addFailure({c.path, L"why"});
        EXPECT_EQ(page.failureCell(0, failcol::kName), c.name);
        EXPECT_EQ(page.failureCell(0, failcol::kFolder), c.folder);
        EXPECT_EQ(page.failureCell(0, failcol::kReason), L"why");
        EXPECT_EQ(page.failureCell(1, failcol::kName), L"");
    }
    // The failure area shows the reason after the path, when there is one.
    EXPECT_EQ(FailureAreaLine({L"C:\\a.txt", L"attributes: access denied"}),
              L"C:\\a.txt (attributes: access denied)");
    EXPECT_EQ(FailureAreaLine({L"C:\\a.txt", L""}), L"C:\\a.txt");
}

TEST(ReportColumns, OldValueColumnsAndFolderPage) {
    std::vector<int> fileOld, folderOld;
    for (int c = -1; c <= 13; ++c) {
        if (IsOldValueColumn(ItemKind::File, c)) fileOld.push_back(c);
        if (IsOldValueColumn(ItemKind::Folder, c)) folderOld.push_back(c);
    }
    EXPECT_EQ(fileOld, (std::vector<int>{3, 5, 7, 9, 11}));
    EXPECT_EQ(folderOld, (std::vector<int>{3, 5, 7, 9}));
    EXPECT_EQ(OldValueColumnWidth(true), 120);
    EXPECT_EQ(OldValueColumnWidth(false), 0);
    EXPECT_EQ(DesignColumnCaptions(ItemKind::Folder).size(), 11u);
    EXPECT_EQ(DesignColumnCaptions(ItemKind::File).back(), L"Photo - N");

    TEnv env;
    EXPECT_FALSE(FolderPageVisible(env));
    env.F_IntFONum = 1;
    EXPECT_TRUE(FolderPageVisible(env));
}

}  // namespace
}  // namespace korv
