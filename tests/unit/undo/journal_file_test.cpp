// The journal folder on the in-memory volume: naming, keeping the newest
// journal only, and how often the journal is flushed.
#include "engine/undo/journal_file.h"

#include <gtest/gtest.h>

#include "engine/undo/undo_recorder.h"
#include "sys/time_zone.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"

namespace korv {
namespace {

using test::MemoryFileSystem;
using test::Operation;

// Journal folder on the NTFS volume the fixture adds; every journal and kept copy in these tests
// is created here.
const std::wstring kRoot = L"C:\\Users\\u\\AppData\\Local\\Korvane\\Undo";

class JournalFileTest : public testing::Test {
protected:
    // Fixes UTC at 2024-03-05 14:09:30.123 (the third field is the day of week) so journal names
    // are predictable, and gives a.txt a volume whose file system the records report.
    JournalFileTest() {
        FileTime utc;
        systemTimeToFileTime(SystemTime{2024, 3, 5, 5, 14, 9, 30, 123}, utc);
        clock.setUtc(utc);
        fs.addVolume(L"C:", L"NTFS");
        fs.addFile(L"C:\\Data\\a.txt", "a");
    }
    test::ManualClock clock;
    // fs takes the clock's address, so clock must be declared first to be constructed before it.
    MemoryFileSystem fs{&clock};
};

TEST_F(JournalFileTest, EachRunKeepsOnlyItsOwnJournal) {
    UndoRecorder first(fs, clock, kRoot, 17);
    ASSERT_EQ(first.Begin(), err::kSuccess);
    // The name joins the UTC start stamp in compact form with the id passed to the constructor,
    // 17.
    EXPECT_EQ(first.journalName(), L"run-20240305T140930123Z-17.kvj");
    ASSERT_EQ(first.Intent(L"C:\\Data\\a.txt", undo_part::kTimes), err::kSuccess);
    ASSERT_EQ(first.KeepOriginalFile(L"C:\\Data\\a.txt"), KeepResult::Kept);
    first.End();
    // The kept copy takes the journal's stem, the copy number 1 and the .kvp extension.
    EXPECT_TRUE(fs.exists(kRoot + L"\\run-20240305T140930123Z-17-1.kvp"));
    // A file following neither naming pattern, to show that the cleanup spares it.
    fs.addFile(kRoot + L"\\notes.txt", "not ours");

    clock.advance(5000);
    // Five seconds later a run with id 18 begins and ends; afterwards only its own journal is
    // listed, and the first run's kept copy is gone.
    UndoRecorder second(fs, clock, kRoot, 18);
    ASSERT_EQ(second.Begin(), err::kSuccess);
    second.End();
    JournalFolder folder(fs, kRoot);
    EXPECT_EQ(folder.Journals(), std::vector<std::wstring>{L"run-20240305T140935123Z-18.kvj"});
    EXPECT_FALSE(fs.exists(kRoot + L"\\run-20240305T140930123Z-17-1.kvp"));
    EXPECT_TRUE(fs.exists(kRoot + L"\\notes.txt"));
    EXPECT_EQ(folder.NewestNotUndone(), L"run-20240305T140935123Z-18.kvj");

    // Marked undone, it is no longer offered.
    JournalRecord undone;
    undone.type = RecordType::Undone;
    // Appending an Undone record marks the only remaining journal, so NewestNotUndone then returns
    // an empty name.
    ASSERT_EQ(AppendToJournal(fs, folder.PathOf(second.journalName()), undone), err::kSuccess);
    EXPECT_EQ(folder.NewestNotUndone(), L"");
}

TEST_F(JournalFileTest, FlushedAtMostOnceASecondAndAtTheEnd) {
    UndoRecorder recorder(fs, clock, kRoot, 1);
    ASSERT_EQ(recorder.Begin(), err::kSuccess);
    // Counting starts after Begin, so the header's write is left out of the totals.
    fs.resetCalls();
    // Each pass writes an Intent and a Done record, then moves the clock 100 ms; records span 0 to
    // 4,900 ms, so flushes fall at 1, 2, 3 and 4 seconds, and 50 passes make 100 writes.
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(recorder.Intent(L"C:\\Data\\a.txt", undo_part::kTimes), err::kSuccess);
        recorder.Done(L"C:\\Data\\a.txt");
        clock.advance(100);
    }
    // 4.9 s of records: one flush a second, and every record written at once.
    EXPECT_EQ(fs.calls(Operation::Flush), 4u);
    EXPECT_EQ(fs.calls(Operation::Write), 100u);
    recorder.End();
    // End writes its End record and flushes once more.
    EXPECT_EQ(fs.calls(Operation::Flush), 5u);

    std::vector<JournalRecord> records;
    ASSERT_EQ(ReadJournal(fs, kRoot + L"\\" + recorder.journalName(), records), err::kSuccess);
    // The header, 100 records from the loop and the End record make 102.
    ASSERT_EQ(records.size(), 102u);
    EXPECT_EQ(records.front().type, RecordType::Header);
    EXPECT_EQ(records.back().type, RecordType::End);
    // The first Intent carries facts read from the file system: the bare name, a known file id and
    // the volume's file system from the fixture.
    EXPECT_EQ(records[1].facts.name, L"a.txt");
    EXPECT_TRUE(records[1].facts.idKnown);
    EXPECT_EQ(records[1].facts.fileSystem, L"NTFS");
}

TEST_F(JournalFileTest, AFailedWriteLeavesNoTornRecord) {
    UndoRecorder recorder(fs, clock, kRoot, 1);
    ASSERT_EQ(recorder.Begin(), err::kSuccess);
    ASSERT_EQ(recorder.Intent(L"C:\\Data\\a.txt", undo_part::kTimes), err::kSuccess);
    // The next write fails with kDiskFull, so the kName intent is refused.
    fs.failNext(Operation::Write, L"", err::kDiskFull);
    EXPECT_EQ(recorder.Intent(L"C:\\Data\\a.txt", undo_part::kName), err::kDiskFull);
    ASSERT_EQ(recorder.Intent(L"C:\\Data\\a.txt", undo_part::kAttributes), err::kSuccess);
    recorder.End();
    std::vector<JournalRecord> records;
    ASSERT_EQ(ReadJournal(fs, kRoot + L"\\" + recorder.journalName(), records), err::kSuccess);
    // Header, the kTimes intent, the kAttributes intent and End: the failed intent left no record,
    // whole or partial, between them.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].parts, undo_part::kAttributes);
    EXPECT_EQ(records[2].sequence, 2u);
}

}  // namespace
}  // namespace korv
