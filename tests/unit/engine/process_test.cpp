// The run driver on the in-memory volume: walk, counting, filters, stamps,
// attributes, names, simulation, failures.
#include "engine/process.h"

#include <gtest/gtest.h>

#include <map>

#include "core/path_parts.h"
#include "engine/date_stamps.h"
#include "engine/failure_reason.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_time_zone.h"
#include "tests/support/test_dates.h"

namespace korv {
namespace {

using test::EntryTimes;
using test::MemoryFileSystem;
using test::Operation;

// Fixed-width digits make the texts of two values compare in time order as strings, which the
// random test relies on; values DecodeDateTime refuses read "undecodable".
std::string Text(TDateTime value) {
    SystemTime st;
    if (!DecodeDateTime(value, st)) return "undecodable";
    char buf[64];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", st.year, st.month, st.day,
             st.hour, st.minute, st.second, st.milliseconds);
    return buf;
}

// Copies each wide character into one char, for failure messages.
std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Records the calls of one log view into a shared journal, so that the order
// of the two views shows.
struct Journal {
    // Each line is the view's letter and the call's state; an item call adds ok or failed and the
    // item name, such as "M1 ok C:\Root".
    std::vector<std::string> lines;
    std::vector<std::wstring> reasons;  // of the failed items, as the main window gets them
};
// Journals every Log_Messages call: state 0 opens a run, 1 reports one item and 2 closes it, as
// the expected lines show.
class RecordingView : public RunListener {
public:
    RecordingView(const char* id, Journal& journal, TEnv& env)
        : id_(id), journal_(journal), env_(env) {}
    void Log_Messages(int state) override {
        std::string line = id_ + std::to_string(state);
        // The process fills F_LogSuccess and F_LogName in the shared env before it calls the
        // views, so the line reads them from there.
        if (state == 1) line += (env_.F_LogSuccess ? " ok " : " failed ") + Narrow(env_.F_LogName);
        journal_.lines.push_back(line);
        // Only the main view keeps the reason, so each failure is recorded once although both
        // views are called.
        if (state == 1 && !env_.F_LogSuccess && id_ == "M")
            journal_.reasons.push_back(FailReasonText(english_, env_.F_LogReason));
        // The hook runs after the line is journaled, so a cancel or a throw from it still leaves
        // the item's line behind.
        if (onItem && state == 1) onItem();
    }
    std::function<void()> onItem;

private:
    std::string id_;
    Journal& journal_;
    TEnv& env_;
    // Resolved without a catalogue, which gives the English texts the expected reasons are written
    // in.
    TMessages english_ = ResolveMessages(nullptr);
};

class FakePhotoSource : public PhotoDateSource {
public:
    std::map<std::wstring, PhotoDateReading> readings;
    PhotoDateReading ReadPhotoDate(const std::wstring& path) override {
        auto it = readings.find(path);
        // A path with no reading gets a default PhotoDateReading.
        return it == readings.end() ? PhotoDateReading{} : it->second;
    }
};

// Stands in for the photo store: writes into the file like it, so the
// modified stamp moves to "now" as a real write does.
class FakePhotoWriter : public PhotoDateWriter {
public:
    FakePhotoWriter(FileSystem& fs, FakePhotoSource& source) : fs_(fs), source_(source) {}
    std::vector<std::pair<std::wstring, TDateTime>> writes;
    bool fail = false;
    bool rewrite = false;    // a new file beside the photo takes its place
    uint32_t untouched = 0;  // untouched:: flags every result reports
    // Records the new value of a photo whose one date tag holds its reading.
    PhotoWriteResult WritePhotoDate(const std::wstring& path,
                                    const PhotoDateMapping& newValueOf) override {
        // The failure still reports the untouched flags, so the note shows on a failed item too.
        if (fail) return {PhotoFailure::FileSystem, err::kDiskFull, untouched};
        ErrorCode error;
        // With rewrite set, the byte goes into a new file beside the photo that then replaces it,
        // which changes the folder's entries.
        const std::wstring target = rewrite ? path + L".new" : path;
        auto file = fs_.openFile(target, FileAccess::ReadWrite, share::kNone,
                                 rewrite ? Disposition::CreateNew : Disposition::OpenExisting,
                                 error);
        // The one byte written moves the modified stamp to the clock's time; the process must put
        // the stamps back afterwards for the tests to pass.
        if (!file || file->write("x", 1) != err::kSuccess) return {PhotoFailure::FileSystem, error};
        file.reset();
        if (rewrite && fs_.replaceFile(path, target) != err::kSuccess)
            return {PhotoFailure::FileSystem, 0};
        // The mapping is applied to the source's reading; a mapping that gives no value makes the
        // result OutOfRange and records no write.
        const std::optional<TDateTime> value = newValueOf(source_.ReadPhotoDate(path).value);
        if (!value) return {PhotoFailure::OutOfRange, 0};
        writes.emplace_back(path, *value);
        return {PhotoFailure::None, 0, untouched};
    }

private:
    FileSystem& fs_;
    FakePhotoSource& source_;
};

struct StartTimeFixed {
    // As a base class, this runs before any fixture member is built, so the start time is set
    // before the process can read it; the photo tests shift and copy this value.
    StartTimeFixed() { SetStartTimeForTesting(DT(2024, 1, 15, 9, 30, 0, 123)); }
};

class ProcessTest : public testing::Test, private StartTimeFixed {
protected:
    ProcessTest() {
        // The fourth field holds the day, as in FT, so the clock reads 2024-01-15 09:30.
        SystemTime now{2024, 1, 1, 15, 9, 30, 0, 0};
        FileTime utc;
        systemTimeToFileTime(now, utc);
        clock.setLocal(now);
        clock.setUtc(utc);
        fs.addVolume(L"C:", L"NTFS");
        fs.addVolume(L"D:", L"NTFS");
        // F: is FAT32 so that compression can be seen not to be tried there.
        fs.addVolume(L"F:", L"FAT32");
    }

