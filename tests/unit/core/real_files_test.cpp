// The intake on real files through the Win32 file system (under Wine in
// this project's bench): names as stored, sizes, hidden bits, long paths.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/intake.h"
#include "core/path_parts.h"
#include "sys/win32/win32_file_system.h"
#include "sys/win32/win32_time_zone.h"
#include "tests/unit/core/core_doubles.h"

namespace korv {
namespace {

// Each test works in a folder of its own under the temporary directory, removed before and after,
// through the Win32 file system and time zone.
class RealFiles : public ::testing::Test {
protected:
    void SetUp() override {
        SetStartTimeForTesting(test::At(2025, 6, 15, 10, 20, 30));
        // The counter gives each test within one run a distinct folder name, and leftovers from an
        // earlier run are removed before the folder is created.
        static int serial = 0;
        folder = std::filesystem::temp_directory_path().wstring();
        if (folder.back() == L'\\') folder.pop_back();
        folder += L"\\korv-core-" + std::to_wstring(++serial);
        removeTree(folder);
        ASSERT_EQ(fs.createDirectory(folder), err::kSuccess);
    }
    void TearDown() override { removeTree(folder); }

    // Through the file system under test, which reaches paths of any length.
    void removeTree(const std::wstring& path) {
        FindData entry;
        ErrorCode e = err::kSuccess;
        std::vector<FindData> entries;
        if (auto search = fs.findFirst(path + L"\\*", entry, e)) {
            do entries.push_back(entry);
            while (search->next(entry));
        }
        for (const FindData& d : entries) {
            // The . and .. entries name this folder and its parent, and descending into them would
            // leave the tree.
            if (d.name == L"." || d.name == L"..") continue;
            const std::wstring full = path + L"\\" + d.name;
            // Attributes are reset to normal first, since a read-only entry cannot be deleted.
            fs.setAttributes(full, attr::kNormal);
            if (d.attributes & attr::kDirectory)
                removeTree(full);
            else
                fs.deleteFile(full);
        }
        fs.removeDirectory(path);
    }

    void write(const std::wstring& path, std::string_view bytes) {
        ErrorCode e = err::kSuccess;
        // CreateAlways creates the file or empties one that exists.
        auto f = fs.openFile(path, FileAccess::ReadWrite, share::kNone, Disposition::CreateAlways,
                             e);
        ASSERT_TRUE(f) << "error " << e;
        ASSERT_EQ(f->write(bytes.data(), bytes.size()), err::kSuccess);
    }

    std::wstring folder;
    Win32FileSystem fs;
    Win32TimeZone tz;
    test::CannedPhotoDates photos;
    SnapshotServices services{fs, tz, photos};
};

TEST_F(RealFiles, IntakeCountsMergesAndTakesLongPathsWhole) {
    const std::wstring alpha = folder + L"\\Alpha.TXT";
    const std::wstring beta = folder + L"\\beta.txt";
    const std::wstring sub = folder + L"\\Sub";
    write(alpha, "0123456789");
    write(beta, "abc");
    ASSERT_EQ(fs.setAttributes(beta, attr::kHidden | attr::kArchive), err::kSuccess);
    ASSERT_EQ(fs.createDirectory(sub), err::kSuccess);
    std::wstring deep = folder;
    for (int i = 0; i < 4; ++i) {
        deep += L"\\" + std::wstring(70, static_cast<wchar_t>(L'p' + i));
        ASSERT_EQ(fs.createDirectory(deep), err::kSuccess);
    }
    deep += L"\\long.txt";
    // Four directories of 70 characters push the full path past 259.
    ASSERT_GT(deep.size(), 259u);
    write(deep, "12345");

    TEnv env;
    TFI fi;
    TFO fo;
    // The first path is written as alpha.txt, while the file is stored as Alpha.TXT.
    const std::wstring handover = L"0|" + folder + L"\\alpha.txt|" + beta + L"|" + sub + L"|" +
                                  deep + L"|";
    ASSERT_TRUE(TakeSelection(handover, env, fi, fo, services).ok());
    EXPECT_EQ(env.F_IntFINum, 3);
    EXPECT_EQ(env.F_IntFONum, 1);
    EXPECT_EQ(env.F_IntFIRoot, L"3 files are selected");
    EXPECT_EQ(env.F_IntFORoot, sub);
    EXPECT_EQ(env.F_IntItems.back(), deep);
    // 10 + 3 + 5 bytes, with Sub adding nothing; only beta is hidden, so H is grayed for files,
    // and the single folder shows its clear hidden bit.
    EXPECT_EQ(env.F_RunFISize, 18u);
    EXPECT_EQ(fi.F_Hidden, cbGrayed);
    EXPECT_EQ(fi.F_ReadOnly, cbUnchecked);
    EXPECT_EQ(fo.F_Hidden, cbUnchecked);
    std::wstring fsName;
    ASSERT_EQ(fs.volumeFileSystemName(DrivePart(folder) + L"\\", fsName), err::kSuccess);
    // The NTFS flag must match what the volume holding the temporary folder reports.
    EXPECT_EQ(env.F_IntNTFS, fsName == L"NTFS");

    // The snapshot gives the name as the disk stores it.
    env.CurInitialize(folder + L"\\ALPHA.txt", services);
    EXPECT_EQ(env.F_CurName, alpha);
    EXPECT_TRUE(env.F_CurIsFile);
    // The modified time is read from the disk rather than left at the start time.
    EXPECT_NE(env.F_CurModifiedValue, StartTime());
    env.CurInitialize(deep, services);
    EXPECT_TRUE(env.F_CurIsFile);
    EXPECT_EQ(env.F_CurSize, 5u);
}

}  // namespace
}  // namespace korv

#endif
