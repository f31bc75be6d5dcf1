// The in-memory volume must answer as the real file system does: one
// scenario runs on both, and every result is compared. Steps where Wine
// differs from Windows (archive bit, read-only as root, creation time,
// case-only renames) are left out here; the other tests in this folder
// probe those.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sys/win32/win32_file_system.h"
#include "tests/support/memory_file_system.h"
#include "tests/win/sys/temp_folder.h"

namespace korv::test {
namespace {

// One log entry. The defaulted == compares both the step name and its recorded result.
struct Step {
    std::string what;
    std::wstring result;
    bool operator==(const Step&) const = default;
};

// gtest finds this overload by argument-dependent lookup and uses it to show both Steps when a
// comparison fails.
void PrintTo(const Step& s, std::ostream* os) {
    *os << s.what << " -> " << testing::PrintToString(s.result);
}

// Runs one fixed sequence against fs, with every path under root, and logs each outcome as text in
// order. The two logs are compared index by index, so both runs must take the same branches. Steps
// depend on earlier ones: a.txt is written, then reopened, moved and replaced.
std::vector<Step> runScenario(FileSystem& fs, const std::wstring& root) {
    std::vector<Step> log;
    auto rec = [&](const std::string& what, ErrorCode e) {
        log.push_back({what, std::to_wstring(e)});
    };
    // Each entry is logged as name/size. The list is sorted because enumeration order may differ
    // between the two systems, and the findFirst error code is appended last.
    auto names = [&](const std::string& what, const std::wstring& pattern) {
        FindData d;
        ErrorCode e = 0;
        std::wstring out;
        auto s = fs.findFirst(root + pattern, d, e);
        std::vector<std::wstring> all;
        if (s) {
            do all.push_back(d.name + L"/" + std::to_wstring(d.size));
            while (s->next(d));
        }
        std::sort(all.begin(), all.end());
        for (const auto& n : all) out += n + L" ";
        log.push_back({what, out + L"error " + std::to_wstring(e)});
    };
    // The attribute value is logged as 0 on error, so a leftover value never enters the
    // comparison.
    auto attrs = [&](const std::string& what, const std::wstring& path) {
        uint32_t a = 0;
        const ErrorCode e = fs.getAttributes(root + path, a);
        log.push_back({what, std::to_wstring(e) + L":" + std::to_wstring(e ? 0 : a)});
    };
    // Shared by every open call through the reference capture. Each call overwrites it, so a step
    // must be logged right after its own open.
    ErrorCode e = 0;
    auto open = [&](const std::wstring& path, FileAccess a, uint32_t sh, Disposition d) {
        return fs.openFile(root + path, a, sh, d, e);
    };

    rec("mkdir", fs.createDirectory(root + L"\\Sub"));
    rec("mkdir existing, other case", fs.createDirectory(root + L"\\SUB"));
    rec("mkdir under a missing folder", fs.createDirectory(root + L"\\No\\X"));
    {
        auto f = open(L"\\a.txt", FileAccess::ReadWrite, share::kRead, Disposition::CreateNew);
        rec("create new", e);
        if (f) rec("write", f->write("hello", 5));
        open(L"\\a.txt", FileAccess::ReadWrite, share::kRead | share::kWrite,
             Disposition::OpenExisting);
        rec("second writer while shared for reading", e);
        auto r = open(L"\\A.TXT", FileAccess::Read, share::kRead | share::kWrite,
                      Disposition::OpenExisting);
        rec("second reader that lets others write", e);
        auto r2 = open(L"\\a.txt", FileAccess::Read, share::kRead | share::kWrite | share::kDelete,
                       Disposition::OpenExisting);
        rec("second reader that shares everything", e);
        // Neither f nor r shares delete, so this step and the move below record how both systems
        // treat a file held open without delete sharing.
        rec("delete while open", fs.deleteFile(root + L"\\a.txt"));
        rec("move while open", fs.moveFile(root + L"\\a.txt", root + L"\\z.txt"));
        ErrorCode ie = 0;
        fs.openItem(root + L"\\a.txt", share::kNone, ie);
        rec("item handle while shared for reading", ie);
    }
    open(L"\\a.txt", FileAccess::Read, share::kRead, Disposition::CreateNew);
    rec("create new over a file", e);
    open(L"\\missing.txt", FileAccess::Read, share::kRead, Disposition::OpenExisting);
    rec("open missing", e);
    open(L"\\No\\x.txt", FileAccess::Read, share::kRead, Disposition::OpenExisting);
    rec("open in a missing folder", e);
    open(L"\\Sub", FileAccess::Read, share::kRead, Disposition::OpenExisting);
    rec("open a folder for bytes", e);
    {
        // Seeking to 10 in the 5-byte file and writing 1 byte gives a size of 11. got starts at 99
        // so the log shows whether the read at the end resets it.
        auto f = open(L"\\a.txt", FileAccess::ReadWrite, share::kNone, Disposition::OpenExisting);
        rec("reopen", e);
        if (f) {
            rec("seek past the end", f->seek(10));
            rec("write past the end", f->write("!", 1));
            uint64_t size = 0;
            f->size(size);
            log.push_back({"size", std::to_wstring(size)});
            char buf[4];
            size_t got = 99;
            rec("read at the end", f->read(buf, sizeof buf, got));
            log.push_back({"bytes read at the end", std::to_wstring(got)});
        }
    }

    // Asks for the directory bit on a plain file; the following attrs step records what each
    // system keeps.
    rec("hide with the directory bit",
        fs.setAttributes(root + L"\\a.txt", attr::kHidden | attr::kArchive | attr::kDirectory));
    attrs("attributes", L"\\a.txt");
    attrs("folder attributes", L"\\Sub");
    attrs("missing", L"\\missing.txt");
    attrs("in a missing folder", L"\\No\\x.txt");
    rec("set attributes of missing", fs.setAttributes(root + L"\\missing.txt", attr::kHidden));

    {
        // Two bytes, so b.txt lists as b.txt/2 until it is replaced.
        auto b = open(L"\\b.txt", FileAccess::ReadWrite, share::kNone, Disposition::CreateAlways);
        rec("create always", e);
        if (b) b->write("bb", 2);
    }
    names("list all", L"\\*");
    names("list by extension", L"\\*.TXT");
    names("list a single name", L"\\B.txt");
    names("list without match", L"\\*.png");
    names("list a missing folder", L"\\No\\*");
    attrs("folder with a trailing backslash", L"\\Sub\\");
    attrs("dot components", L"\\Sub\\..\\.\\b.txt");
    rec("mkdir over a file", fs.createDirectory(root + L"\\b.txt"));
    open(L"\\No\\n.txt", FileAccess::ReadWrite, share::kNone, Disposition::CreateAlways);
    rec("create in a missing folder", e);
    rec("move a folder into itself", fs.moveFile(root + L"\\Sub", root + L"\\Sub\\In"));

    // B.TXT names the existing b.txt regardless of case, so this step records a move onto an
    // existing file. a.txt remains for the moves after it.
    rec("move onto an existing file", fs.moveFile(root + L"\\a.txt", root + L"\\B.TXT"));
    rec("move missing", fs.moveFile(root + L"\\missing.txt", root + L"\\c.txt"));
    rec("move into a missing folder", fs.moveFile(root + L"\\a.txt", root + L"\\No\\c.txt"));
    rec("move into a folder", fs.moveFile(root + L"\\a.txt", root + L"\\Sub\\a.txt"));
    rec("rmdir non-empty", fs.removeDirectory(root + L"\\Sub"));
    rec("rmdir a file", fs.removeDirectory(root + L"\\b.txt"));
    rec("rmdir missing", fs.removeDirectory(root + L"\\No"));
    rec("delete a folder", fs.deleteFile(root + L"\\Sub"));
    rec("delete missing", fs.deleteFile(root + L"\\missing.txt"));
    rec("delete in a missing folder", fs.deleteFile(root + L"\\No\\x.txt"));
    rec("replace with a missing replacement",
        fs.replaceFile(root + L"\\b.txt", root + L"\\gone.txt"));
    // The two listings that follow record what b.txt and Sub hold once the replace has run.
    rec("replace", fs.replaceFile(root + L"\\b.txt", root + L"\\Sub\\a.txt"));
    names("after replace", L"\\*.txt");
    names("replacement gone", L"\\Sub\\*");
    {
        // Both handles are reset before "unshared item", so that step meets no other open handle
        // on b.txt.
        const uint32_t all = share::kRead | share::kWrite | share::kDelete;
        ErrorCode ie = 0;
        auto reader = open(L"\\b.txt", FileAccess::Read, all, Disposition::OpenExisting);
        fs.openItem(root + L"\\b.txt", share::kNone, ie);
        rec("unshared item while a reader shares everything", ie);
        auto item = fs.openItem(root + L"\\b.txt", share::kRead | share::kWrite, ie);
        rec("sharing item while a reader shares everything", ie);
        reader.reset();
        item.reset();
        auto alone = fs.openItem(root + L"\\b.txt", share::kNone, ie);
        rec("unshared item", ie);
        open(L"\\b.txt", FileAccess::Read, all, Disposition::OpenExisting);
        rec("reader that shares everything while the unshared item is open", e);
        auto folder = fs.openItem(root + L"\\Sub", share::kNone, ie);
        rec("unshared folder item", ie);
        fs.openItem(root + L"\\Sub", share::kNone, ie);
        rec("second unshared folder item", ie);
    }
    // Whether Sub is empty here depends on the replace above; the next two steps log both outcomes
    // for comparison.
    rec("move a folder", fs.moveFile(root + L"\\Sub", root + L"\\Moved"));
    rec("rmdir empty", fs.removeDirectory(root + L"\\Moved"));
    names("end", L"\\*");
    return log;
}

TEST(VolumeModel, AnswersAsTheRealFileSystem) {
    TempFolder dir;
    Win32FileSystem real;
    const auto expected = runScenario(real, dir.path());
    // The first step is the mkdir of Sub. If it fails on the real system, the rest of that log
    // says nothing useful.
    ASSERT_EQ(expected.front(), (Step{"mkdir", L"0"})) << "the temp folder is not usable";

    MemoryFileSystem model;
    // The model gets a drive and a working folder so the same relative steps run under C:\Work\T.
    model.addVolume(L"C:", L"NTFS");
    model.addFolder(L"C:\\Work\\T");
    const auto got = runScenario(model, L"C:\\Work\\T");

    // Sizes are checked first so the loop below stays in range. Each step is compared with EXPECT,
    // so every differing step is reported, not just the first.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]);
}

}  // namespace
}  // namespace korv::test