    // Local calendar time to the file time the volume stores.
    FileTime FT(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        FileTime out;
        // A value the zone cannot convert fails the running test.
        EXPECT_TRUE(tz.localToUtc(SystemTime{y, mo, 0, d, h, mi, s, ms}, out));
        return out;
    }
    // The parameters follow the created, modified, accessed order DiskStamps reads back; the
    // braces pass accessed before modified, the order the EntryTimes aggregate takes them in.
    EntryTimes Times(FileTime c, FileTime m, FileTime a) { return {c, a, m}; }

    // The three stamps on disk as local text: created, modified, accessed.
    std::vector<std::string> DiskStamps(const std::wstring& path) {
        auto e = fs.entry(path);
        // A missing entry gives the single line "missing", so the comparison fails with a readable
        // value; each stamp the zone cannot convert reads "bad".
        if (!e) return {"missing"};
        std::vector<std::string> out;
        for (FileTime ft : {e->created, e->modified, e->accessed}) {
            TDateTime v;
            out.push_back(FileTimeToLocalDateTime(tz, ft, v) ? Text(v) : "bad");
        }
        return out;
    }

    RunOutcome Run(std::vector<std::wstring> items) {
        // The env, views and writer carry over between runs and only the journal is cleared, so
        // the exact counts checked after each run rely on Execute starting them afresh; the
        // callback passed to TProcess counts the pumps.
        env.F_IntItems = std::move(items);
        journal.lines.clear();
        journal.reasons.clear();
        ProcessServices services{fs, tz, clock, random, format, photos, &writer};
        TProcess process(fi, fo, env, services, {&mainView, &reportView}, [this] { ++pumps; });
        RunOutcome outcome = process.Execute();
        // Kept for the failure messages of the checks that follow.
        lastFailure = process.LastFailure();
        return outcome;
    }

    // The journal of the main window, which gets every call first.
    std::vector<std::string> MainLines() const {
        std::vector<std::string> out;
        for (const auto& l : journal.lines)
            if (l[0] == 'M') out.push_back(l.substr(1));
        return out;
    }

