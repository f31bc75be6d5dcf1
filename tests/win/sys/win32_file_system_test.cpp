/*
 * Exercises Win32FileSystem against a fresh temp folder for each test: searches, attributes,
 * times, byte-level I/O, moves and replaces, paths longer than MAX_PATH, final paths and error
 * text. The Win32Files fixture owns a TempFolder and the file system, and its write, read, search,
 * stat and attributes helpers wrap calls that tests repeat. stat is a search that must find
 * exactly one entry. Where Wine answers differently from Windows, a test first probes for that
 * answer and skips instead of failing.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "sys/win32/win32_file_system.h"
#include "tests/win/sys/temp_folder.h"

namespace korv::test {
namespace {

class Win32Files : public testing::Test {
protected:
    // CreateAlways empties an existing file. An ASSERT failure here returns from this helper only,
    // but it still marks the test as failed.
    void write(const std::wstring& path, const std::string& content) {
        ErrorCode e = 0;
        auto f = fs.openFile(path, FileAccess::ReadWrite, share::kNone, Disposition::CreateAlways,
                             e);
        ASSERT_TRUE(f) << "error " << e;
        ASSERT_EQ(f->write(content.data(), content.size()), err::kSuccess);
    }
    // Reads at most 4096 bytes in one call, which covers the test content. On an open error it
    // returns a marker carrying the code, so a comparison failure shows it.
    std::string read(const std::wstring& path) {
        ErrorCode e = 0;
        auto f = fs.openFile(path, FileAccess::Read, share::kRead, Disposition::OpenExisting, e);
        if (!f) return "<error " + std::to_string(e) + ">";
        std::string s(4096, '\0');
        size_t got = 0;
        f->read(s.data(), s.size(), got);
        s.resize(got);
        return s;
    }
    // On failure the result is empty and e holds the code; on success e is whatever findFirst
    // left.
    std::vector<FindData> search(const std::wstring& pattern, ErrorCode& e) {
        std::vector<FindData> out;
        FindData d;
        auto s = fs.findFirst(pattern, d, e);
        if (!s) return out;
        do out.push_back(d);
        while (s->next(d));
        return out;
    }
    FindData stat(const std::wstring& path) {
        ErrorCode e = 0;
        auto found = search(path, e);
        EXPECT_EQ(found.size(), 1u) << "error " << e;
        // Returns a default FindData when nothing matched, so callers never index an empty vector.
        return found.empty() ? FindData{} : found.front();
    }
    uint32_t attributes(const std::wstring& path) {
        uint32_t a = 0;
        // If the call fails, the failure is recorded and the returned value is 0.
        EXPECT_EQ(fs.getAttributes(path, a), err::kSuccess);
        return a;
    }

    TempFolder dir;
    Win32FileSystem fs;
};

TEST_F(Win32Files, SearchListsDotEntriesFirstAndFiltersByPattern) {
    write(dir / L"a.txt", "abc");
    write(dir / L"Photo.JPG", "12345");
    ASSERT_EQ(fs.createDirectory(dir / L"Sub"), err::kSuccess);

    ErrorCode e = 0;
    auto all = search(dir / L"*", e);
    // Five entries: "." and ".." first, then the three created items in unspecified order, hence
    // the sort.
    ASSERT_EQ(all.size(), 5u) << "error " << e;
    EXPECT_EQ(all[0].name, L".");
    EXPECT_EQ(all[1].name, L"..");
    std::vector<std::wstring> rest;
    for (size_t i = 2; i < all.size(); ++i) rest.push_back(all[i].name);
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::wstring>{L"Photo.JPG", L"Sub", L"a.txt"}));

    auto jpgs = search(dir / L"*.jpg", e);
    ASSERT_EQ(jpgs.size(), 1u);
    EXPECT_EQ(jpgs[0].name, L"Photo.JPG");  // the name as stored
    EXPECT_EQ(jpgs[0].size, 5u);
    EXPECT_FALSE(jpgs[0].attributes & attr::kDirectory);
    EXPECT_TRUE(stat(dir / L"Sub").attributes & attr::kDirectory);

    // No match in an existing folder is kFileNotFound; a missing folder in the pattern is
    // kPathNotFound.
    search(dir / L"*.png", e);
    EXPECT_EQ(e, err::kFileNotFound);
    search(dir / L"Missing\\*", e);
    EXPECT_EQ(e, err::kPathNotFound);
}

TEST_F(Win32Files, VolumeNameOfTheTempFolder) {
    std::wstring name;
    // substr(0, 3) takes the drive root, such as "C:\", of the temp path.
    ASSERT_EQ(fs.volumeFileSystemName(dir.path().substr(0, 3), name), err::kSuccess);
    EXPECT_FALSE(name.empty());
}

TEST_F(Win32Files, HiddenSystemAndReadOnlyRoundTripOnFiles) {
    const std::wstring f = dir / L"f.txt";
    write(f, "x");
    const uint32_t bits[] = {attr::kHidden, attr::kSystem, attr::kReadOnly,
                             attr::kHidden | attr::kSystem | attr::kReadOnly};
    for (uint32_t b : bits) {
        // Each set includes the archive bit, and only the hidden, system and read-only bits are
        // compared, so whether archive stays set does not matter.
        ASSERT_EQ(fs.setAttributes(f, b | attr::kArchive), err::kSuccess);
        EXPECT_EQ(attributes(f) & (attr::kHidden | attr::kSystem | attr::kReadOnly), b) << b;
        EXPECT_EQ(stat(f).attributes & (attr::kHidden | attr::kSystem | attr::kReadOnly), b);
    }
    ASSERT_EQ(fs.setAttributes(f, attr::kNormal), err::kSuccess);
    EXPECT_EQ(attributes(f) & (attr::kHidden | attr::kSystem | attr::kReadOnly), 0u);

    ASSERT_EQ(fs.createDirectory(dir / L"D"), err::kSuccess);
    ASSERT_EQ(fs.setAttributes(dir / L"D", attr::kHidden), err::kSuccess);
    // For a folder the whole value is compared: the directory bit plus hidden and nothing else.
    EXPECT_EQ(attributes(dir / L"D"), attr::kDirectory | attr::kHidden);
}

TEST_F(Win32Files, ReadOnlyFileRefusesDelete) {
    const std::wstring f = dir / L"ro.txt";
    write(f, "x");
    ASSERT_EQ(fs.setAttributes(f, attr::kReadOnly), err::kSuccess);
    EXPECT_EQ(fs.deleteFile(f), err::kAccessDenied);
    ErrorCode e = 0;
    auto item = fs.openItem(f, share::kNone, e);
    // A successful open means the process can write read-only files, so the access-denied check
    // cannot apply.
    if (item) GTEST_SKIP() << "running as root, Wine opens read-only files for writing";
    EXPECT_EQ(e, err::kAccessDenied);
}

TEST_F(Win32Files, ArchiveBitCanBeCleared) {
    const std::wstring f = dir / L"a.txt";
    write(f, "x");
    ASSERT_EQ(fs.setAttributes(f, attr::kNormal), err::kSuccess);
    if (attributes(f) & attr::kArchive) GTEST_SKIP() << "Wine keeps the archive bit set";
    EXPECT_EQ(attributes(f), attr::kNormal);
}

TEST_F(Win32Files, CompressionAndIndexingBits) {
    const std::wstring f = dir / L"c.txt";
    write(f, "x");
    std::wstring fsName;
    ASSERT_EQ(fs.volumeFileSystemName(dir.path().substr(0, 3), fsName), err::kSuccess);
    ErrorCode e = 0;
    auto item = fs.openItem(f, share::kNone, e);
    ASSERT_TRUE(item) << e;
    // The compression result is checked only after the two skip probes, because both Wine and
    // non-NTFS volumes refuse it.
    const ErrorCode c = item->setCompression(true);
    ASSERT_EQ(fs.setAttributes(f, attr::kNotContentIndexed), err::kSuccess);
    const uint32_t a = attributes(f);
    if (c == err::kNotSupported && !(a & attr::kNotContentIndexed))
        GTEST_SKIP() << "Wine: FSCTL_SET_COMPRESSION fails with error 50 and 0x2000 is dropped";
    if (fsName != L"NTFS") GTEST_SKIP() << "the temp folder's volume is " << fsName << ", not NTFS";
    EXPECT_EQ(c, err::kSuccess);
    EXPECT_EQ(a & (attr::kCompressed | attr::kNotContentIndexed),
              attr::kCompressed | attr::kNotContentIndexed);
    ASSERT_EQ(item->setCompression(false), err::kSuccess);
    EXPECT_FALSE(attributes(f) & attr::kCompressed);
}

TEST_F(Win32Files, TimesRoundTripThroughAnItemHandle) {
    const std::wstring f = dir / L"t.txt";
    write(f, "x");
    ASSERT_EQ(fs.createDirectory(dir / L"Folder"), err::kSuccess);
    // FileTime values are counts of 100-nanosecond ticks, checked as whole numbers.
    const FileTime created{130'000'000'000'000'000ull};   // 2012
    const FileTime accessed{132'000'000'000'000'000ull};  // 2019
    const FileTime modified{131'000'000'000'000'000ull};  // 2016
    for (const std::wstring& path : {f, dir / L"Folder"}) {
        ErrorCode e = 0;
        auto item = fs.openItem(path, share::kNone, e);
        ASSERT_TRUE(item) << e;
        ASSERT_EQ(item->setTimes(&created, &accessed, &modified), err::kSuccess);
        // Times are read back after the handle closes, so the check sees them as they stand once
        // the handle is gone.
        item.reset();
        const FindData d = stat(path);
        EXPECT_EQ(d.modified, modified);
        EXPECT_EQ(d.accessed, accessed);
    }
    // A null stamp is left as it is.
    ErrorCode e = 0;
    auto item = fs.openItem(f, share::kNone, e);
    ASSERT_TRUE(item);
    const FileTime later{133'000'000'000'000'000ull};
    // Only the modified stamp is given, so the access time set in the loop must remain.
    ASSERT_EQ(item->setTimes(nullptr, nullptr, &later), err::kSuccess);
    item.reset();
    EXPECT_EQ(stat(f).accessed, accessed);
    EXPECT_EQ(stat(f).modified, later);
}

// Where reading moves the access time (Wine on the host's file system,
// Windows with last-access updates on), a read handle puts it back.
TEST_F(Win32Files, ReadingKeepsTheAccessAndModifiedTimes) {
    const FileTime accessed{126'000'000'000'000'000ull};  // 2000
    const FileTime modified{126'100'000'000'000'000ull};
    // The second pass makes the file read-only, so putting the times back must also work on a file
    // that refuses writing. Attributes are compared exactly, so the read must not change them
    // either.
    for (const uint32_t attributes : {attr::kArchive, attr::kReadOnly | attr::kArchive}) {
        SCOPED_TRACE(attributes);
        const std::wstring f = dir / (L"keep" + std::to_wstring(attributes) + L".bin");
        write(f, "some bytes to read");
        ErrorCode e = 0;
        auto item = fs.openItem(f, share::kNone, e);
        ASSERT_TRUE(item) << e;
        ASSERT_EQ(item->setTimes(nullptr, &accessed, &modified), err::kSuccess);
        item.reset();
        ASSERT_EQ(fs.setAttributes(f, attributes), err::kSuccess);

        // Another reader that shares reading only does not keep us out: the
        // right to write attributes takes no part in sharing.
        HANDLE other = CreateFileW(f.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        {
            auto r = fs.openFile(f, FileAccess::Read, share::kRead, Disposition::OpenExisting, e);
            ASSERT_TRUE(r) << "error " << e;
            char buf[64];
            size_t got = 0;
            ASSERT_EQ(r->read(buf, sizeof buf, got), err::kSuccess);
            EXPECT_EQ(std::string(buf, got), "some bytes to read");
            // The seek and the second read touch the file again; the times must still come back
            // once r closes at the end of the block.
            ASSERT_EQ(r->seek(5), err::kSuccess);
            ASSERT_EQ(r->read(buf, 5, got), err::kSuccess);
        }
        CloseHandle(other);
        const FindData d = stat(f);
        EXPECT_EQ(d.accessed, accessed);
        EXPECT_EQ(d.modified, modified);
        EXPECT_EQ(d.attributes, attributes);
    }
}

TEST_F(Win32Files, CreationTimeIsStored) {
    const std::wstring f = dir / L"c.txt";
    write(f, "x");
    ErrorCode e = 0;
    auto item = fs.openItem(f, share::kNone, e);
    ASSERT_TRUE(item) << e;
    const FileTime created{130'000'000'000'000'000ull}, modified{131'000'000'000'000'000ull};
    ASSERT_EQ(item->setTimes(&created, nullptr, &modified), err::kSuccess);
    item.reset();
    const FindData d = stat(f);
    // The skip applies only when the stored creation time is wrong and equals the modified time.
    if (d.created != created && d.created == d.modified)
        GTEST_SKIP() << "Wine does not store the creation time (reads back the modified time)";
    EXPECT_EQ(d.created, created);
}

TEST_F(Win32Files, ByteLevelReadWriteSeekTruncate) {
    const std::wstring p = dir / L"bytes.bin";
    ErrorCode e = 0;
    auto f = fs.openFile(p, FileAccess::ReadWrite, share::kRead, Disposition::CreateNew, e);
    ASSERT_TRUE(f) << e;
    ASSERT_EQ(f->write("hello world", 11), err::kSuccess);
    uint64_t at = 0;
    ASSERT_EQ(f->position(at), err::kSuccess);
    // Writing 11 bytes leaves the position at 11. A seek to 6 then reads the 5 bytes of "world",
    // and truncating at 5 leaves "hello".
    EXPECT_EQ(at, 11u);
    ASSERT_EQ(f->seek(6), err::kSuccess);
    char buf[32];
    size_t got = 0;
    ASSERT_EQ(f->read(buf, sizeof buf, got), err::kSuccess);
    EXPECT_EQ(std::string(buf, got), "world");
    ASSERT_EQ(f->seek(5), err::kSuccess);
    ASSERT_EQ(f->truncate(), err::kSuccess);
    ASSERT_EQ(f->flush(), err::kSuccess);
    uint64_t size = 0;
    ASSERT_EQ(f->size(size), err::kSuccess);
    EXPECT_EQ(size, 5u);

    EXPECT_FALSE(fs.openFile(p, FileAccess::Read, share::kRead, Disposition::CreateNew, e));
    EXPECT_EQ(e, err::kFileExists);
    // Our handle shares reading only: a second writer is refused.
    EXPECT_FALSE(fs.openFile(p, FileAccess::ReadWrite, share::kRead | share::kWrite,
                             Disposition::OpenExisting, e));
    EXPECT_EQ(e, err::kSharingViolation);
    f.reset();
    EXPECT_EQ(read(p), "hello");
    // A handle opened only for reading refuses to write, though the file itself allows it.
    auto r = fs.openFile(p, FileAccess::Read, share::kRead, Disposition::OpenExisting, e);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->write("x", 1), err::kAccessDenied);
    EXPECT_FALSE(fs.openFile(dir / L"none.bin", FileAccess::Read, share::kRead,
                             Disposition::OpenExisting, e));
    EXPECT_EQ(e, err::kFileNotFound);
}

TEST_F(Win32Files, MoveAndFolders) {
    write(dir / L"a.txt", "a");
    write(dir / L"b.txt", "b");
    // moveFile never overwrites, so moving onto an existing name fails with kAlreadyExists.
    EXPECT_EQ(fs.moveFile(dir / L"a.txt", dir / L"b.txt"), err::kAlreadyExists);
    ASSERT_EQ(fs.createDirectory(dir / L"D"), err::kSuccess);
    EXPECT_EQ(fs.createDirectory(dir / L"D"), err::kAlreadyExists);
    ASSERT_EQ(fs.moveFile(dir / L"a.txt", dir / L"D\\c.txt"), err::kSuccess);
    EXPECT_EQ(fs.removeDirectory(dir / L"D"), err::kDirNotEmpty);
    ASSERT_EQ(fs.moveFile(dir / L"D", dir / L"E"), err::kSuccess);
    EXPECT_EQ(read(dir / L"E\\c.txt"), "a");
    ASSERT_EQ(fs.deleteFile(dir / L"E\\c.txt"), err::kSuccess);
    EXPECT_EQ(fs.removeDirectory(dir / L"E"), err::kSuccess);
    // The folder E is gone, so the failure is on the path, not on the file.
    EXPECT_EQ(fs.deleteFile(dir / L"E\\c.txt"), err::kPathNotFound);
}

TEST_F(Win32Files, CaseOnlyRenameChangesTheStoredName) {
    write(dir / L"img.jpg", "x");
    ASSERT_EQ(fs.moveFile(dir / L"img.jpg", dir / L"IMG.JPG"), err::kSuccess);
    // The lowercase name still finds the file because lookups ignore case; only the stored
    // spelling tells whether the rename happened.
    const std::wstring stored = stat(dir / L"img.jpg").name;
    if (stored == L"img.jpg")
        GTEST_SKIP() << "Wine reports success for a case-only MoveFile and changes nothing";
    EXPECT_EQ(stored, L"IMG.JPG");
}

TEST_F(Win32Files, ReplaceFileKeepsTheReplacedAttributes) {
    const std::wstring target = dir / L"photo.jpg", temp = dir / L"photo.jpg.new";
    write(target, "old");
    write(temp, "new content");
    ASSERT_EQ(fs.setAttributes(target, attr::kHidden | attr::kArchive), err::kSuccess);
    // The target keeps its hidden bit while taking the replacement's content, and the
    // replacement's own name no longer exists.
    ASSERT_EQ(fs.replaceFile(target, temp), err::kSuccess);
    EXPECT_EQ(read(target), "new content");
    EXPECT_TRUE(attributes(target) & attr::kHidden);
    uint32_t a = 0;
    EXPECT_EQ(fs.getAttributes(temp, a), err::kFileNotFound);
    EXPECT_EQ(fs.replaceFile(target, dir / L"gone.new"), err::kFileNotFound);
}

TEST_F(Win32Files, PathsLongerThanMaxPath) {
    std::wstring deep = dir.path();
    // Each pass adds 39 characters, so the loop ends once deep reaches 300, at most 338. The 9
    // characters of "\\file.txt" then take the file well past 259.
    while (deep.size() < 300) {
        deep += L"\\a-rather-long-folder-name-for-the-test";
        ASSERT_EQ(fs.createDirectory(deep), err::kSuccess) << deep.size();
    }
    const std::wstring file = deep + L"\\file.txt";
    ASSERT_GT(file.size(), 259u);
    write(file, "deep");
    EXPECT_EQ(read(file), "deep");
    EXPECT_EQ(stat(file).size, 4u);
    ASSERT_EQ(fs.setAttributes(file, attr::kHidden), err::kSuccess);
    EXPECT_TRUE(attributes(file) & attr::kHidden);
    ErrorCode e = 0;
    EXPECT_TRUE(fs.openItem(file, share::kNone, e)) << e;
    ASSERT_EQ(fs.moveFile(file, deep + L"\\renamed.txt"), err::kSuccess);
    EXPECT_EQ(fs.deleteFile(deep + L"\\renamed.txt"), err::kSuccess);
    // Only the deepest folder is removed here; the outer ones are left to TempFolder, which
    // removes them through the verbatim prefix.
    EXPECT_EQ(fs.removeDirectory(deep), err::kSuccess);
}

// Final paths may spell letters in a different case than the input, so paths are compared after
// lowering every character.
std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(towlower(c));
    return s;
}

TEST_F(Win32Files, FinalPathOfFoldersAndFiles) {
    write(dir / L"f.txt", "x");
    ASSERT_EQ(fs.createDirectory(dir / L"Sub"), err::kSuccess);
    std::wstring base;
    // The answer must drop the verbatim prefix and match the temp path, ignoring case.
    ASSERT_EQ(fs.finalPath(dir.path(), base), err::kSuccess);
    EXPECT_EQ(base.rfind(L"\\\\?\\", 0), std::wstring::npos) << "prefix left on";
    EXPECT_EQ(Lower(base), Lower(dir.path()));

    std::wstring out;
    // A trailing backslash, another case and dot segments all resolve to the stored name under
    // base. A bare drive such as "C:" resolves to its root.
    ASSERT_EQ(fs.finalPath(dir / L"SUB\\", out), err::kSuccess);
    EXPECT_EQ(Lower(out), Lower(base + L"\\Sub"));
    ASSERT_EQ(fs.finalPath(dir / L"Sub\\..\\f.txt", out), err::kSuccess);
    EXPECT_EQ(Lower(out), Lower(base + L"\\f.txt"));
    ASSERT_EQ(fs.finalPath(dir.path().substr(0, 2), out), err::kSuccess);  // "C:" is the root
    EXPECT_EQ(Lower(out), Lower(dir.path().substr(0, 3)));
    // A missing last component gives kFileNotFound; a missing parent gives kPathNotFound.
    EXPECT_EQ(fs.finalPath(dir / L"missing", out), err::kFileNotFound);
    EXPECT_EQ(fs.finalPath(dir / L"No\\x", out), err::kPathNotFound);

    // Longer than MAX_PATH: the answer does not fit the first buffer.
    std::wstring deep = dir.path();
    while (deep.size() < 300) {
        deep += L"\\a-rather-long-folder-name-for-the-test";
        ASSERT_EQ(fs.createDirectory(deep), err::kSuccess);
    }
    const ErrorCode e = fs.finalPath(deep, out);
    if (e == err::kMoreData)
        GTEST_SKIP() << "Wine's GetFinalPathNameByHandleW answers ERROR_MORE_DATA past MAX_PATH "
                        "characters, whatever the buffer";
    ASSERT_EQ(e, err::kSuccess);
    // The expected path is base followed by the part of deep beyond the temp folder.
    EXPECT_EQ(Lower(out), Lower(base + deep.substr(dir.path().size())));
}

TEST_F(Win32Files, FinalPathResolvesAFolderLink) {
    ASSERT_EQ(fs.createDirectory(dir / L"Target"), err::kSuccess);
    const std::wstring link = dir / L"Link";
    // The test skips when the link cannot be made, and again below when the call succeeds but
    // leaves no reparse point. Either way it compares only a real link.
    if (!CreateSymbolicLinkW(link.c_str(), (dir / L"Target").c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /*allow unprivileged*/))
        GTEST_SKIP() << "folder links cannot be created here (CreateSymbolicLinkW error "
                     << GetLastError() << ")";
    const DWORD linkAttributes = GetFileAttributesW(link.c_str());
    if (linkAttributes == INVALID_FILE_ATTRIBUTES ||
        !(linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "CreateSymbolicLinkW reports success but makes no link (Wine's is a stub)";
    std::wstring target, resolved;
    ASSERT_EQ(fs.finalPath(dir / L"Target", target), err::kSuccess);
    ASSERT_EQ(fs.finalPath(link, resolved), err::kSuccess);
    // A link and its target must resolve to the same final path, ignoring case.
    EXPECT_EQ(Lower(resolved), Lower(target));
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

TEST(Win32ErrorText, TheSystemsOwnTextWithoutItsLineBreak) {
    Win32FileSystem fs;
    for (ErrorCode code : {err::kAccessDenied, err::kSharingViolation, err::kFileNotFound}) {
        // Each known code must give the system's text, longer than 5 characters and with no
        // carriage return or line feed.
        const std::wstring text = fs.errorText(code);
        EXPECT_GT(text.size(), 5u) << code;
        EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos) << code;
    }
    EXPECT_NE(fs.errorText(err::kAccessDenied), fs.errorText(err::kSharingViolation));
    // A code with no system text gives an empty string, not a fallback message.
    EXPECT_EQ(fs.errorText(0x2000FFFFu), L"") << "a code the system has no text for";
}

}  // namespace
}  // namespace korv::test
