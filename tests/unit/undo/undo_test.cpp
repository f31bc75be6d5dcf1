// A real run journaled on the in-memory volume, then undone: every case
// ends as the run found it, whatever call of the run failed; items changed
// after the run are refused one by one with their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "core/datetime.h"
#include "core/fixed_dates.h"
#include "core/path_parts.h"
#include "engine/photo_store.h"
#include "engine/photo/photo_date.h"
#include "engine/process.h"
#include "engine/undo/journal_file.h"
#include "engine/undo/undo_recorder.h"
#include "engine/undo/undo_run.h"
#include "engine/undo/undo_text.h"
#include "sys/date_format.h"
#include "sys/random.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_time_zone.h"
#include "tests/unit/undo/undo_photo.h"

namespace korv {
namespace {

using test::EntryTimes;
using test::MemoryFileSystem;

// Journals are kept on the C: volume outside kTop, so a run over kTop does not walk into them;
// TheWalkLeavesTheJournalFolderAlone puts them inside on purpose.
const std::wstring kJournals = L"C:\\Users\\u\\AppData\\Local\\Korvane\\Undo";
const std::wstring kTop = L"C:\\Data\\Top";

// Builds a TDateTime from calendar parts; an impossible date fails the current test through
// EXPECT_TRUE and yields 0 rather than aborting it.
TDateTime DT(int y, int mo, int d, int h = 0, int mi = 0) {
    TDateTime out = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, 0, 0, out));
    return out;
}

// Lengths must match first, then every character is compared after test::foldCase; used where one
// path carries the run's renamed case and the other the original one.
bool SamePath(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return test::foldCase(x) == test::foldCase(y); });
}

// Everything below a folder, the folder included, by path as first found.
using Tree = std::map<std::wstring, test::Entry>;

// Each test works on an in-memory volume holding a small tree under kTop, with fi and fo set so
// that one run changes stamps, names, attributes and photo dates.
class UndoTest : public testing::Test {
protected:
    UndoTest() {
        SetStartTimeForTesting(DT(2024, 1, 15, 9, 30));
        NewVolume();
        // fi and fo share the subfolder and stamp settings; only fi gets the photo date and time,
        // and the two differ in name case and in the hidden and system choices.
        fi.F_SubDir = fo.F_SubDir = true;
        fi.F_DateTime = fo.F_DateTime = true;
        fi.F_CreatedValue = fo.F_CreatedValue = DT(2020, 5, 17, 8, 30);
        fi.F_ModifiedValue = fo.F_ModifiedValue = DT(2021, 6, 18, 9, 31);
        fi.F_AccessedValue = fo.F_AccessedValue = DT(2022, 7, 19, 10, 32);
        fi.F_PhotoDate = fi.F_PhotoTime = true;
        fi.F_PhotoValue = DT(2019, 8, 20, 11, 33);
        fi.F_NameList = name_case::NameExtUpper;
        fo.F_NameList = name_case::NameUpper;
        fi.F_Hidden = cbUnchecked;
        fi.F_System = cbChecked;
        fo.F_Hidden = cbChecked;
    }