    test::ManualClock clock;
    test::CentralEuropeTimeZone tz;
    MemoryFileSystem fs{&clock};
    StandardRandom random;
    FixedDateFormat format;
    FakePhotoSource photos;
    FakePhotoWriter writer{fs, photos};
    TFI fi;
    TFO fo;
    TEnv env;
    Journal journal;
    RecordingView mainView{"M", journal, env};
    RecordingView reportView{"R", journal, env};
    int pumps = 0;
    std::wstring lastFailure;
};

// Entries are met in name order without regard to case (a.txt, Sub, z.txt), each folder before its
// contents. A selected folder is processed and counted even when neither option walks it, a
// selected file is processed whatever the options say, and an empty selection still opens and
// closes the run.
TEST_F(ProcessTest, WalkOrderAndCounting) {
    fs.addFile(L"C:\\Root\\a.txt");
    fs.addFile(L"C:\\Root\\Sub\\b.txt");
    fs.addFile(L"C:\\Root\\Sub\\Deep\\c.txt");
    fs.addFile(L"C:\\Root\\z.txt");
    fs.addFile(L"D:\\x.txt");
    fs.addFile(L"D:\\Dir\\y.txt");
    struct Case {
        std::vector<std::wstring> items;
        bool files, folders;
        std::vector<std::string> processed;
        uint32_t fileCount, folderCount;
    } cases[] = {
        {{L"C:\\Root"}, false, false, {"C:\\Root"}, 0, 1},
        {{L"C:\\Root"},
         true,
         false,
         {"C:\\Root", "C:\\Root\\a.txt", "C:\\Root\\Sub\\b.txt", "C:\\Root\\Sub\\Deep\\c.txt",
          "C:\\Root\\z.txt"},
         4,
         1},
        {{L"C:\\Root"}, false, true, {"C:\\Root", "C:\\Root\\Sub", "C:\\Root\\Sub\\Deep"}, 0, 3},
        {{L"C:\\Root"},
         true,
         true,
         {"C:\\Root", "C:\\Root\\a.txt", "C:\\Root\\Sub", "C:\\Root\\Sub\\b.txt",
          "C:\\Root\\Sub\\Deep", "C:\\Root\\Sub\\Deep\\c.txt", "C:\\Root\\z.txt"},
         4,
         3},
        // A drive root is walked but never processed or counted itself.
        {{L"D:\\"}, false, false, {}, 0, 0},
        {{L"D:\\"}, true, false, {"D:\\Dir\\y.txt", "D:\\x.txt"}, 2, 0},
        {{L"D:\\"}, false, true, {"D:\\Dir"}, 0, 1},
        // A selected file is processed once, whatever the options say.
        {{L"C:\\Root\\a.txt"}, true, true, {"C:\\Root\\a.txt"}, 1, 0},
        // Names are snapshot as stored on disk.
        {{L"c:\\root\\SUB\\B.TXT", L"C:\\Root\\z.txt"},
         false,
         false,
         {"c:\\root\\SUB\\b.txt", "C:\\Root\\z.txt"},
         2,
         0},
        {{}, true, true, {}, 0, 0},
    };
    for (const auto& c : cases) {
        fi.F_SubDir = c.files;
        fo.F_SubDir = c.folders;
        ASSERT_TRUE(Run(c.items).ok());
        // A clean run reads "0", one "1 ok" line per processed item in walk order, and "2".
        std::vector<std::string> expected{"0"};
        for (const auto& p : c.processed) expected.push_back("1 ok " + p);
        expected.push_back("2");
        EXPECT_EQ(MainLines(), expected) << testing::PrintToString(c.items);
        EXPECT_EQ(env.F_RunFISuccess, c.fileCount);
        EXPECT_EQ(env.F_RunFOSuccess, c.folderCount);
        EXPECT_EQ(env.F_RunFIFailed + env.F_RunFOFailed + env.F_RunFIExclude + env.F_RunFOExclude,
                  0u);
        EXPECT_FALSE(env.F_RunProcessing);
        // Every call reaches the main window first, then the report window.
        ASSERT_EQ(journal.lines.size() % 2, 0u);
        for (size_t i = 0; i < journal.lines.size(); i += 2) {
            EXPECT_EQ(journal.lines[i][0], 'M');
            // The report view gets the same text, so both views see the same env values for each
            // call.
            EXPECT_EQ(journal.lines[i + 1].substr(1), journal.lines[i].substr(1));
            EXPECT_EQ(journal.lines[i + 1][0], 'R');
        }
    }
}

// The link to an ancestor is processed as an item but not entered, since entering it would lead
// back into C:\Root; the link to a folder outside the walk is entered.
TEST_F(ProcessTest, FolderLinksAreProcessedButNeverLeadBackIntoTheWalk) {
    fs.addFile(L"C:\\Root\\a.txt");
    fs.addFile(L"C:\\Root\\Sub\\b.txt");
    fs.addLink(L"C:\\Root\\Sub\\Loop", L"C:\\Root");  // an ancestor
    fs.addFile(L"C:\\Elsewhere\\e.txt");
    fs.addLink(L"C:\\Root\\Other", L"C:\\Elsewhere");
    fi.F_SubDir = fo.F_SubDir = true;
    struct Case {
        const char* what;
        std::wstring item;
        std::function<void()> arrange;
        std::vector<std::string> processed;
    } cases[] = {
        {"a link to an ancestor is not entered, one to elsewhere is",
         L"C:\\Root",
         [] {},
         {"C:\\Root", "C:\\Root\\a.txt", "C:\\Root\\Other", "C:\\Root\\Other\\e.txt",
          "C:\\Root\\Sub", "C:\\Root\\Sub\\b.txt", "C:\\Root\\Sub\\Loop"}},
        // Walked through the link itself, the walk meets it again below.
        {"a selected link",
         L"C:\\Root\\Sub\\Loop",
         [] {},
         {"C:\\Root\\Sub\\Loop", "C:\\Root\\Sub\\Loop\\a.txt", "C:\\Root\\Sub\\Loop\\Other",
          "C:\\Root\\Sub\\Loop\\Other\\e.txt", "C:\\Root\\Sub\\Loop\\Sub",
          "C:\\Root\\Sub\\Loop\\Sub\\b.txt", "C:\\Root\\Sub\\Loop\\Sub\\Loop"}},
        {"a link that cannot be resolved is not entered",
         L"C:\\Root",
         [this] { fs.failNext(Operation::FinalPath, L"C:\\Root\\Other", err::kAccessDenied); },
         {"C:\\Root", "C:\\Root\\a.txt", "C:\\Root\\Other", "C:\\Root\\Sub", "C:\\Root\\Sub\\b.txt",
          "C:\\Root\\Sub\\Loop"}},
    };
    for (const auto& c : cases) {
        // Each case arranges the volume before its own run.
        c.arrange();
        ASSERT_TRUE(Run({c.item}).ok()) << c.what;
        std::vector<std::string> expected{"0"};
        for (const auto& p : c.processed) expected.push_back("1 ok " + p);
        expected.push_back("2");
        EXPECT_EQ(MainLines(), expected) << c.what;
    }
}

// Excluded items are counted but get no log line: a.tmp and c.TMP make the file count 2, and the
// excluded Temp folder is still walked, so b.txt inside it is processed.
TEST_F(ProcessTest, ExcludedItemsAreCountedOnlyAndExcludedFoldersStillWalked) {
    fs.addFile(L"C:\\Root\\Temp\\a.tmp");
    fs.addFile(L"C:\\Root\\Temp\\b.txt");
    fs.addFile(L"C:\\Root\\c.TMP");
    fi.F_SubDir = fo.F_SubDir = true;
    fi.F_Filter.F_Name = true;
    fi.F_Filter.F_NameList = {L"*.tmp"};
    fo.F_Filter.F_Name = true;
    fo.F_Filter.F_NameList = {L"*\\temp"};
    ASSERT_TRUE(Run({L"C:\\Root"}).ok());
    EXPECT_EQ(MainLines(),
              (std::vector<std::string>{"0", "1 ok C:\\Root", "1 ok C:\\Root\\Temp\\b.txt", "2"}));
    EXPECT_EQ(env.F_RunFIExclude, 2u);
    EXPECT_EQ(env.F_RunFOExclude, 1u);
    EXPECT_EQ(env.F_RunFISuccess, 1u);
    EXPECT_EQ(env.F_RunFOSuccess, 1u);
}

// The cancel is set from the main view while C:\A\1.txt is being reported. The rest of every walk
// is skipped, so C:\A\2.txt and the files under B and C are never reached, but B and C themselves
// are still processed.
TEST_F(ProcessTest, CancelStopsEveryWalkButNotTheSelectedItems) {
    for (const wchar_t* f : {L"A", L"B", L"C"}) {
        fs.addFile(std::wstring(L"C:\\") + f + L"\\1.txt");
        fs.addFile(std::wstring(L"C:\\") + f + L"\\2.txt");
    }
    fi.F_SubDir = true;
    mainView.onItem = [this] {
        if (env.F_LogName == L"C:\\A\\1.txt") env.F_RunCanceled = true;  // Cancel during the pump
    };
    ASSERT_TRUE(Run({L"C:\\A", L"C:\\B", L"C:\\C"}).ok());
    EXPECT_EQ(MainLines(), (std::vector<std::string>{"0", "1 ok C:\\A", "1 ok C:\\A\\1.txt",
                                                     "1 ok C:\\B", "1 ok C:\\C", "2"}));
    EXPECT_TRUE(env.F_RunCanceled);
    EXPECT_EQ(env.F_RunFISuccess, 1u);
    EXPECT_EQ(env.F_RunFOSuccess, 3u);
    EXPECT_GT(pumps, 0);
}

// Traced on the created row: codes 2, 3 and 4 take the modified, accessed and photo values; 5, 6
// and 7 take the created, modified and accessed stamps; 8 takes the photo date read from the file;
// 15 moves the file's own stamp by one day, from 2011-02-03 to 2011-02-04. Codes 0 and 1 keep it,
// while code 1 on the modified row takes the created value.
TEST_F(ProcessTest, FileStampsFromEveryDateSource) {
    const std::wstring path = L"C:\\P\\photo.jpg";
    fs.addFile(path, "jpeg", attr::kArchive,
               Times(FT(2011, 2, 3, 14, 15, 16, 250), FT(2012, 3, 4, 5, 6, 7, 500),
                     FT(2013, 4, 5, 6, 7, 8)));
    photos.readings[path] = {true, true, DT(2010, 1, 2, 3, 4, 5)};
    fi.F_DateTime = true;
    fi.F_CreatedValue = DT(2020, 5, 17, 8, 30);
    fi.F_ModifiedValue = DT(2021, 6, 18, 9, 31);
    fi.F_AccessedValue = DT(2022, 7, 19, 10, 32);
    fi.F_PhotoValue = DT(2019, 8, 20, 11, 33);
    fi.F_PhotoDate = fi.F_PhotoTime = true;
    fi.F_OffsetDay = 1;
    const std::string c0 = "2011-02-03 14:15:16.000", m0 = "2012-03-04 05:06:07.000",
                      a0 = "2013-04-05 06:07:08.000";
    struct Case {
        int stamp;  // 0 created, 1 modified, 2 accessed
        int code;
        std::string expected;
    } cases[] = {
        {0, 0, c0},
        {0, 1, c0},
        {0, 2, "2021-06-18 09:31:00.000"},
        {0, 3, "2022-07-19 10:32:00.000"},
        {0, 4, "2019-08-20 11:33:00.000"},
        {0, 5, c0},
        {0, 6, m0},
        {0, 7, a0},
        {0, 8, "2010-01-02 03:04:05.000"},
        {0, 15, "2011-02-04 14:15:16.250"},
        {1, 1, "2020-05-17 08:30:00.000"},
        {1, 5, c0},
        {1, 8, "2010-01-02 03:04:05.000"},
        {2, 6, m0},
        {2, 15, "2013-04-06 06:07:08.000"},
        // Folder codes mean nothing on the file page.
        {0, 9, c0},
        {1, 12, m0},
        {2, 14, a0},
    };
    for (const auto& c : cases) {
        // Added again for each case, so every row starts from the same three stamps.
        fs.addFile(path, "jpeg", attr::kArchive,
                   Times(FT(2011, 2, 3, 14, 15, 16, 250), FT(2012, 3, 4, 5, 6, 7, 500),
                         FT(2013, 4, 5, 6, 7, 8)));
        // Every row in advanced mode; only the tested one has a code.
        fi.F_CreatedToggle = fi.F_ModifiedToggle = fi.F_AccessedToggle = fi.F_PhotoToggle = true;
        // Rows with code 0 keep their stamp, so each case changes at most one.
        fi.F_CreatedList = c.stamp == 0 ? c.code : 0;
        fi.F_ModifiedList = c.stamp == 1 ? c.code : 0;
        fi.F_AccessedList = c.stamp == 2 ? c.code : 0;
        ASSERT_TRUE(Run({path}).ok());
        ASSERT_EQ(env.F_RunFISuccess, 1u) << lastFailure;
        std::vector<std::string> expected{c0, m0, a0};
        expected[c.stamp] = c.expected;
        // Offsets keep the milliseconds until the write drops them.
        for (auto& e : expected) e.replace(20, 3, "000");
        EXPECT_EQ(DiskStamps(path), expected) << "stamp " << c.stamp << " code " << c.code;
    }
}

// Folder codes traced: on the created row, 10 and 11 take the modified and accessed values; 9
// takes the created value on the modified row; 12, 13 and 14 take the created, modified and
// accessed stamps. With -1 month, code 15 moves 2011-03-31 to 2011-02-28, the last day of the
// shorter month.
TEST_F(ProcessTest, FolderStampsFromEveryDateSource) {
    const std::wstring path = L"C:\\Folder";
    fo.F_DateTime = true;
    fo.F_CreatedValue = DT(2020, 5, 17, 8, 30);
    fo.F_ModifiedValue = DT(2021, 6, 18, 9, 31);
    fo.F_AccessedValue = DT(2022, 7, 19, 10, 32);
    fo.F_OffsetMonth = -1;
    const std::string c0 = "2011-03-31 14:15:16.000", m0 = "2012-03-04 05:06:07.000",
                      a0 = "2013-04-05 06:07:08.000";
    struct Case {
        int stamp, code;
        std::string expected;
    } cases[] = {
        {0, 10, "2021-06-18 09:31:00.000"},
        {0, 11, "2022-07-19 10:32:00.000"},
        {0, 9, c0},
        {0, 13, m0},
        {0, 14, a0},
        {0, 15, "2011-02-28 14:15:16.000"},
        {1, 9, "2020-05-17 08:30:00.000"},
        {1, 12, c0},
        {2, 13, m0},
        {0, 2, c0},
        {1, 5, m0},  // file codes mean nothing here
    };
    for (const auto& c : cases) {
        // Added again for each case, so the stamps start as c0, m0 and a0.
        fs.addFolder(path, 0,
                     Times(FT(2011, 3, 31, 14, 15, 16, 250), FT(2012, 3, 4, 5, 6, 7),
                           FT(2013, 4, 5, 6, 7, 8)));
        fo.F_CreatedToggle = fo.F_ModifiedToggle = fo.F_AccessedToggle = true;
        fo.F_CreatedList = c.stamp == 0 ? c.code : 0;
        fo.F_ModifiedList = c.stamp == 1 ? c.code : 0;
        fo.F_AccessedList = c.stamp == 2 ? c.code : 0;
        ASSERT_TRUE(Run({path}).ok());
        ASSERT_EQ(env.F_RunFOSuccess, 1u) << lastFailure;
        std::vector<std::string> expected{c0, m0, a0};
        expected[c.stamp] = c.expected;
        EXPECT_EQ(DiskStamps(path), expected) << "stamp " << c.stamp << " code " << c.code;
    }
}

TEST_F(ProcessTest, PhotoDates) {
    const std::wstring path = L"C:\\P\\a.jpg";
    const EntryTimes times = Times(FT(2011, 2, 3, 4, 5, 6), FT(2012, 3, 4, 5, 6, 7),
                                   FT(2013, 4, 5, 6, 7, 8));
    fi.F_DateTime = true;
    fi.F_CreatedDate = fi.F_CreatedTime = fi.F_ModifiedDate = fi.F_ModifiedTime = false;
    fi.F_AccessedDate = fi.F_AccessedTime = false;

    // A date with milliseconds is written back without them, even with every
    // photo option off; the stamps written before are put back afterwards.
    fs.addFile(path, "jpeg", attr::kArchive, times);
    photos.readings[path] = {true, true, DT(2010, 1, 2, 3, 4, 5, 600)};
    // The clock moves a minute so that the fake write's new modified stamp differs from every
    // stamp that must come back.
    clock.advance(60'000);
    ASSERT_TRUE(Run({path}).ok());
    ASSERT_EQ(writer.writes.size(), 1u);
    // The .600 reading is written as 03:04:05.000, and the log shows the same whole second.
    EXPECT_EQ(Text(writer.writes[0].second), "2010-01-02 03:04:05.000");
    EXPECT_EQ(DiskStamps(path),
              (std::vector<std::string>{"2011-02-03 04:05:06.000", "2012-03-04 05:06:07.000",
                                        "2013-04-05 06:07:08.000"}));
    EXPECT_EQ(env.F_LogPhotoDT_N, FormatLogDateTime(format, DT(2010, 1, 2, 3, 4, 5)));

    EXPECT_EQ(env.F_LogNote, L"");

    // Dates the photo write leaves as they are make the item's note, on
    // success and on failure; the next item starts without one.
    writer.untouched = untouched::kMakerNoteDates;
    photos.readings[path] = {true, true, DT(2010, 1, 2, 3, 4, 5, 600)};
    ASSERT_TRUE(Run({path}).ok());
    EXPECT_EQ(env.F_LogNote, L"dates left unchanged: maker-note dates");
    writer.fail = true;
    Run({path});
    EXPECT_FALSE(env.F_LogSuccess);
    EXPECT_EQ(env.F_LogNote, L"dates left unchanged: maker-note dates");
    writer.fail = false;
    writer.untouched = 0;
    Run({path});
    EXPECT_EQ(env.F_LogNote, L"");
    writer.writes.clear();

    // A whole-second date that does not change is not written.
    writer.writes.clear();
    photos.readings[path] = {true, true, DT(2010, 1, 2, 3, 4, 5)};
    ASSERT_TRUE(Run({path}).ok());
    // The value already has whole seconds, so the write would change nothing and is skipped.
    EXPECT_TRUE(writer.writes.empty());

    // A date outside the accepted window keeps its photo date and is no source.
    fs.addFile(path, "jpeg", attr::kArchive, times);
    photos.readings[path] = {true, false, 0};
    fi.F_PhotoToggle = true;
    fi.F_PhotoList = 15;
    fi.F_OffsetYear = 1;
    fi.F_ModifiedToggle = true;
    // Code 8 takes the photo date, so with no usable reading the modified stamp stays where it
    // was.
    fi.F_ModifiedList = 8;
    ASSERT_TRUE(Run({path}).ok());
    EXPECT_EQ(env.F_RunFISuccess, 1u);
    EXPECT_TRUE(writer.writes.empty());
    EXPECT_EQ(DiskStamps(path)[1], "2012-03-04 05:06:07.000");
    EXPECT_EQ(env.F_LogPhotoDT_O, L"-");  // the placeholder is never shown as a photo date
    EXPECT_EQ(env.F_LogPhotoDT_N, L"-");

    // A photo taken at the very moment the program started is a date like
    // any other: it is shifted, and it is the source of code 8.
    fs.addFile(path, "jpeg", attr::kArchive, times);
    photos.readings[path] = {true, true, StartTime()};
    // The one-year offset keeps the date's .123 on the photo write, while code 8 puts the photo
    // date on the modified stamp, which drops the milliseconds on disk.
    ASSERT_TRUE(Run({path}).ok());
    EXPECT_EQ(env.F_RunFISuccess, 1u) << lastFailure;
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(Text(writer.writes[0].second), "2025-01-15 09:30:00.123");
    EXPECT_EQ(DiskStamps(path)[1], "2024-01-15 09:30:00.000");
    EXPECT_EQ(env.F_LogPhotoDT_O, FormatLogDateTime(format, StartTime()));

    // A refused photo write fails the item and writes no attributes.
    photos.readings[path] = {true, true, DT(2010, 1, 2, 3, 4, 5)};
    writer.fail = true;
    fi.F_Hidden = cbChecked;
    ASSERT_TRUE(Run({path}).ok());
    EXPECT_EQ(env.F_RunFIFailed, 1u);
    // The reason carries the store's kind of failure and the system's error.
    EXPECT_EQ(journal.reasons,
              std::vector<std::wstring>{L"photo date: the file could not be read or written, "
                                        L"error 112, There is not enough space on the disk."});
    EXPECT_EQ(fs.entry(path)->attributes & attr::kHidden, 0u);
}

// Read-only stays while hidden is cleared, and the modified stamp still moves by two hours on the
// read-only file; the log's six letters change only in the hidden place.
TEST_F(ProcessTest, AttributesAndTheWriteOrder) {
    const std::wstring path = L"C:\\d\\file.txt";
    fs.addFile(path, "x", attr::kReadOnly | attr::kHidden | attr::kArchive,
               Times(FT(2011, 1, 1), FT(2012, 1, 1), FT(2013, 1, 1)));
    fi.F_Hidden = cbUnchecked;
    fi.F_DateTime = true;
    fi.F_ModifiedToggle = true;
    fi.F_ModifiedList = 15;
    fi.F_OffsetHour = 2;
    ASSERT_TRUE(Run({path}).ok());
    EXPECT_EQ(env.F_RunFISuccess, 1u) << lastFailure;
    EXPECT_EQ(fs.entry(path)->attributes, attr::kReadOnly | attr::kArchive);
    EXPECT_EQ(DiskStamps(path)[1], "2012-01-01 02:00:00.000");
    EXPECT_EQ(env.F_LogAttributes_O, L"RHA---");
    EXPECT_EQ(env.F_LogAttributes_N, L"R-A---");
    EXPECT_EQ(env.F_LogModifiedDT_N, FormatLogDateTime(format, DT(2012, 1, 1, 2)));

    // Compression on NTFS goes through the handle; on FAT nothing is tried.
    fi = TFI{};
    fi.F_Compress = cbChecked;
    fi.F_Index = cbChecked;
    fs.addFile(L"F:\\f.txt");
    ASSERT_TRUE(Run({path, L"F:\\f.txt"}).ok());
    EXPECT_EQ(env.F_RunFISuccess, 2u) << lastFailure;
    EXPECT_EQ(fs.entry(path)->attributes,
              attr::kReadOnly | attr::kArchive | attr::kCompressed | attr::kNotContentIndexed);
    // The log fields hold the run's last item, F:\f.txt, which has only the archive bit.
    EXPECT_EQ(env.F_LogAttributes_N, L"--A---");
    // On FAT the file keeps its bits and still counts as a success.
    EXPECT_EQ(fs.entry(L"F:\\f.txt")->attributes, attr::kArchive);
}

// Simulation logs what would be written: the new attributes, the upper-case name for code 32 and
// the created value. The file on disk keeps its name, attributes and stamps, and being held open
// does not fail the item.
TEST_F(ProcessTest, SimulationWritesNothingAndCountsSuccess) {
    const std::wstring path = L"C:\\d\\File.txt";
    fs.addFile(path, "x", attr::kReadOnly, Times(FT(2011, 1, 1), FT(2012, 1, 1), FT(2013, 1, 1)));
    fs.holdOpen(path, share::kNone);  // would fail a real run
    fi.F_Hidden = cbChecked;
    fi.F_NameList = 32;
    fi.F_DateTime = true;
    fi.F_CreatedDate = fi.F_CreatedTime = true;
    fi.F_CreatedValue = DT(2000, 2, 2, 2, 2, 2);
    env.F_RunSimulate = true;
    ASSERT_TRUE(Run({path}).ok());
    EXPECT_EQ(env.F_RunFISuccess, 1u);
    const auto e = fs.entry(path);
    EXPECT_EQ(e->name, L"File.txt");
    EXPECT_EQ(e->attributes, attr::kReadOnly);
    EXPECT_EQ(DiskStamps(path)[0], "2011-01-01 00:00:00.000");
    EXPECT_EQ(env.F_LogAttributes_N, L"RH----");
    EXPECT_EQ(env.F_LogCase_N, L"FILE.TXT");
    EXPECT_EQ(env.F_LogCreatedDT_N, FormatLogDateTime(format, DT(2000, 2, 2, 2, 2, 2)));
}

// Each case fails f.txt at one step and checks that its name and attributes are as before and that
// next.txt still succeeds; the reason is the step's label with the error number and the system
// text.
TEST_F(ProcessTest, FailuresLeaveTheItemAsItWas) {
    const std::wstring path = L"C:\\d\\f.txt";
    const std::wstring held =
        L"time stamps: error 32, The process cannot access the file because it is being used by "
        L"another process.";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> options;
        std::wstring reason;
    } cases[] = {
        {"held open", [&] { fs.holdOpen(path, share::kRead); }, [&] { fi.F_DateTime = true; },
         held},
        // The stamps are written through a handle that shares nothing.
        {"held open by a reader that shares everything",
         [&] { fs.holdOpen(path, share::kRead | share::kWrite | share::kDelete); },
         [&] { fi.F_DateTime = true; }, held},
        {"time write refused", [&] { fs.failNext(Operation::SetTimes, path, err::kAccessDenied); },
         [&] { fi.F_DateTime = true; }, L"time stamps: error 5, Access is denied."},
        {"compression refused",
         [&] { fs.failNext(Operation::SetCompression, path, err::kNotSupported); },
         [&] { fi.F_Compress = cbChecked; },
         L"compression: error 50, The request is not supported."},
        {"attribute write refused",
         [&] { fs.failNext(Operation::SetAttributes, path, err::kAccessDenied); },
         [&] { fi.F_Hidden = cbChecked; }, L"attributes: error 5, Access is denied."},
        {"offset beyond the calendar",
         [&] {
             fs.addFile(path, "x", attr::kReadOnly | attr::kArchive,
                        Times(FT(9990, 1, 1), FT(2012, 1, 1), FT(2013, 1, 1)));
         },
         [&] {
             fi.F_DateTime = true;
             fi.F_CreatedToggle = true;
             fi.F_CreatedList = 15;
             // 9990 plus ten years lies past the calendar's end, so the reason carries the
             // calendar sentence and no error number.
             fi.F_OffsetYear = 10;
         },
         L"time stamps: a new time stamp lies outside the calendar"},
        {"rename refused", [&] { fs.failNext(Operation::Move, path, err::kAccessDenied); },
         [&] {
             fi.F_NameList = 30;
             fi.F_DateTime = true;
         },
         L"name case: error 5, Access is denied."},
    };
    for (const auto& c : cases) {
        // The previous case's hold is released, and the file is added again with its first stamps
        // and attributes.
        fi = TFI{};
        fs.release(path);
        fs.addFile(path, "x", attr::kReadOnly | attr::kArchive,
                   Times(FT(2011, 1, 1), FT(2012, 1, 1), FT(2013, 1, 1)));
        fs.addFile(L"C:\\d\\next.txt");
        c.arrange();
        c.options();
        ASSERT_TRUE(Run({path, L"C:\\d\\next.txt"}).ok()) << c.name;
        EXPECT_EQ(env.F_RunFIFailed, 1u) << c.name;
        EXPECT_EQ(env.F_RunFISuccess, 1u) << c.name;  // the run goes on
        // Index 1 follows the opening "0", so it is f.txt's line.
        EXPECT_EQ(MainLines()[1], "1 failed C:\\d\\f.txt") << c.name;
        EXPECT_EQ(journal.reasons, std::vector<std::wstring>{c.reason}) << c.name;
        const auto e = fs.entry(path);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->name, L"f.txt") << c.name;
        EXPECT_EQ(e->attributes, attr::kReadOnly | attr::kArchive) << c.name;
    }
}

