// The calls a run makes to the volume per item, for the common kinds of run,
// so that a change that adds a call shows up here.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "engine/process.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_time_zone.h"

namespace korv {
namespace {

using test::MemoryFileSystem;
using test::Operation;

class NoPhotos : public PhotoDateSource {
public:
    PhotoDateReading ReadPhotoDate(const std::wstring&) override { return {}; }
};

const std::map<Operation, const char*> kNames = {
    {Operation::FindFirst, "FindFirst"},
    {Operation::FindNext, "FindNext"},
    {Operation::Close, "Close"},
    {Operation::VolumeName, "VolumeName"},
    {Operation::GetAttributes, "GetAttributes"},
    {Operation::SetAttributes, "SetAttributes"},
    {Operation::OpenItem, "OpenItem"},
    {Operation::SetTimes, "SetTimes"},
    {Operation::SetCompression, "SetCompression"},
    {Operation::OpenFile, "OpenFile"},
    {Operation::Read, "Read"},
    {Operation::Move, "Move"},
    {Operation::FinalPath, "FinalPath"},
};

class CallCount : public testing::Test {
protected:
    CallCount() {
        SystemTime now{2024, 1, 1, 15, 9, 30, 0, 0};
        FileTime utc;
        systemTimeToFileTime(now, utc);
        clock.setLocal(now);
        clock.setUtc(utc);
        fs.addVolume(L"C:", L"NTFS");
        fi.F_SubDir = true;
    }

    // The calls of one run over a folder of `items` files (or empty
    // folders), by call.
    std::map<Operation, size_t> RunOver(int items, bool folders) {
        const std::wstring root = (folders ? L"C:\\D" : L"C:\\T") + std::to_wstring(items);
        fs.addFolder(root);
        for (int i = 0; i < items; ++i) {
            if (folders)
                fs.addFolder(root + L"\\d" + std::to_wstring(i));
            else
                fs.addFile(root + L"\\f" + std::to_wstring(i) + L".txt");
        }
        TEnv env;
        env.F_IntItems = {root};
        ProcessServices services{fs, tz, clock, random, format, photos, nullptr};
        TProcess process(fi, fo, env, services, {});
        fs.resetCalls();
        EXPECT_TRUE(process.Execute().ok());
        EXPECT_EQ(env.F_RunFIFailed + env.F_RunFOFailed, 0u)
            << std::string(process.LastFailure().begin(), process.LastFailure().end());
        std::map<Operation, size_t> out;
        for (const auto& [op, name] : kNames) out[op] = fs.calls(op);
        EXPECT_EQ(fs.openHandles(), 0u);
        return out;
    }

    // The calls that one more file (or folder) adds to a run, as
    // "Name=count" text.
    std::string PerItem(bool folders = false) {
        const auto one = RunOver(1, folders), three = RunOver(3, folders);
        std::ostringstream text;
        for (const auto& [op, name] : kNames) {
            const size_t extra = three.at(op) - one.at(op);
            EXPECT_EQ(extra % 2, 0u) << name;
            if (extra != 0) text << name << "=" << extra / 2 << " ";
        }
        return text.str();
    }

    test::ManualClock clock;
    test::CentralEuropeTimeZone tz;
    MemoryFileSystem fs{&clock};
    StandardRandom random;
    FixedDateFormat format;
    NoPhotos photos;
    TFI fi;
    TFO fo;
};

TEST_F(CallCount, PerFileForTheCommonRuns) {
    struct Case {
        const char* what;
        std::function<void(TFI&)> options;
        const char* calls;
    } cases[] = {
        {"attributes only", [](TFI& o) { o.F_Hidden = cbChecked; }, "SetAttributes=1 FindNext=1 "},
        {"stamps only",
         [](TFI& o) {
             o.F_DateTime = true;
             o.F_ModifiedToggle = true;
             o.F_ModifiedList = 15;
             o.F_OffsetHour = 1;
         },
         "OpenItem=1 SetTimes=1 FindNext=1 Close=1 "},
        {"attributes and stamps",
         [](TFI& o) {
             o.F_Hidden = cbChecked;
             o.F_DateTime = true;
             o.F_ModifiedToggle = true;
             o.F_ModifiedList = 15;
             o.F_OffsetHour = 1;
         },
         "SetAttributes=1 OpenItem=1 SetTimes=1 FindNext=1 Close=1 "},
        {"excluded by the name filter",
         [](TFI& o) {
             o.F_Hidden = cbChecked;
             o.F_Filter.F_Name = true;
             o.F_Filter.F_NameList = {L"*.txt"};
         },
         "FindNext=1 "},
    };
    for (const auto& c : cases) {
        fi = TFI{};
        fi.F_SubDir = true;
        c.options(fi);
        EXPECT_EQ(PerItem(), c.calls) << c.what;
    }
}

// A folder whose stamps change: its walk lists it, one handle writes its
// stamps, its own walk lists its entries, and a second handle writes its
// stamps again after that walk (listing it may have moved its access time).
TEST_F(CallCount, PerFolderWithNewStamps) {
    fo.F_SubDir = true;
    fo.F_DateTime = true;
    fo.F_ModifiedToggle = true;
    fo.F_ModifiedList = 15;
    fo.F_OffsetHour = 1;
    EXPECT_EQ(PerItem(true), "FindFirst=1 OpenItem=2 SetTimes=2 FindNext=3 Close=3 ");
}

}  // namespace
}  // namespace korv