    // Rebuilds the whole volume and its PhotoStore from scratch, so a test can start again from
    // the same tree after an earlier run or undo has changed it; the local and UTC clock readings
    // both come from the one SystemTime.
    void NewVolume() {
        SystemTime now{2024, 3, 5, 1, 10, 0, 0, 0};
        FileTime utc;
        systemTimeToFileTime(now, utc);
        clock.setLocal(now);
        clock.setUtc(utc);
        fs = std::make_unique<MemoryFileSystem>(&clock);
        photos = std::make_unique<PhotoStore>(*fs);
        fs->addVolume(L"C:", L"NTFS");
        // Each n gives three distinct stamps with uneven steps; for n = 2 the first is
        // 130000000000000000 + 2 × 1000003 = 130000000002000006.
        auto times = [](uint64_t n) {
            // Odd tick counts: restored values must match to 100 ns.
            return EntryTimes{{130000000000000000ull + n * 1000003},
                              {131000000000000000ull + n * 777},
                              {130500000000000000ull + n * 99991}};
        };
        // C:\Data, the parent of kTop, is made as well, so there is a folder above the selected
        // one.
        fs->addFolder(L"C:\\Data", 0, times(9));
        fs->addFolder(kTop, 0, times(1));
        fs->addFile(kTop + L"\\a.txt", "alpha", attr::kArchive | attr::kHidden, times(2));
        fs->addFile(kTop + L"\\ro.txt", "read only", attr::kReadOnly, times(3));
        fs->addFile(kTop + L"\\Sub\\b.txt", "bee", attr::kArchive, times(4));
        fs->addFile(kTop + L"\\Sub\\c.txt", "sea", attr::kArchive, times(5));
        fs->addFile(kTop + L"\\inplace.jpg", test::UndoPhoto(true), attr::kArchive, times(6));
        fs->addFile(kTop + L"\\rewrite.jpg", test::UndoPhoto(false), attr::kArchive, times(7));
        fs->addFolder(kTop + L"\\Sub", 0, times(8));
        // Only kTop is selected; F_SubDir set in the constructor lets the run reach Sub and its
        // files too.
        env.F_IntItems = {kTop};
        // The run's "now" differs from the fixture's, so a moved stamp shows.
        clock.advance(60'000);
    }

    // Records the entry under path, then recurses into each child a folder search returns. Keys
    // are built from the names as they are now, so renamed items appear under their new case. A
    // missing path adds nothing, and a folder whose search fails is kept without children.
    void Walk(const std::wstring& path, Tree& out) {
        auto entry = fs->entry(path);
        if (!entry) return;
        out[path] = *entry;
        if (!entry->isFolder()) return;
        FindData found;
        ErrorCode error = err::kSuccess;
        auto search = fs->findFirst(path + L"\\*", found, error);
        if (!search) return;
        do {
            if (found.name != L"." && found.name != L"..") Walk(path + L'\\' + found.name, out);
        } while (search->next(found));
    }
    Tree Snapshot() {
        Tree out;
        // The walk starts from FolderPart(kTop) with its last character cut off; the snapshot
        // holds that folder and everything below it.
        Walk(FolderPart(kTop).substr(0, FolderPart(kTop).size() - 1), out);
        return out;
    }

    // One real run against the current volume, journaled into journals; photoCap goes to the
    // UndoRecorder, and PhotoPastTheCap passes 64 so that one photo is too large to copy.
    RunOutcome Run(uint64_t photoCap = kDefaultPhotoCopyCap,
                   const std::wstring& journals = kJournals) {
        UndoRecorder recorder(*fs, clock, journals, 4242, photoCap);
        // The photo store sends its writes to this recorder only during the run; the sink is
        // cleared afterward because the recorder is a local that dies on return.
        photos->SetUndoSink(&recorder);
        ProcessServices services{*fs,     tz,           clock,   random,   format,
                                 *photos, photos.get(), nullptr, &recorder};
        TProcess process(fi, fo, env, services, {});
        RunOutcome outcome = process.Execute();
        // Kept so a test can print why an item failed, as the compression test does.
        lastFailure = process.LastFailure();
        photos->SetUndoSink(nullptr);
        return outcome;
    }

    // Undoes the newest journal in kJournals; tests that use another journal folder call
    // UndoLastRun themselves.
    ErrorCode Undo(UndoReport& report) { return UndoLastRun(*fs, kJournals, report); }

    test::ManualClock clock;
    test::CentralEuropeTimeZone tz;
    std::unique_ptr<MemoryFileSystem> fs;
    std::unique_ptr<PhotoStore> photos;
    StandardRandom random;
    FixedDateFormat format;
    TFI fi;
    TFO fo;
    TEnv env;
    const TMessages messages = ResolveMessages(nullptr);
    std::wstring lastFailure;
};

// One line per entry in path order, with name, attributes, the three stamps in ticks and the raw
// content, so comparing two descriptions compares every field and gtest prints the difference.
// Wide characters are narrowed one by one by the std::string range constructor.
std::string Describe(const Tree& tree) {
    std::string out;
    for (const auto& [path, e] : tree) {
        out += std::string(path.begin(), path.end()) +
               " name=" + std::string(e.name.begin(), e.name.end()) +
               " attr=" + std::to_string(e.attributes) + " c=" + std::to_string(e.created.ticks) +
               " m=" + std::to_string(e.modified.ticks) + " a=" + std::to_string(e.accessed.ticks) +
               " bytes=" + e.content + "\n";
    }
    return out;
}

TEST_F(UndoTest, UndoAfterAFailureAtEveryCallEndsAsTheRunFoundIt) {
    const std::string start = Describe(Snapshot());

    // The clean run changes every item; its undo puts everything back.
    fs->resetCalls();
    ASSERT_TRUE(Run().ok());
    // The clean run's call count bounds the loop below, where each of these calls is failed once
    // in turn.
    const size_t calls = fs->totalCalls();
    // Eight is also the item count the undo report must show below.
    ASSERT_EQ(env.F_RunFISuccess + env.F_RunFOSuccess, 8u);
    ASSERT_NE(Describe(Snapshot()), start);
    ASSERT_TRUE(fs->exists(kTop + L"\\SUB\\B.TXT"));
    // Both photo write paths ran: a patch in place and a replacing rewrite
    // (the new date takes the null the old one lacked: the file grows).
    const std::string inPlace = fs->entry(kTop + L"\\INPLACE.JPG")->content;
    const std::string rewritten = fs->entry(kTop + L"\\REWRITE.JPG")->content;
    ASSERT_EQ(inPlace.size(), test::UndoPhoto(true).size());
    ASSERT_NE(inPlace, test::UndoPhoto(true));
    ASSERT_GT(rewritten.size(), test::UndoPhoto(false).size());
    // fi.F_PhotoValue, DT(2019, 8, 20, 11, 33), must appear in both photos in the text form
    // 2019:08:20 11:33:00.
    ASSERT_NE(inPlace.find("2019:08:20 11:33:00"), std::string::npos);
    ASSERT_NE(rewritten.find("2019:08:20 11:33:00"), std::string::npos);
    UndoReport report;
    ASSERT_EQ(Undo(report), err::kSuccess);
    EXPECT_EQ(report.items.size(), 8u);
    EXPECT_TRUE(report.complete());
    EXPECT_EQ(Describe(Snapshot()), start);
    // Undone: a second undo finds nothing to do.
    EXPECT_EQ(Undo(report), err::kFileNotFound);

    // For k = 1 up to calls, call k of a fresh run fails with disk full; the run may stop
    // anywhere, and whatever it journaled must undo back to start.
    for (size_t k = 1; k <= calls; ++k) {
        NewVolume();
        fs->failCallNumber(k, err::kDiskFull);
        Run();
        // Failure injection is switched off with 0 before the undo, so only the run meets the
        // failing call.
        fs->failCallNumber(0, err::kSuccess);
        const ErrorCode undone = Undo(report);
        // No journal at all: then the run changed nothing either.
        if (undone == err::kFileNotFound) {
            EXPECT_EQ(Describe(Snapshot()), start) << "call " << k;
            continue;
        }
        // Once any journal exists, the undo must succeed and put every item back.
        ASSERT_EQ(undone, err::kSuccess) << "call " << k;
        EXPECT_TRUE(report.complete()) << "call " << k;
        EXPECT_EQ(Describe(Snapshot()), start) << "call " << k;
    }
}

// Each case repeats the whole run, changes one item between run and undo, and expects exactly that
// item refused with the given outcome and fact while the rest are restored.
TEST_F(UndoTest, ItemsChangedSinceTheRunAreRefusedWithTheirReason) {
    // what labels the trace, item is the path before the run, change acts on the volume between
    // run and undo, and outcome and fact are what the undo must report for that item.
    struct Case {
        const char* what;
        std::wstring item;  // original path of the item changed after the run
        std::function<void(MemoryFileSystem&)> change;
        UndoOutcome outcome;
        UndoFact fact;
    } cases[] = {
        {"stamp", kTop + L"\\a.txt",
         [](MemoryFileSystem& v) {
             ErrorCode e;
             FileTime t{125000000000000000ull};
             // Only the creation stamp is set, to a value unlike both the fixture's stamps and the
             // run's, so the fact reported is Created.
             v.openItem(kTop + L"\\A.TXT", share::kNone, e)->setTimes(&t, nullptr, nullptr);
         },
         UndoOutcome::ChangedSince, UndoFact::Created},
        {"name", kTop + L"\\Sub\\b.txt",
         [](MemoryFileSystem& v) { v.moveFile(kTop + L"\\SUB\\B.TXT", kTop + L"\\SUB\\b.TXT"); },
         UndoOutcome::ChangedSince, UndoFact::Name},
        {"attribute", kTop + L"\\ro.txt",
         [](MemoryFileSystem& v) { v.setAttributes(kTop + L"\\RO.TXT", attr::kSystem); },
         UndoOutcome::ChangedSince, UndoFact::Attributes},
        {"photo edit", kTop + L"\\inplace.jpg",
         [](MemoryFileSystem& v) {
             ErrorCode e;
             // Four bytes are written into the photo the run patched in place; the undo reports
             // the fact Modified for it, not PhotoBytes.
             v.openFile(kTop + L"\\INPLACE.JPG", FileAccess::ReadWrite, share::kNone,
                        Disposition::OpenExisting, e)
                 ->write("EDIT", 4);
         },
         UndoOutcome::ChangedSince, UndoFact::Modified},
        {"photo edit that put its stamps back", kTop + L"\\rewrite.jpg",
         [](MemoryFileSystem& v) {
             // The bytes change but all three stamps are set back to what the run left, so only
             // the content differs and the fact is PhotoBytes.
             const std::wstring photo = kTop + L"\\REWRITE.JPG";
             const test::Entry was = *v.entry(photo);
             ErrorCode e;
             v.openFile(photo, FileAccess::ReadWrite, share::kNone, Disposition::OpenExisting, e)
                 ->write("\xff\xd8\xff\xfe", 4);
             v.openItem(photo, share::kNone, e)
                 ->setTimes(&was.created, &was.accessed, &was.modified);
         },
         UndoOutcome::ChangedSince, UndoFact::PhotoBytes},
        {"delete", kTop + L"\\Sub\\c.txt",
         [](MemoryFileSystem& v) { v.deleteFile(kTop + L"\\SUB\\C.TXT"); },
         UndoOutcome::MovedOrDeleted, UndoFact::None},
        {"replace", kTop + L"\\Sub\\c.txt",
         [](MemoryFileSystem& v) {
             // Deleted and made again at the same path with other bytes: a file is there, yet the
             // undo reports Replaced rather than ChangedSince.
             v.deleteFile(kTop + L"\\SUB\\C.TXT");
             v.addFile(kTop + L"\\SUB\\C.TXT", "other");
         },
         UndoOutcome::Replaced, UndoFact::None},
    };
    // NewVolume per case, so each change starts from an untouched tree and an empty journal
    // folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewVolume();
        Tree start = Snapshot();
        ASSERT_TRUE(Run().ok());
        c.change(*fs);
        UndoReport report;
        ASSERT_EQ(Undo(report), err::kSuccess);
        EXPECT_FALSE(report.complete());
        int refused = 0;
        for (const auto& r : report.items) {
            // Restored items are skipped; exactly one other must remain, carrying the case's
            // outcome and fact.
            if (r.outcome == UndoOutcome::Restored) continue;
            ++refused;
            EXPECT_EQ(r.outcome, c.outcome);
            EXPECT_EQ(r.changed, c.fact);
        }
        EXPECT_EQ(refused, 1);
        for (const auto& r : report.items)
            EXPECT_EQ(UndoReasonText(messages, *fs, r).empty(), UndoItemDone(r));
        // Everything else is as the run found it.
        Tree now = Snapshot();
        // The changed item is dropped from both trees: from start by its exact original path, from
        // now by case-folded match, since it may still carry the run's upper-case name.
        start.erase(c.item);
        for (auto it = now.begin(); it != now.end();)
            it = SamePath(it->first, c.item) ? now.erase(it) : std::next(it);
        EXPECT_EQ(Describe(now), Describe(start));
    }
}