// Neither missing item is walked. Both count as failed folders, and the reasons come from the
// attributes step: error 2 for C:\Gone and error 3 for the file below it, whose folder is missing.
TEST_F(ProcessTest, MissingRootFailsAndIsNotWalked) {
    fi.F_SubDir = fo.F_SubDir = true;
    ASSERT_TRUE(Run({L"C:\\Gone", L"C:\\Gone\\x.txt"}).ok());
    EXPECT_EQ(MainLines(), (std::vector<std::string>{"0", "1 failed C:\\Gone",
                                                     "1 failed C:\\Gone\\x.txt", "2"}));
    EXPECT_EQ(env.F_RunFOFailed, 2u);
    EXPECT_EQ(journal.reasons,
              (std::vector<std::wstring>{
                  L"attributes: error 2, The system cannot find the file specified.",
                  L"attributes: error 3, The system cannot find the path specified."}));
}

TEST_F(ProcessTest, CaseChangesAreVerifiedOnDisk) {
    // The volume ignores renames that change only case, so the process must check the name on disk
    // and go through a temporary name that ends in .kvcase and a number.
    fs.setIgnoresCaseOnlyRename(true);
    fs.addFile(L"C:\\Data\\Old\\Report.Final.TXT");
    fs.addFile(L"C:\\Data\\Old\\Inner\\x.txt");
    // Code 34 lower-cases only the extension, turning Report.Final.TXT into Report.Final.txt; code
    // 30 upper-cases the folder's whole name, turning Old into OLD.
    fi.F_NameList = 34;
    fi.F_SubDir = true;
    fo.F_NameList = 30;
    fo.F_SubDir = true;
    ASSERT_TRUE(Run({L"C:\\Data\\Old"}).ok()) << lastFailure;
    EXPECT_EQ(env.F_RunFIFailed + env.F_RunFOFailed, 0u) << lastFailure;
    // Only the folder's own name changes on disk; the walk goes on under the
    // converted path.
    EXPECT_EQ(fs.entry(L"C:\\Data")->name, L"Data");
    EXPECT_EQ(fs.entry(L"C:\\Data\\Old")->name, L"OLD");
    EXPECT_EQ(fs.entry(L"C:\\Data\\Old\\Inner")->name, L"INNER");
    EXPECT_EQ(fs.entry(L"C:\\Data\\Old\\Report.Final.TXT")->name, L"Report.Final.txt");
    // An item is logged under the name it had before its own change, as Inner and Report.Final.TXT
    // show.
    EXPECT_EQ(MainLines(),
              (std::vector<std::string>{"0", "1 ok C:\\Data\\Old", "1 ok C:\\DATA\\OLD\\Inner",
                                        "1 ok C:\\DATA\\OLD\\INNER\\x.txt",
                                        "1 ok C:\\DATA\\OLD\\Report.Final.TXT", "2"}));
    // No temporary name is left behind.
    FindData entry;
    ErrorCode error;
    auto search = fs.findFirst(L"C:\\Data\\Old\\*.kvcase*", entry, error);
    EXPECT_EQ(search, nullptr);

    // When the fallback cannot finish, the original name stays.
    fs.addFile(L"C:\\e\\Name.txt");
    fi.F_NameList = 35;
    // The move out of the temporary name fails, and the file still ends up under its first name.
    fs.failNext(Operation::Move, L"C:\\e\\Name.txt.kvcase0", err::kAccessDenied);
    ASSERT_TRUE(Run({L"C:\\e\\Name.txt"}).ok());
    EXPECT_EQ(env.F_RunFIFailed, 1u);
    // The lookup ignores case, so it finds the entry stored as Name.txt.
    EXPECT_EQ(fs.entry(L"C:\\e\\name.txt")->name, L"Name.txt");
}

