// The export: file bytes (byte-order mark, TAB, CR LF), which files a run
// leads to, the one question before replacing, writing through the volume
// with a failure on the way, and the message texts.
#include "report/report_export.h"

#include <gtest/gtest.h>

#include "tests/unit/report/report_run_fixture.h"

namespace korv {
namespace {

using test::Operation;

// Copies the bytes one to one into a std::string, so comparisons with string literals work and
// failures print readable text.
std::string Bytes(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The UTF-8 byte-order mark that each written file starts with.
const std::string kBom = "\xEF\xBB\xBF";
// Thirteen captions for the file page: old name, folder and new name, then old/new pairs for
// attributes, the three dates and the photo date. They are TAB-separated and end in CR LF.
const std::string kFileHeader =
    "Name - O\tFolder\tName - N\tAttributes - O\tAttributes - N\tCreated - O\tCreated - N\t"
    "Modified - O\tModified - N\tAccessed - O\tAccessed - N\tPhoto - O\tPhoto - N\r\n";
// The folder page has the same captions without the photo pair, eleven in all.
const std::string kFolderHeader =
    "Name - O\tFolder\tName - N\tAttributes - O\tAttributes - N\tCreated - O\tCreated - N\t"
    "Modified - O\tModified - N\tAccessed - O\tAccessed - N\r\n";

TEST(ReportFiles, Utf8WithMarkTabsAndCrLfAfterEveryLine) {
    const TMessages messages = ResolveMessages(nullptr);
    // Characters outside any ANSI code page survive, the summary included.
    EXPECT_EQ(
        Bytes(SummaryFileBytes(
            {L"Processing started: now", L"", L"C:\\\u65e5\u672c\\\u00e9 failed"})),
        kBom + "Processing started: now\r\n\r\nC:\\\xE6\x97\xA5\xE6\x9C\xAC\\\xC3\xA9 failed\r\n");

    // The summary's text box may end its lines with CR (rich edit), CR LF or LF.
    EXPECT_EQ(SplitLogText(L"start\r\rfailed\r\nend\n"),
              (std::vector<std::wstring>{L"start", L"", L"failed", L"end"}));
    // A CR LF pair is one line end, so CR LF CR LF gives one empty line, not three; as the case
    // above shows, a final line end adds no empty line.
    EXPECT_EQ(SplitLogText(L"a\r\n\r\nb"), (std::vector<std::wstring>{L"a", L"", L"b"}));

    DetailedReport report;
    ReportPage& folders = report.page(ItemKind::Folder);
    const std::wstring_view row[] = {L"Sub", L"C:\\D", L"-", L"------", L"-H----", L"c",
                                     L"c",   L"m",     L"m", L"",       L"a"};
    // addRow takes the cells and their count. The empty accessed-old cell still gets its TAB,
    // which gives "m\t\ta".
    folders.addRow(row, 11);
    // DesignColumnCaptions(ItemKind::Folder) yields exactly the kFolderHeader captions.
    EXPECT_EQ(Bytes(SuccessFileBytes(DesignColumnCaptions(ItemKind::Folder), folders)),
              kBom + kFolderHeader + "Sub\tC:\\D\t-\t------\t-H----\tc\tc\tm\tm\t\ta\r\n");
    // The captions are written as the list shows them.
    EXPECT_EQ(Bytes(SuccessFileBytes({L"Nom", L"Dossier"}, report.page(ItemKind::File))),
              kBom + "Nom\tDossier\r\n");

    ReportPage& files = report.page(ItemKind::File);
    // A file failure path is split at its last backslash into name and folder. C:\b.txt gives the
    // folder "C:" with no backslash, and its empty reason still leaves a trailing TAB.
    files.addFailure({L"C:\\Data\\a.txt", L"access denied"});
    files.addFailure({L"C:\\b.txt", L""});
    EXPECT_EQ(Bytes(FailureFileBytes(messages, files)),
              kBom + "Name\tFolder\tReason\r\na.txt\tC:\\Data\taccess denied\r\nb.txt\tC:\t\r\n");
    folders.addFailure({L"C:\\Data\\Sub", L"x"});
    // A folder failure puts its own full path in the Folder column, so Sub is shown beside
    // C:\Data\Sub, not beside C:\Data.
    EXPECT_EQ(Bytes(FailureFileBytes(messages, folders)),
              kBom + "Name\tFolder\tReason\r\nSub\tC:\\Data\\Sub\tx\r\n");
}

class ReportExportTest : public ReportRunTest {
protected:
    ReportExportTest() {
        // Created 2011, modified 2012, accessed 2013; Times reorders them into the created,
        // accessed, modified order that EntryTimes holds.
        const auto times = Times(FT(2011, 1, 1), FT(2012, 1, 1), FT(2013, 1, 1));
        fs.addFolder(L"C:\\Data\\Sub", 0, times);
        fs.addFile(L"C:\\Data\\Sub\\a.txt", "a", attr::kArchive, times);
        fs.addFile(L"C:\\Data\\Sub\\b.txt", "b");
        fs.addFolder(L"C:\\Data\\Gone");
        fs.addFolder(L"C:\\Out");
        fi.F_SubDir = fo.F_SubDir = true;
        // With subfolders on and the hidden option checked for both kinds, each processed item
        // gains the H bit, as "-HA---" and "-H----" below show.
        fi.F_Hidden = fo.F_Hidden = cbChecked;
        // Failure reasons come from this lambda, so each reason names the item the listener was
        // told about, for example "refused: C:\Data\Sub\b.txt".
        reason = [](const TEnv& e) { return L"refused: " + e.F_LogName; };
    }

    // A run with a success and a failure on each page.
    void RunWithFailures() {
        // One failure per page: b.txt and Gone are each refused once on their attribute write,
        // while a.txt and Sub succeed.
        fs.failNext(Operation::SetAttributes, L"C:\\Data\\Sub\\b.txt", err::kAccessDenied);
        fs.failNext(Operation::SetAttributes, L"C:\\Data\\Gone", err::kAccessDenied);
        ASSERT_TRUE(Run({L"C:\\Data\\Sub", L"C:\\Data\\Gone"}).ok());
    }
    // Returns "<missing>" rather than an empty string, so a missing file never equals an expected
    // empty content.
    std::string Content(const std::wstring& path) {
        const auto e = fs.entry(path);
        return e ? e->content : "<missing>";
    }

    TMessages messages = ResolveMessages(nullptr);
    // WriteExport writes this text into the summary file as given; it does not take it from the
    // run.
    std::vector<std::wstring> summary{L"Processing started: now", L"", L"Processing ended: later"};
    // Only the folder and the part after "KV ... - " are taken from this name.
    const std::wstring chosen = L"C:\\Out\\Report.txt";
};

TEST_F(ReportExportTest, ARunWithFailuresWritesFiveFilesAndConfirmsThem) {
    RunWithFailures();
    const ExportPlan plan = PlanExport(fs, messages, report, chosen);
    EXPECT_EQ(ReplaceQuestionText(messages, plan), L"");  // nothing to replace: no question
    const ExportResult result = WriteExport(fs, plan, {summary, report}, messages);
    ASSERT_TRUE(result.ok());

    // The old and new values of each date are equal, since in these runs only attributes change.
    const std::string dates =
        "\t01.01.2011 00:00\t01.01.2011 00:00\t01.01.2012 00:00\t"
        "01.01.2012 00:00\t01.01.2013 00:00\t01.01.2013 00:00";
    EXPECT_EQ(Content(L"C:\\Out\\KV Summary - Report.txt"),
              kBom + "Processing started: now\r\n\r\nProcessing ended: later\r\n");
    EXPECT_EQ(
        Content(L"C:\\Out\\KV File Success - Report.txt"),
        kBom + kFileHeader + "a.txt\tC:\\Data\\Sub\t-\t--A---\t-HA---" + dates + "\t-\t-\r\n");
    EXPECT_EQ(
        Content(L"C:\\Out\\KV File Failure - Report.txt"),
        kBom + "Name\tFolder\tReason\r\nb.txt\tC:\\Data\\Sub\trefused: C:\\Data\\Sub\\b.txt\r\n");
    EXPECT_EQ(Content(L"C:\\Out\\KV Folder Success - Report.txt"),
              kBom + kFolderHeader + "Sub\tC:\\Data\t-\t------\t-H----" + dates + "\r\n");
    EXPECT_EQ(Content(L"C:\\Out\\KV Folder Failure - Report.txt"),
              kBom + "Name\tFolder\tReason\r\nGone\tC:\\Data\\Gone\trefused: C:\\Data\\Gone\r\n");
    EXPECT_FALSE(fs.exists(chosen));  // the chosen name only gives the suffix
    // Each handle the export opened has been closed again.
    EXPECT_EQ(fs.openHandles(), 0u);

    // The names are joined with bare CR in plan order, and the text ends with the folder.
    EXPECT_EQ(
        ConfirmationText(messages, plan, result.written),
        L"The following reports were generated:\r\r"
        L"KV Summary - Report.txt\rKV File Success - Report.txt\rKV File Failure - Report.txt\r"
        L"KV Folder Success - Report.txt\rKV Folder Failure - Report.txt\r"
        L"\rin folder C:\\Out");
}

TEST_F(ReportExportTest, OnlyFilesWithContentArePlannedAndExistingOnesAskedAboutOnce) {
    // Detailed logging off, nothing failed: the summary alone.
    settings.F_OtherDetail = false;
    ASSERT_TRUE(Run({L"C:\\Data\\Sub"}).ok());
    ExportPlan plan = PlanExport(fs, messages, report, chosen);
    // With no failures and no detail rows, only the summary has content, so it is the one planned
    // file.
    ASSERT_EQ(plan.files.size(), 1u);
    EXPECT_EQ(plan.files[0].path, L"C:\\Out\\KV Summary - Report.txt");
    ASSERT_TRUE(WriteExport(fs, plan, {summary, report}, messages).ok());
    EXPECT_EQ(
        ConfirmationText(messages, plan, {plan.files[0].name}),
        L"The following reports were generated:\r\rKV Summary - Report.txt\r\rin folder C:\\Out");

    // A file of a name that this export does not write is not asked about.
    fs.addFile(L"C:\\Out\\KV Folder Success - Report.txt", "old folder report");
    // 5000 bytes of '#', longer than the report that replaces it, so any leftover tail would show
    // up as '#'.
    fs.addFile(L"C:\\Out\\KV File Success - Report.txt", std::string(5000, '#'));
    settings.F_OtherDetail = true;
    // The first run hid b.txt; unhidden again, the next run writes its
    // attributes, and that write is the one that fails.
    ASSERT_EQ(fs.setAttributes(L"C:\\Data\\Sub\\b.txt", 0x20), err::kSuccess);
    RunWithFailures();
    plan = PlanExport(fs, messages, report, chosen);
    ASSERT_EQ(plan.files.size(), 5u);
    // existingNames keeps plan order and lists only planned files already on the volume: the
    // summary from the first export and the two added files. File Failure and Folder Failure are
    // new.
    EXPECT_EQ(plan.existingNames(), (std::vector<std::wstring>{L"KV Summary - Report.txt",
                                                               L"KV File Success - Report.txt",
                                                               L"KV Folder Success - Report.txt"}));
    EXPECT_EQ(
        ReplaceQuestionText(messages, plan),
        L"The following reports already exist and would be replaced:\r\r"
        L"KV Summary - Report.txt\rKV File Success - Report.txt\rKV Folder Success - Report.txt\r"
        L"\rin folder C:\\Out\r\rDo you want to replace them ?");
    // Replaced as a whole: nothing of a longer old file stays at the end.
    ASSERT_TRUE(WriteExport(fs, plan, {summary, report}, messages).ok());
    EXPECT_EQ(Content(L"C:\\Out\\KV File Success - Report.txt").find('#'), std::string::npos);
    // The old folder report is replaced from its first byte, starting with the byte-order mark.
    EXPECT_EQ(Content(L"C:\\Out\\KV Folder Success - Report.txt").substr(0, 3), kBom);
}

TEST_F(ReportExportTest, AFileThatCannotBeWrittenIsNamedWithWhatWasWrittenBefore) {
    RunWithFailures();
    const std::wstring failing = L"C:\\Out\\KV File Failure - Report.txt";
    struct Case {
        const char* what;
        Operation op;
        ErrorCode error;
    } cases[] = {
        {"refused at creation", Operation::OpenFile, err::kAccessDenied},
        {"disk full while writing", Operation::Write, err::kDiskFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty output folder, so the plan has nothing to ask about and
        // the earlier case leaves nothing behind.
        for (const wchar_t* name : {L"KV Summary", L"KV File Success", L"KV File Failure",
                                    L"KV Folder Success", L"KV Folder Failure"})
            fs.deleteFile(L"C:\\Out\\" + std::wstring(name) + L" - Report.txt");
        // Fails the third planned file once, either when it is opened or at its first write.
        fs.failNext(c.op, failing, c.error);
        const ExportPlan plan = PlanExport(fs, messages, report, chosen);
        const ExportResult result = WriteExport(fs, plan, {summary, report}, messages);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure->name, L"KV File Failure - Report.txt");
        EXPECT_EQ(result.failure->error, c.error);
        // written holds only the files finished before the failure, in plan order.
        EXPECT_EQ(result.written, (std::vector<std::wstring>{L"KV Summary - Report.txt",
                                                             L"KV File Success - Report.txt"}));
        // No cut-off file stays, and the export stopped there.
        EXPECT_FALSE(fs.exists(failing));
        // Folder Success comes after the failing file in the plan and was never started.
        EXPECT_FALSE(fs.exists(L"C:\\Out\\KV Folder Success - Report.txt"));
        EXPECT_EQ(fs.openHandles(), 0u);
        // Lists the failed name with the given system text, then the files written before it, then
        // the folder.
        EXPECT_EQ(
            ExportFailureText(messages, plan, result, L"There is not enough space on the disk."),
            L"The following report could not be written:\r\r"
            L"KV File Failure - Report.txt\rThere is not enough space on the disk.\r"
            L"\rThe following reports were generated:\r\r"
            L"KV Summary - Report.txt\rKV File Success - Report.txt\r"
            L"\rin folder C:\\Out");
    }
}

}  // namespace
}  // namespace korv