TEST_F(UndoTest, NoJournalNoChanges) {
    // Simulation writes neither the items nor a journal.
    const std::string start = Describe(Snapshot());
    env.F_RunSimulate = true;
    ASSERT_TRUE(Run().ok());
    // The journal folder itself is not even created.
    EXPECT_FALSE(fs->exists(kJournals));
    EXPECT_EQ(Describe(Snapshot()), start);

    // A real run whose journal cannot be made changes nothing and says why.
    env.F_RunSimulate = false;
    // CreateDirectory is made to fail with access denied, so the journal folder cannot be made;
    // the run must then stop before touching any item.
    fs->failNext(test::Operation::CreateDirectory, L"", err::kAccessDenied, 10);
    const RunOutcome outcome = Run();
    EXPECT_EQ(
        outcome.error,
        L"Nothing was changed: the undo journal cannot be written (error 5, Access is denied.)");
    EXPECT_EQ(Describe(Snapshot()), start);
}

TEST_F(UndoTest, PhotoPastTheCapIsChangedWithoutUndoAndTheRestIsRestored) {
    const Tree start = Snapshot();
    // Room for the patched date, not for a copy of the rewritten photo.
    ASSERT_TRUE(Run(64).ok());
    // One photo, the rewritten one, went past the cap.
    EXPECT_EQ(env.F_RunPhotosWithoutUndo, 1u);
    UndoReport report;
    ASSERT_EQ(Undo(report), err::kSuccess);
    // complete() is false although each item's outcome below is Restored, because one photo's
    // bytes stay as the run wrote them.
    EXPECT_FALSE(report.complete());
    const Tree now = Snapshot();
    for (const auto& r : report.items) {
        EXPECT_EQ(r.outcome, UndoOutcome::Restored);
        // Only REWRITE.JPG, named as the run renamed it, may be flagged photoNotRestored; printing
        // the name's size on failure shows a name that only looks equal.
        EXPECT_EQ(r.photoNotRestored, NamePart(r.path) == L"REWRITE.JPG")
            << NamePart(r.path).size();
    }
    const std::wstring rewritten = kTop + L"\\rewrite.jpg";
    // The rewritten photo's bytes still differ from the start, while the patched photo's bytes are
    // back.
    EXPECT_NE(now.at(rewritten).content, start.at(rewritten).content);
    // Its stamps, name and attributes are back all the same.
    EXPECT_EQ(now.at(rewritten).name, L"rewrite.jpg");
    EXPECT_EQ(now.at(rewritten).modified, start.at(rewritten).modified);
    EXPECT_EQ(now.at(kTop + L"\\inplace.jpg").content, start.at(kTop + L"\\inplace.jpg").content);
}