TEST_F(ProcessTest, MalformedMaskEndsTheRunWithItsPosition) {
    fs.addFile(L"C:\\d\\a.txt");
    fi.F_Filter.F_Name = true;
    fi.F_Filter.F_NameList = {L"*.txt", L"C:\\d\\[ab"};
    const RunOutcome outcome = Run({L"C:\\d\\a.txt"});
    EXPECT_FALSE(outcome.ok());
    // The error quotes the refused entry and the one-based position of its bracket, here the sixth
    // character.
    EXPECT_NE(outcome.error.find(L"\"C:\\d\\[ab\" at position 6"), std::wstring::npos)
        << Narrow(outcome.error);
    // The run is refused before any item, so each view gets only the opening and closing calls.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"M0", "R0", "M2", "R2"}));
    EXPECT_FALSE(env.F_RunProcessing);
    // A list that is switched off is not looked at.
    fi.F_Filter.F_Name = false;
    EXPECT_TRUE(Run({L"C:\\d\\a.txt"}).ok());
}

TEST_F(ProcessTest, AnErrorThatEscapesAStepEndsTheRunWithItsText) {
    fs.addFile(L"C:\\d\\a.txt");
    fs.addFile(L"C:\\d\\b.txt");
    // Throws from the main view's first item call, before the report view gets that call and
    // before b.txt is reached.
    mainView.onItem = [] {
        throw std::runtime_error(
            "Datei \xC3\xBC"
            "ber \xE2\x82\xAC");
    };
    const RunOutcome outcome = Run({L"C:\\d\\a.txt", L"C:\\d\\b.txt"});
    // The message is decoded as UTF-8 into the wide error text, after a fixed prefix.
    EXPECT_EQ(outcome.error, L"The run ended early: Datei \u00FCber \u20AC");
    // The run still ends with its closing call, and the window is idle again.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"M0", "R0", "M1 ok C:\\d\\a.txt", "M2", "R2"}));
    EXPECT_FALSE(env.F_RunProcessing);
}

TEST_F(ProcessTest, RandomStampsKeepTheirOrderAndFollowTheSeed) {
    for (int i = 0; i < 20; ++i) fs.addFile(L"C:\\r\\" + std::to_wstring(i) + L".txt");
    fi.F_SubDir = true;
    fi.F_DateTime = true;
    fi.F_CreatedToggle = fi.F_ModifiedToggle = fi.F_AccessedToggle = true;
    // Code 16 draws each stamp between 1700-01-01 00:00:00 and 2015-12-31 23:59:59, bounds built
    // from the day of each date field and the time of each time field.
    fi.F_CreatedList = fi.F_ModifiedList = fi.F_AccessedList = 16;
    fi.F_RandomDateMin = DT(1700, 1, 1);
    fi.F_RandomTimeMin = DT(1700, 1, 1);
    fi.F_RandomDateMax = DT(2015, 12, 31);
    fi.F_RandomTimeMax = DT(2000, 1, 1, 23, 59, 59);
    auto collect = [&] {
        std::vector<std::vector<std::string>> all;
        for (int i = 0; i < 20; ++i)
            all.push_back(DiskStamps(L"C:\\r\\" + std::to_wstring(i) + L".txt"));
        return all;
    };
    ASSERT_TRUE(Run({L"C:\\r"}).ok());
    EXPECT_EQ(env.F_RunFISuccess, 20u) << lastFailure;
    const auto first = collect();
    bool late = false;
    for (const auto& s : first) {
        // Fixed-width text compares in time order, so these checks hold the created, modified and
        // accessed draws in ascending order for each file.
        EXPECT_LE(s[0], s[1]);
        EXPECT_LE(s[1], s[2]);
        EXPECT_GE(s[0], "1700-01-01");
        EXPECT_LE(s[2], "2015-12-31 23:59:59");
        // At least one draw after 1900 shows that the range is not cut short.
        late = late || s[0] > "1900";
    }
    EXPECT_TRUE(late) << "draws cover the whole span";
    ASSERT_TRUE(Run({L"C:\\r"}).ok());
    EXPECT_EQ(collect(), first) << "the same counter gives the same draws";
    // One millisecond on the clock changes the draws, while an unchanged clock repeats them.
    clock.advance(1);
    ASSERT_TRUE(Run({L"C:\\r"}).ok());
    EXPECT_NE(collect(), first);
}