TEST_F(UndoTest, SimulatedUndoDecidesEveryItemAndWritesNothing) {
    const std::string start = Describe(Snapshot());
    ASSERT_TRUE(Run().ok());
    const std::string after = Describe(Snapshot());
    UndoReport report;
    // The simulated undo reports all eight items and a complete result but leaves the volume as
    // the run left it.
    ASSERT_EQ(UndoLastRun(*fs, kJournals, report, /*simulate=*/true), err::kSuccess);
    EXPECT_EQ(report.items.size(), 8u);
    EXPECT_TRUE(report.complete());
    EXPECT_EQ(Describe(Snapshot()), after);
    // The journal is not marked undone: the real undo follows.
    ASSERT_EQ(Undo(report), err::kSuccess);
    EXPECT_EQ(Describe(Snapshot()), start);
}

// The progress call counts exactly the items the walk deals with: one the
// run found gone (no name journaled) is neither reported nor in the total,
// so the count ends at the total.
TEST_F(UndoTest, ProgressReportsEveryItemOnceInTheOrderOfTheWalk) {
    const std::string start = Describe(Snapshot());
    ASSERT_TRUE(Run().ok());
    JournalFolder folder(*fs, kJournals);
    std::vector<JournalRecord> records;
    // Reads the records of the journal the run just wrote, the newest one not yet undone.
    ASSERT_EQ(ReadJournal(*fs, folder.PathOf(folder.NewestNotUndone()), records), err::kSuccess);
    // An extra Intent record for a path that was never on the volume; it must appear neither in
    // the progress calls nor in their total.
    JournalRecord gone;
    gone.type = RecordType::Intent;
    gone.sequence = 1000;
    gone.facts.path = kTop + L"\gone.txt";
    records.push_back(gone);

    struct Call {
        size_t done, total;
        std::wstring path;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    // The records are undone for real (simulate false), and the callback gets done, total and path
    // for each item.
    const UndoReport report = UndoRecords(*fs, records, kJournals, false,
                                          [&](size_t done, size_t total, const std::wstring& path) {
                                              calls.push_back({done, total, path});
                                          });
    std::vector<Call> expected;
    for (const UndoItemResult& r : report.items)
        expected.push_back({expected.size() + 1, report.items.size(), r.path});
    EXPECT_EQ(report.items.size(), 8u);
    EXPECT_EQ(calls, expected);
    // The extra record did not stop the rest from being restored.
    EXPECT_EQ(Describe(Snapshot()), start);
}

// What real files under Wine cannot show: compression put back, the FAT
// family's coarse stamps (a stamp the volume rounded is not a change) and a
// network share's paths.
TEST_F(UndoTest, CompressionFatStampsAndSharesOnTheInMemoryVolume) {
    // Each case builds a one-file volume of its own: root and fileSystem choose the volume,
    // compress asks the run to compress, and drift shifts stamps after the run.
    const struct Case {
        const char* what;
        std::wstring root, fileSystem;
        bool compress, drift;
        UndoOutcome outcome;
    } cases[] = {
        {"compression", L"C:", L"NTFS", true, false, UndoOutcome::Restored},
        {"FAT rounding", L"F:", L"FAT32", false, true, UndoOutcome::Restored},
        {"NTFS drift", L"G:", L"NTFS", false, true, UndoOutcome::ChangedSince},
        {"share", L"\\\\server\\share", L"NTFS", false, false, UndoOutcome::Restored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs = std::make_unique<MemoryFileSystem>(&clock);
        fs->addVolume(c.root, c.fileSystem);
        // Journals stay on C:, so any other root needs a C: volume beside it.
        if (c.root != L"C:") fs->addVolume(L"C:", L"NTFS");  // the journal's
        photos = std::make_unique<PhotoStore>(*fs);
        const std::wstring dir = c.root + L"\\Dir", file = dir + L"\\x.txt";
        fs->addFolder(dir);
        // Two of the stamps carry 12,345,670 extra ticks, 1.234567 s, a fraction finer than the
        // FAT steps named below.
        fs->addFile(
            file, "x", attr::kArchive,
            EntryTimes{{130000000012345670ull}, {130100000000000000ull}, {130200000012345670ull}});
        const test::Entry start = *fs->entry(file);
        fi = TFI{};
        fo = TFO{};
        fi.F_SubDir = true;
        fi.F_DateTime = true;
        fi.F_ModifiedToggle = true;
        fi.F_ModifiedList = 15;
        fi.F_OffsetHour = 1;
        fi.F_NameList = name_case::NameExtUpper;
        if (c.compress) fi.F_Compress = cbChecked;
        env.F_IntItems = {dir};
        ASSERT_TRUE(Run().ok());
        // lastFailure is printed when the file was not changed.
        ASSERT_EQ(env.F_RunFISuccess, 1u) << std::string(lastFailure.begin(), lastFailure.end());
        const std::wstring renamed = dir + L"\\X.TXT";
        if (c.compress) ASSERT_TRUE(fs->entry(renamed)->attributes & attr::kCompressed);
        if (c.drift) {
            // What a FAT volume does to stamps: the modified time to 2 s,
            // the creation time to 10 ms.
            test::Entry now = *fs->entry(renamed);
            // 50,000 ticks is 5 ms and 15,000,000 ticks is 1.5 s, both below the 10 ms and 2 s
            // steps, so on FAT32 the undo takes them as rounding and restores, while on NTFS the
            // same shift counts as a change.
            FileTime created{now.created.ticks + 50'000}, modified{now.modified.ticks + 15'000'000};
            ErrorCode e;
            fs->openItem(renamed, share::kNone, e)->setTimes(&created, nullptr, &modified);
        }
        UndoReport report;
        ASSERT_EQ(Undo(report), err::kSuccess);
        // The report is searched by the original path with case folded, since report paths may
        // carry the run's upper-case name.
        const auto item = std::find_if(
            report.items.begin(), report.items.end(),
            [&](const UndoItemResult& r) { return SamePath(r.path, file); });
        ASSERT_NE(item, report.items.end());
        EXPECT_EQ(item->outcome, c.outcome);
        // A refused item keeps the run's state, so only restored ones are compared with start.
        if (c.outcome != UndoOutcome::Restored) continue;
        const test::Entry now = *fs->entry(file);
        EXPECT_EQ(now.name, start.name);
        EXPECT_EQ(now.attributes, start.attributes);
        EXPECT_EQ(now.created, start.created);
        EXPECT_EQ(now.modified, start.modified);
    }
}

TEST_F(UndoTest, TheWalkLeavesTheJournalFolderAlone) {
    // The journal lies inside the selected tree; the run renames everything
    // else to upper case, but not the journal folder or its files.
    const std::wstring journals = kTop + L"\\Undo";
    fs->addFolder(journals);
    ASSERT_TRUE(Run(kDefaultPhotoCopyCap, journals).ok());
    EXPECT_EQ(env.F_RunFISuccess + env.F_RunFOSuccess, 8u);
    // The journal folder keeps its mixed-case name although everything else was upper-cased.
    EXPECT_EQ(fs->entry(journals)->name, L"Undo");
    const auto names = JournalFolder(*fs, journals).Journals();
    ASSERT_EQ(names.size(), 1u);
    // The single journal's name begins with "run-".
    EXPECT_EQ(names[0].rfind(L"run-", 0), 0u);
    UndoReport report;
    // journals here is not kJournals, so UndoLastRun is called directly rather than through Undo.
    ASSERT_EQ(UndoLastRun(*fs, journals, report), err::kSuccess);
    EXPECT_TRUE(report.complete());
}

// 20,000 items must fit in 10 MB: 2,000 of them (the in-memory volume grows
// a file by copying it) within a tenth.
TEST_F(UndoTest, ItemsAreJournaledWithoutASecondOpenOrSearch) {
    // Stamps and attributes only: the file ID comes through the handle the
    // stamp write opens, DONE's facts without a search on the path.
    fs = std::make_unique<MemoryFileSystem>(&clock);
    fs->addVolume(L"C:", L"NTFS");
    photos = std::make_unique<PhotoStore>(*fs);
    fs->addFile(kTop + L"\\a.txt", "alpha", attr::kArchive,
                {{130000000000000001ull}, {130000000000000003ull}, {130000000000000005ull}});
    fs->addFile(kTop + L"\\Sub\\b.txt", "bee", attr::kArchive);
    fi = TFI{};
    fo = TFO{};
    fi.F_SubDir = true;
    fi.F_DateTime = true;
    fi.F_ModifiedToggle = true;
    fi.F_ModifiedList = 15;
    fi.F_OffsetHour = 1;
    fi.F_Hidden = cbChecked;
    fo.F_DateTime = true;  // the selected folder too
    fo.F_ModifiedToggle = true;
    fo.F_ModifiedList = 15;
    fo.F_OffsetHour = 1;
    const std::string start = Describe(Snapshot());
    fs->resetCalls();
    ASSERT_TRUE(Run().ok());
    ASSERT_EQ(env.F_RunFISuccess, 2u);
    ASSERT_EQ(env.F_RunFOSuccess, 1u);
    // Three handle identities and three GetAttributesEx calls for three changed items (two files
    // plus the selected folder, as FISuccess 2 and FOSuccess 1 show), and no identity looked up by
    // path.
    EXPECT_EQ(fs->calls(test::Operation::FileIdentity), 0u);
    EXPECT_EQ(fs->calls(test::Operation::HandleIdentity), 3u);
    EXPECT_EQ(fs->calls(test::Operation::GetAttributesEx), 3u);

    // The records hold what a look-up would have read.
    const std::wstring journal = JournalFolder(*fs, kJournals).Journals().back();
    std::vector<JournalRecord> records;
    ASSERT_EQ(ReadJournal(*fs, kJournals + L"\\" + journal, records), err::kSuccess);
    size_t dones = 0;
    for (const auto& r : records) {
        // Only Intent and Done records hold item facts to compare; other types are skipped.
        if (r.type != RecordType::Intent && r.type != RecordType::Done) continue;
        ItemFacts now;
        // Each item is read now, after the run: an Intent's file ID and volume serial must match
        // the current ones, and a Done's facts must equal what the run left, apart from the ID
        // fields.
        ASSERT_EQ(ReadItemFacts(*fs, r.facts.path, now), err::kSuccess);
        if (r.type == RecordType::Intent) {
            EXPECT_TRUE(r.facts.idKnown);
            EXPECT_EQ(r.facts.fileId, now.fileId);
            EXPECT_EQ(r.facts.volumeSerial, now.volumeSerial);
        } else {
            ++dones;
            now.idKnown = false;  // DONE keeps INTENT's file ID
            now.volumeSerial = 0;
            now.fileId = 0;
            EXPECT_EQ(r.facts, now);
        }
    }
    // One Done per changed item, three in all.
    EXPECT_EQ(dones, 3u);

    UndoReport report;
    ASSERT_EQ(Undo(report), err::kSuccess);
    EXPECT_EQ(Describe(Snapshot()), start);
}

TEST_F(UndoTest, JournalTakesUnderFiveHundredBytesAnItem) {
    fs = std::make_unique<MemoryFileSystem>(&clock);
    fs->addVolume(L"C:", L"NTFS");
    photos = std::make_unique<PhotoStore>(*fs);
    // 20 folders × 100 files = 2,000 items under a long path, so the path length weighs on the
    // journal's size.
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 100; ++file)
            fs->addFile(L"C:\\Users\\someone\\Pictures\\Holidays 2023\\Day " +
                        std::to_wstring(folder) + L"\\IMG_" + std::to_wstring(100000 + file) +
                        L".txt");
    fi = TFI{};
    fo = TFO{};
    fi.F_SubDir = true;
    fi.F_DateTime = true;
    fi.F_ModifiedToggle = true;
    fi.F_ModifiedList = 15;
    fi.F_OffsetHour = 1;
    fi.F_NameList = name_case::NameExtLower;
    env.F_IntItems = {L"C:\\Users\\someone\\Pictures\\Holidays 2023"};
    // This recorder gets no photo cap, and photos.get() is not passed to the services.
    UndoRecorder recorder(*fs, clock, kJournals, 1);
    ProcessServices services{*fs, tz, clock, random, format, *photos, nullptr, nullptr, &recorder};
    TProcess process(fi, fo, env, services, {});
    ASSERT_TRUE(process.Execute().ok());
    ASSERT_EQ(env.F_RunFISuccess, 2000u);
    const auto journal = fs->entry(kJournals + L"\\" + recorder.journalName());
    ASSERT_TRUE(journal);
    // 2,000 × 500 = 1,000,000 bytes; the journal file must stay below that.
    EXPECT_LT(journal->content.size(), 2000u * 500) << journal->content.size();
}

}  // namespace
}  // namespace korv