// The stamp is in July and the clock in January; writing it back through local time must use the
// offset of the stamp's own date, or the instant would move by the difference.
TEST_F(ProcessTest, SummerStampWrittenBackInWinterKeepsItsInstant) {
    const std::wstring path = L"C:\\s.txt";
    FileTime summer;
    // Converted as it stands, without the zone.
    ASSERT_TRUE(systemTimeToFileTime(SystemTime{2015, 7, 0, 1, 10, 0, 0, 0}, summer));
    fs.addFile(path, "x", attr::kArchive, {summer, summer, summer});
    fi.F_DateTime = true;
    // Every stamp is kept, so the instants on disk must equal the ones the file had.
    fi.F_CreatedDate = fi.F_CreatedTime = fi.F_ModifiedDate = fi.F_ModifiedTime = false;
    fi.F_AccessedDate = fi.F_AccessedTime = false;
    ASSERT_TRUE(Run({path}).ok());
    EXPECT_EQ(fs.entry(path)->modified, summer);
    EXPECT_EQ(fs.entry(path)->created, summer);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// A folder's stamps are written again after everything inside it is done:
// a rename or a photo rewrite inside it changes its entries, and with them
// its modified time.
TEST_F(ProcessTest, FolderStampsStayAsWrittenAfterTheChangesInsideIt) {
    const std::wstring folder = L"C:\\F";
    const EntryTimes times = Times(FT(2011, 1, 1), FT(2012, 1, 1), FT(2013, 1, 1));
    struct Case {
        const char* what;
        std::vector<std::wstring> items;
        bool walk;
        std::function<void()> options;
    } cases[] = {
        {"a file renamed by the walk", {folder}, true, [&] { fi.F_NameList = 35; }},
        {"a photo rewritten by the walk",
         {folder},
         true,
         [&] {
             // With rewrite set, the fake writer puts a new file in the folder in place of the
             // photo.
             writer.rewrite = true;
             fi.F_DateTime = true;
             fi.F_PhotoToggle = true;
             fi.F_PhotoList = 15;
         }},
        {"a selected file inside the selected folder",
         {folder, folder + L"\\Name.TXT"},
         false,
         [&] { fi.F_NameList = 35; }},
    };
    for (const auto& c : cases) {
        fi = TFI{};
        fo = TFO{};
        writer.rewrite = false;
        fs.addFolder(folder, 0, times);
        fs.addFile(folder + L"\\Name.TXT", "x", attr::kArchive, times);
        fs.addFile(folder + L"\\photo.jpg", "jpeg", attr::kArchive, times);
        photos.readings[folder + L"\\photo.jpg"] = {true, true, DT(2010, 1, 2, 3, 4, 5)};
        c.options();
        // In the third case nothing is walked; the file inside is processed only because it is
        // selected.
        fi.F_SubDir = fo.F_SubDir = c.walk;
        fi.F_OffsetDay = 1;
        fo.F_DateTime = true;
        fo.F_ModifiedToggle = true;
        fo.F_ModifiedList = 15;
        fo.F_OffsetDay = 1;
        clock.advance(60'000);  // the entries change at a time of their own
        ASSERT_TRUE(Run(c.items).ok()) << c.what;
        ASSERT_EQ(env.F_RunFIFailed + env.F_RunFOFailed, 0u)
            << c.what << ": " << Narrow(lastFailure);
        ASSERT_GE(env.F_RunFISuccess, 1u) << c.what;
        // The modified stamp stays at 2012-01-01 plus one day, although the entries changed a
        // minute later on the clock.
        EXPECT_EQ(DiskStamps(folder)[1], "2012-01-02 00:00:00.000") << c.what;
    }
    // After the last case, the selected Name.TXT carries code 35's name, name.txt.
    EXPECT_EQ(fs.entry(folder + L"\\name.txt")->name, L"name.txt");
}

}  // namespace
}  // namespace korv
