/*
 * Checks the in-memory volume used by the engine and report tests against the Win32 file behaviour
 * it models. That covers wildcard matching, directory search with its dot entries, sharing modes,
 * read-only and hidden rules, folder links, attribute bits per file system, stamps, moves and
 * replaces, injected failures and per-operation call counts. Each test adds volumes first, builds
 * entries with addFile, addFolder and addLink, calls the FileSystem interface, then inspects
 * stored entries through fs.entry. Writes stamp entries with the ManualClock's UTC reading, so
 * tests compare against clock.utcNow().
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/manual_clock.h"
#include "tests/support/memory_file_system.h"

namespace korv::test {
namespace {

// findFirst yields the first match and next each further one until it returns false. If findFirst
// fails, the list is empty and error holds the code.
std::vector<std::wstring> list(FileSystem& fs, const std::wstring& pattern, ErrorCode& error) {
    std::vector<std::wstring> names;
    FindData d;
    auto search = fs.findFirst(pattern, d, error);
    if (!search) return names;
    do names.push_back(d.name);
    while (search->next(d));
    return names;
}

std::vector<std::wstring> list(FileSystem& fs, const std::wstring& pattern) {
    ErrorCode e = 0;
    return list(fs, pattern, e);
}

TEST(FindPattern, DosWildcardRules) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {L"*", L"photo.jpg", true},
        {L"*.*", L"README", true},
        {L"*.*", L"..", true},
        {L"*.jpg", L"PHOTO.JPG", true},
        {L"*.jpg", L"photo.jpeg", false},
        {L"*.", L"README", true},
        {L"*.", L"read.me", false},
        {L"IMG_??.jpg", L"img_12.jpg", true},
        {L"IMG_??.jpg", L"IMG_1.jpg", true},  // '?' before a dot may match nothing
        {L"IMG_??.jpg", L"IMG_123.jpg", false},
        {L"a?c", L"a.c", false},
        {L"photo", L"Photo", true},
        {L"photo", L"photo.jpg", false},
        {L"*a*.t?t", L"banana.txt", true},
        {L"*.tar.gz", L"x.tar.gz", true},
        {L"\x00e9t\x00e9.*", L"\x00c9T\x00c9.doc", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesFindPattern(c.pattern, c.name), c.matches)
            << "pattern " << testing::PrintToString(std::wstring(c.pattern)) << " name "
            << testing::PrintToString(std::wstring(c.name));
}

class MemoryVolume : public testing::Test {
protected:
    // An NTFS drive, a FAT32 drive and an NTFS UNC share, for the per-file-system and path-form
    // tests.
    void SetUp() override {
        fs.addVolume(L"C:", L"NTFS");
        fs.addVolume(L"F:", L"FAT32");
        fs.addVolume(L"\\\\server\\share", L"NTFS");
    }
    // The clock's UTC starts at a large fixed FileTime, so stamps left by writes differ from the
    // small values the tests store.
    ManualClock clock{{}, FileTime{133'000'000'000'000'000ull}};
    MemoryFileSystem fs{&clock};
};

TEST_F(MemoryVolume, SearchListsDotEntriesExceptAtTheRootAndReportsMissingPaths) {
    fs.addFile(L"C:\\Photos\\b.JPG", "12345");
    fs.addFile(L"C:\\Photos\\a.txt");
    fs.addFolder(L"C:\\Photos\\Sub");
    // Outside the root, "." and ".." come first, then names in case-insensitive order: a.txt,
    // b.JPG, Sub.
    EXPECT_EQ(list(fs, L"C:\\Photos\\*"),
              (std::vector<std::wstring>{L".", L"..", L"a.txt", L"b.JPG", L"Sub"}));
    EXPECT_EQ(list(fs, L"c:\\photos\\*.jpg"), std::vector<std::wstring>{L"b.JPG"});
    // The root lists no dot entries.
    EXPECT_EQ(list(fs, L"C:\\*"), std::vector<std::wstring>{L"Photos"});
    EXPECT_EQ(list(fs, L"\\\\SERVER\\share\\..\\share\\*"), std::vector<std::wstring>{});

    FindData d;
    ErrorCode e = 0;
    // A pattern with no wildcard finds its one entry and returns the stored spelling and size.
    auto one = fs.findFirst(L"C:\\PHOTOS\\B.jpg", d, e);
    ASSERT_TRUE(one);
    EXPECT_EQ(d.name, L"b.JPG");
    EXPECT_EQ(d.size, 5u);
    EXPECT_FALSE(one->next(d));

    // An existing folder with no match gives kFileNotFound, while a missing folder or an unknown
    // drive gives kPathNotFound.
    list(fs, L"C:\\Photos\\*.png", e);
    EXPECT_EQ(e, err::kFileNotFound);
    list(fs, L"C:\\Missing\\*", e);
    EXPECT_EQ(e, err::kPathNotFound);
    list(fs, L"Q:\\*", e);
    EXPECT_EQ(e, err::kPathNotFound);
}

TEST_F(MemoryVolume, FindDataCarriesStoredStampsReadsKeepThemAndWritesRestamp) {
    const EntryTimes t{FileTime{1}, FileTime{2}, FileTime{3}};
    fs.addFile(L"C:\\f.bin", "x", attr::kHidden, t);
    ErrorCode e = 0;
    {
        auto r = fs.openFile(L"C:\\f.bin", FileAccess::Read, share::kRead,
                             Disposition::OpenExisting, e);
        ASSERT_TRUE(r);
        char c = 0;
        size_t got = 0;
        ASSERT_EQ(r->read(&c, 1, got), err::kSuccess);
        ASSERT_EQ(got, 1u);
    }
    // The read through the handle left accessed and modified as they were stored.
    EXPECT_EQ(fs.entry(L"C:\\f.bin")->accessed, FileTime{2});
    EXPECT_EQ(fs.entry(L"C:\\f.bin")->modified, FileTime{3});

    auto f = fs.openFile(L"C:\\f.bin", FileAccess::ReadWrite, share::kNone,
                         Disposition::OpenExisting, e);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->seek(1000), err::kSuccess);  // writing past the end fills with zeros
    ASSERT_EQ(f->write("y", 1), err::kSuccess);
    // Closes the handle, so the search below sees the size and stamps left by the write.
    f.reset();
    FindData d;
    auto s = fs.findFirst(L"C:\\f.bin", d, e);
    ASSERT_TRUE(s);
    // seek(1000) plus one byte written gives 1001.
    EXPECT_EQ(d.size, 1001u);
    EXPECT_EQ(d.attributes, attr::kArchive | attr::kHidden);  // a write sets the archive bit
    EXPECT_EQ(d.created, FileTime{1});
    // The write stamped modified and accessed with the clock's UTC and kept created.
    EXPECT_EQ(d.modified, clock.utcNow());
    EXPECT_EQ(d.accessed, clock.utcNow());
    EXPECT_EQ(fs.entry(L"C:\\f.bin")->content[500], '\0');
}

TEST_F(MemoryVolume, ReadOnlyFilesRefuseWritesButFoldersIgnoreTheBit) {
    fs.addFile(L"C:\\ro.txt", "data", attr::kReadOnly);
    fs.addFolder(L"C:\\RoFolder", attr::kReadOnly);
    ErrorCode e = 0;
    // On a read-only file, both an unshared openItem and a read-write open are refused, but a
    // read-only open succeeds.
    EXPECT_FALSE(fs.openItem(L"C:\\ro.txt", share::kNone, e));
    EXPECT_EQ(e, err::kAccessDenied);
    EXPECT_FALSE(fs.openFile(L"C:\\ro.txt", FileAccess::ReadWrite, share::kRead,
                             Disposition::OpenExisting, e));
    EXPECT_EQ(e, err::kAccessDenied);
    EXPECT_TRUE(
        fs.openFile(L"C:\\ro.txt", FileAccess::Read, share::kRead, Disposition::OpenExisting, e));
    EXPECT_EQ(fs.deleteFile(L"C:\\ro.txt"), err::kAccessDenied);
    // The same bit on a folder does not block openItem.
    EXPECT_TRUE(fs.openItem(L"C:\\RoFolder", share::kNone, e));
    // CREATE_ALWAYS refuses to overwrite hidden or system files as well.
    fs.addFile(L"C:\\hidden.txt", "h", attr::kHidden);
    EXPECT_FALSE(fs.openFile(L"C:\\hidden.txt", FileAccess::ReadWrite, share::kNone,
                             Disposition::CreateAlways, e));
    EXPECT_EQ(e, err::kAccessDenied);

    // The delete succeeds only once the read-only bit is cleared.
    ASSERT_EQ(fs.setAttributes(L"C:\\ro.txt", attr::kNormal), err::kSuccess);
    EXPECT_EQ(fs.deleteFile(L"C:\\ro.txt"), err::kSuccess);
    EXPECT_FALSE(fs.exists(L"C:\\ro.txt"));
}

TEST_F(MemoryVolume, ItemsHeldOpenRefuseConflictingAccessUntilReleased) {
    fs.addFile(L"C:\\held.jpg", "jpeg");
    // holdOpen makes the path count as held by another holder with the given sharing, until
    // release.
    fs.holdOpen(L"C:\\held.jpg", share::kRead);
    ErrorCode e = 0;
    EXPECT_FALSE(fs.openItem(L"C:\\held.jpg", share::kNone, e));
    EXPECT_EQ(e, err::kSharingViolation);
    // A read open that shares read and write fits beside a holder that shares read.
    EXPECT_TRUE(fs.openFile(L"C:\\held.jpg", FileAccess::Read, share::kRead | share::kWrite,
                            Disposition::OpenExisting, e));
    EXPECT_EQ(fs.deleteFile(L"C:\\held.jpg"), err::kSharingViolation);
    EXPECT_EQ(fs.moveFile(L"C:\\held.jpg", L"C:\\moved.jpg"), err::kSharingViolation);
    // release finds the path regardless of case.
    fs.release(L"C:\\HELD.JPG");
    auto item = fs.openItem(L"C:\\held.jpg", share::kNone, e);
    EXPECT_TRUE(item);

    // Our own handles take part too: a file open without sharing refuses a second open.
    auto mine = fs.openFile(L"C:\\held.jpg", FileAccess::ReadWrite, share::kNone,
                            Disposition::OpenExisting, e);
    EXPECT_FALSE(mine);  // `item` is still open
    EXPECT_EQ(e, err::kSharingViolation);
}

TEST_F(MemoryVolume, AnItemOpenedWithoutSharingRefusesEveryOtherHolder) {
    fs.addFile(L"C:\\f.txt");
    fs.addFolder(L"C:\\D");
    ErrorCode e = 0;
    for (const wchar_t* path : {L"C:\\f.txt", L"C:\\D"}) {
        // Whatever the other process shares, an unshared open is refused.
        for (uint32_t holderShares : {share::kNone, share::kRead, share::kRead | share::kWrite,
                                      share::kRead | share::kWrite | share::kDelete}) {
            fs.holdOpen(path, holderShares);
            EXPECT_FALSE(fs.openItem(path, share::kNone, e)) << holderShares;
            EXPECT_EQ(e, err::kSharingViolation) << holderShares;
            fs.release(path);
        }
        // Nobody holds it: it opens, and then shuts everyone else out.
        auto item = fs.openItem(path, share::kNone, e);
        ASSERT_TRUE(item) << e;
        // While our unshared open lives, even an open that shares everything is refused.
        EXPECT_EQ(fs.openItem(path, share::kRead | share::kWrite | share::kDelete, e), nullptr);
        EXPECT_EQ(e, err::kSharingViolation);
    }
    // A holder that shares everything still lets a sharing open in.
    fs.holdOpen(L"C:\\f.txt", share::kRead | share::kWrite | share::kDelete);
    // The holder shares everything and the request shares read and write, so it is let in.
    EXPECT_TRUE(fs.openItem(L"C:\\f.txt", share::kRead | share::kWrite, e)) << e;
    auto own = fs.openFile(L"C:\\f.txt", FileAccess::Read, share::kRead | share::kWrite,
                           Disposition::OpenExisting, e);
    ASSERT_TRUE(own);
    EXPECT_FALSE(fs.openItem(L"C:\\f.txt", share::kNone, e)) << "our own open counts too";
    EXPECT_EQ(e, err::kSharingViolation);
}

TEST_F(MemoryVolume, FolderLinksLeadIntoTheirTargetAndResolveInTheirFinalPath) {
    fs.addFile(L"C:\\Data\\Photos\\a.jpg");
    // Link targets are matched without case.
    fs.addLink(L"C:\\Data\\ToPhotos", L"c:\\data\\PHOTOS");
    fs.addLink(L"C:\\Data\\Photos\\Up", L"C:\\Data");
    fs.addLink(L"C:\\ToRoot", L"C:\\");
    fs.addLink(L"C:\\Dangling", L"C:\\Gone");
    fs.addLink(L"C:\\A", L"C:\\B");
    // Two links pointing at each other form a loop.
    fs.addLink(L"C:\\B", L"C:\\A");

    // The link's own entry carries the reparse-point bit; inside it is the target.
    FindData d;
    ErrorCode e = 0;
    ASSERT_TRUE(fs.findFirst(L"C:\\Data\\ToPhotos", d, e));
    EXPECT_EQ(d.attributes, attr::kDirectory | attr::kReparsePoint);
    EXPECT_EQ(list(fs, L"C:\\Data\\ToPhotos\\*"),
              (std::vector<std::wstring>{L".", L"..", L"a.jpg", L"Up"}));
    // A path may pass through links any number of times: ToPhotos leads into Photos, and Up leads
    // back to Data.
    EXPECT_TRUE(fs.exists(L"C:\\Data\\ToPhotos\\Up\\ToPhotos\\Up\\Photos\\a.jpg"));
    list(fs, L"C:\\Dangling\\*", e);
    EXPECT_EQ(e, err::kPathNotFound);

    struct Case {
        const wchar_t* path;
        ErrorCode error;
        const wchar_t* final;
    } cases[] = {
        {L"c:\\data\\topHOTOS", err::kSuccess, L"C:\\Data\\Photos"},
        {L"C:\\Data\\ToPhotos\\Up\\ToPhotos\\A.JPG", err::kSuccess, L"C:\\Data\\Photos\\a.jpg"},
        {L"C:\\Data\\Photos\\Up", err::kSuccess, L"C:\\Data"},
        {L"C:\\Data\\Photos", err::kSuccess, L"C:\\Data\\Photos"},
        {L"c:", err::kSuccess, L"C:\\"},
        {L"C:\\ToRoot", err::kSuccess, L"C:\\"},
        {L"C:\\Dangling", err::kPathNotFound, L""},
        {L"C:\\Missing", err::kFileNotFound, L""},
        {L"C:\\No\\x", err::kPathNotFound, L""},
        {L"C:\\A", 1921, L""},  // ERROR_CANT_RESOLVE_FILENAME
    };
    // finalPath resolves each link on the way and returns the stored spelling of every name. A
    // bare drive resolves to its root with a backslash. A dangling link gives kPathNotFound, and
    // the A/B loop gives the code listed in its case.
    for (const auto& c : cases) {
        std::wstring out;
        EXPECT_EQ(fs.finalPath(c.path, out), c.error)
            << testing::PrintToString(std::wstring(c.path));
        if (c.error == err::kSuccess) {
            EXPECT_EQ(out, c.final);
        }
    }

    // Removing the link removes the link, not what it points to.
    EXPECT_EQ(fs.removeDirectory(L"C:\\Data\\ToPhotos"), err::kSuccess);
    EXPECT_FALSE(fs.exists(L"C:\\Data\\ToPhotos"));
    EXPECT_TRUE(fs.exists(L"C:\\Data\\Photos\\a.jpg"));
}

TEST_F(MemoryVolume, FatKeepsNeitherCompressionNorIndexingBits) {
    const uint32_t wanted = attr::kArchive | attr::kNotContentIndexed;
    for (const wchar_t* path : {L"C:\\f.txt", L"F:\\f.txt"}) {
        fs.addFile(path);
        // Also asks for the directory and compressed bits; the call still succeeds and stores only
        // the bits that can be set this way.
        ASSERT_EQ(fs.setAttributes(path, wanted | attr::kDirectory | attr::kCompressed), 0u);
        uint32_t a = 0;
        ASSERT_EQ(fs.getAttributes(path, a), 0u);
        // SetFileAttributesW never sets the directory or compressed bits.
        EXPECT_EQ(a, path[0] == L'C' ? wanted : attr::kArchive) << path;
        ErrorCode e = 0;
        auto item = fs.openItem(path, share::kNone, e);
        ASSERT_TRUE(item);
        // Compression is set through an open item. On NTFS it toggles the compressed bit; on FAT32
        // it fails with kInvalidFunction and changes nothing.
        const ErrorCode c = item->setCompression(true);
        fs.getAttributes(path, a);
        if (path[0] == L'C') {
            EXPECT_EQ(c, err::kSuccess);
            EXPECT_EQ(a, wanted | attr::kCompressed);
            EXPECT_EQ(item->setCompression(false), err::kSuccess);
            fs.getAttributes(path, a);
            EXPECT_EQ(a, wanted);
        } else {
            EXPECT_EQ(c, err::kInvalidFunction);
            EXPECT_EQ(a, attr::kArchive);
        }
    }
    std::wstring name;
    EXPECT_EQ(fs.volumeFileSystemName(L"f:\\", name), err::kSuccess);
    EXPECT_EQ(name, L"FAT32");
    EXPECT_EQ(fs.volumeFileSystemName(L"\\\\server\\share\\", name), err::kSuccess);
    EXPECT_EQ(name, L"NTFS");
    EXPECT_EQ(fs.volumeFileSystemName(L"Z:\\", name), err::kPathNotFound);
    EXPECT_EQ(fs.volumeFileSystemName(L"C:", name), err::kInvalidName);  // needs the backslash
    // A file added with attributes 0 reads back as kNormal.
    fs.addFile(L"C:\\zero.txt", "", 0);
    uint32_t a = 0;
    fs.getAttributes(L"C:\\zero.txt", a);
    EXPECT_EQ(a, attr::kNormal);
}

TEST_F(MemoryVolume, SetTimesStoresStampsAndNullOrZeroLeavesThem) {
    fs.addFile(L"C:\\t.txt", "", attr::kArchive, {FileTime{10}, FileTime{20}, FileTime{30}});
    ErrorCode e = 0;
    auto item = fs.openItem(L"C:\\t.txt", share::kNone, e);
    ASSERT_TRUE(item);
    const FileTime modified{99}, zero{0};
    // nullptr and a zero FileTime both leave their stamp as it was, so only modified is written.
    ASSERT_EQ(item->setTimes(nullptr, &zero, &modified), err::kSuccess);
    const Entry got = *fs.entry(L"C:\\t.txt");
    EXPECT_EQ(got.created, FileTime{10});
    EXPECT_EQ(got.accessed, FileTime{20});
    EXPECT_EQ(got.modified, FileTime{99});
}

TEST_F(MemoryVolume, MoveRenamesWithinAVolumeAndCarriesFolderContent) {
    fs.addFile(L"C:\\A\\inner\\x.txt", "x");
    fs.addFile(L"C:\\taken.txt");
    fs.addFile(L"C:\\y.txt");
    // Moving a folder carries its whole subtree, and the moved entries are found under any case.
    EXPECT_EQ(fs.moveFile(L"C:\\A", L"C:\\B"), err::kSuccess);
    EXPECT_EQ(fs.entry(L"C:\\b\\INNER\\x.txt")->content, "x");
    EXPECT_FALSE(fs.exists(L"C:\\A"));
    // Target names are compared without case, so Taken.txt collides with taken.txt.
    EXPECT_EQ(fs.moveFile(L"C:\\y.txt", L"C:\\Taken.txt"), err::kAlreadyExists);
    EXPECT_EQ(fs.moveFile(L"C:\\nope.txt", L"C:\\z.txt"), err::kFileNotFound);
    EXPECT_EQ(fs.moveFile(L"C:\\y.txt", L"C:\\no\\z.txt"), err::kPathNotFound);
    // Moving a folder into its own subtree gives kInvalidParameter, and a move to another volume
    // gives kNotSameDevice.
    EXPECT_EQ(fs.moveFile(L"C:\\B", L"C:\\B\\inner\\B"), err::kInvalidParameter);
    EXPECT_EQ(fs.moveFile(L"C:\\B", L"F:\\B"), err::kNotSameDevice);
}

TEST_F(MemoryVolume, CaseOnlyRenameChangesTheStoredNameUnlessIgnored) {
    fs.addFile(L"C:\\img.JPG");
    EXPECT_EQ(fs.moveFile(L"C:\\img.JPG", L"C:\\IMG.jpg"), err::kSuccess);
    // A rename that only changes case succeeds and stores the new spelling.
    EXPECT_EQ(fs.entry(L"C:\\img.jpg")->name, L"IMG.jpg");

    // With this set, a case-only rename reports success but keeps the old spelling, while other
    // renames still apply.
    fs.setIgnoresCaseOnlyRename(true);
    EXPECT_EQ(fs.moveFile(L"C:\\IMG.jpg", L"C:\\img.jpg"), err::kSuccess);
    EXPECT_EQ(fs.entry(L"C:\\img.jpg")->name, L"IMG.jpg");  // reported success, nothing changed
    EXPECT_EQ(fs.moveFile(L"C:\\IMG.jpg", L"C:\\other.jpg"), err::kSuccess);
    EXPECT_EQ(fs.entry(L"C:\\other.jpg")->name, L"other.jpg");
}

TEST_F(MemoryVolume, ReplaceFileKeepsTheReplacedIdentityAndTakesTheNewContent) {
    fs.addFile(L"C:\\p.jpg", "old", attr::kHidden | attr::kArchive,
               {FileTime{100}, FileTime{200}, FileTime{300}});
    fs.addFile(L"C:\\p.jpg.tmp", "new", attr::kArchive,
               {FileTime{400}, FileTime{500}, FileTime{600}});
    ASSERT_EQ(fs.replaceFile(L"C:\\p.jpg", L"C:\\p.jpg.tmp"), err::kSuccess);
    // The target keeps the replaced file's attributes and created stamp, takes the replacement's
    // content and modified stamp, and the replacement disappears.
    const Entry e = *fs.entry(L"C:\\p.jpg");
    EXPECT_EQ(e.content, "new");
    EXPECT_EQ(e.attributes, attr::kHidden | attr::kArchive);
    EXPECT_EQ(e.created, FileTime{100});
    EXPECT_EQ(e.modified, FileTime{600});
    EXPECT_FALSE(fs.exists(L"C:\\p.jpg.tmp"));

    EXPECT_EQ(fs.replaceFile(L"C:\\p.jpg", L"C:\\gone.tmp"), err::kFileNotFound);
    fs.addFile(L"C:\\again.tmp", "again");
    // While another holder has p.jpg open, replaceFile fails with kUnableToRemoveReplaced and both
    // files stay as they were.
    fs.holdOpen(L"C:\\p.jpg", share::kRead | share::kWrite);
    EXPECT_EQ(fs.replaceFile(L"C:\\p.jpg", L"C:\\again.tmp"), err::kUnableToRemoveReplaced);
    EXPECT_EQ(fs.entry(L"C:\\p.jpg")->content, "new");
    EXPECT_TRUE(fs.exists(L"C:\\again.tmp"));
}

TEST_F(MemoryVolume, InjectedFailuresHitOneOperationOnOnePathTheGivenNumberOfTimes) {
    fs.addFile(L"C:\\a.txt");
    fs.addFile(L"C:\\b.txt");
    // Two failures for SetAttributes on this path only, matched without case, so the call on b.txt
    // is not affected.
    fs.failNext(Operation::SetAttributes, L"c:\\A.TXT", err::kDiskFull, 2);
    EXPECT_EQ(fs.setAttributes(L"C:\\b.txt", attr::kHidden), err::kSuccess);
    EXPECT_EQ(fs.setAttributes(L"C:\\a.txt", attr::kHidden), err::kDiskFull);
    EXPECT_EQ(fs.setAttributes(L"C:\\a.txt", attr::kHidden), err::kDiskFull);
    uint32_t a = 0;
    fs.getAttributes(L"C:\\a.txt", a);
    EXPECT_EQ(a, attr::kArchive);  // the failed calls changed nothing
    // The third call succeeds because the count of two is used up.
    EXPECT_EQ(fs.setAttributes(L"C:\\a.txt", attr::kHidden), err::kSuccess);

    // With no count given there is one failure: the first write fails and the next one succeeds.
    fs.failNext(Operation::Write, L"C:\\a.txt", err::kDiskFull);
    ErrorCode e = 0;
    auto f = fs.openFile(L"C:\\a.txt", FileAccess::ReadWrite, share::kNone,
                         Disposition::OpenExisting, e);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->write("abc", 3), err::kDiskFull);
    EXPECT_EQ(f->write("abc", 3), err::kSuccess);
}

TEST_F(MemoryVolume, ByteAccessReadsWritesSeeksAndTruncates) {
    ErrorCode e = 0;
    auto f = fs.openFile(L"C:\\new.bin", FileAccess::ReadWrite, share::kRead,
                         Disposition::CreateNew, e);
    ASSERT_TRUE(f) << e;
    ASSERT_EQ(f->write("hello world", 11), err::kSuccess);
    ASSERT_EQ(f->seek(6), err::kSuccess);
    char buf[16] = {};
    size_t got = 0;
    ASSERT_EQ(f->read(buf, sizeof buf, got), err::kSuccess);
    EXPECT_EQ(std::string(buf, got), "world");
    ASSERT_EQ(f->seek(5), err::kSuccess);
    // truncate cuts the file at the current position, 5.
    ASSERT_EQ(f->truncate(), err::kSuccess);
    uint64_t size = 0;
    f->size(size);
    EXPECT_EQ(size, 5u);
    // A newly created file that has been written carries only the archive bit.
    EXPECT_EQ(fs.entry(L"C:\\new.bin")->attributes, attr::kArchive);
    // f is still open here.
    EXPECT_EQ(fs.openHandles(), 1u);

    EXPECT_FALSE(
        fs.openFile(L"C:\\new.bin", FileAccess::Read, share::kRead, Disposition::CreateNew, e));
    // CreateNew on an existing name gives kFileExists.
    EXPECT_EQ(e, err::kFileExists);
    f.reset();
    EXPECT_EQ(fs.openHandles(), 0u);
    auto r = fs.openFile(L"C:\\new.bin", FileAccess::Read, share::kRead, Disposition::OpenExisting,
                         e);
    ASSERT_TRUE(r);
    // A handle opened only for reading refuses writes.
    EXPECT_EQ(r->write("x", 1), err::kAccessDenied);
    EXPECT_FALSE(fs.openFile(L"C:\\none\\x.bin", FileAccess::Read, share::kRead,
                             Disposition::CreateAlways, e));
    // CreateAlways does not create missing parent folders.
    EXPECT_EQ(e, err::kPathNotFound);
}

TEST_F(MemoryVolume, FoldersAndLongPaths) {
    EXPECT_EQ(fs.createDirectory(L"C:\\D"), err::kSuccess);
    // Folder names collide without regard to case.
    EXPECT_EQ(fs.createDirectory(L"C:\\d"), err::kAlreadyExists);
    EXPECT_EQ(fs.createDirectory(L"C:\\x\\y"), err::kPathNotFound);
    fs.addFile(L"C:\\D\\f.txt");
    EXPECT_EQ(fs.removeDirectory(L"C:\\D"), err::kDirNotEmpty);
    // removeDirectory on a file gives kDirectoryName, and deleteFile on a folder gives
    // kAccessDenied.
    EXPECT_EQ(fs.removeDirectory(L"C:\\D\\f.txt"), err::kDirectoryName);
    EXPECT_EQ(fs.deleteFile(L"C:\\D"), err::kAccessDenied);
    EXPECT_EQ(fs.deleteFile(L"C:\\D\\f.txt"), err::kSuccess);
    EXPECT_EQ(fs.removeDirectory(L"C:\\D"), err::kSuccess);

    std::wstring deep = L"C:";
    while (deep.size() < 300) deep += L"\\a-rather-long-folder-name";
    fs.addFile(deep + L"\\file.txt", "deep");
    EXPECT_EQ(fs.entry(L"\\\\?\\" + deep + L"\\FILE.TXT")->content, "deep");
    // ".", ".." and file.txt.
    EXPECT_EQ(list(fs, deep + L"\\*").size(), 3u);
}

}  // namespace
}  // namespace korv::test

namespace korv::test {
namespace {

// Single NTFS volume and clock, the same as MemoryVolume, for the folder-stamp and call-count
// tests.
class VolumeModel : public testing::Test {
protected:
    void SetUp() override { fs.addVolume(L"C:", L"NTFS"); }
    ManualClock clock{{}, FileTime{133'000'000'000'000'000ull}};
    MemoryFileSystem fs{&clock};
};

TEST_F(VolumeModel, AFolderTakesTheTimeOfEveryChangeOfItsEntries) {
    const EntryTimes old{FileTime{1}, FileTime{2}, FileTime{3}};
    ErrorCode e = 0;
    struct Case {
        const char* what;
        std::function<void()> change;
        bool moves;
    } cases[] = {
        {"a case-only rename", [&] { fs.moveFile(L"C:\\d\\a.txt", L"C:\\d\\A.TXT"); }, true},
        {"a rename", [&] { fs.moveFile(L"C:\\d\\a.txt", L"C:\\d\\b.txt"); }, true},
        {"a new file",
         [&] { fs.openFile(L"C:\\d\\n.txt", FileAccess::ReadWrite, 0, Disposition::CreateNew, e); },
         true},
        {"a deleted file", [&] { fs.deleteFile(L"C:\\d\\a.txt"); }, true},
        {"a replaced file", [&] { fs.replaceFile(L"C:\\d\\a.txt", L"C:\\d\\r.txt"); }, true},
        {"a new folder", [&] { fs.createDirectory(L"C:\\d\\sub"); }, true},
        // What happens to an entry itself leaves its folder as it was.
        {"a file's content",
         [&] {
             fs.openFile(L"C:\\d\\a.txt", FileAccess::ReadWrite, 0, Disposition::OpenExisting, e)
                 ->write("x", 1);
         },
         false},
        {"a file's attributes and stamps",
         [&] {
             fs.setAttributes(L"C:\\d\\a.txt", attr::kHidden);
             fs.openItem(L"C:\\d\\a.txt", 0, e)->setTimes(&old.created, nullptr, nullptr);
         },
         false},
    };
    // Each case rebuilds d and its two files with the old stamps, advances the clock 1000 so that
    // a new stamp differs, applies the change, then deletes whatever the case may have created.
    for (const auto& c : cases) {
        fs.addFolder(L"C:\\d", 0, old);
        fs.addFile(L"C:\\d\\a.txt", "a", attr::kArchive, old);
        fs.addFile(L"C:\\d\\r.txt", "r", attr::kArchive, old);
        clock.advance(1000);
        c.change();
        // Changing the set of entries in d stamps d's modified with now, while its accessed never
        // moves.
        EXPECT_EQ(fs.entry(L"C:\\d")->modified, c.moves ? clock.utcNow() : old.modified) << c.what;
        EXPECT_EQ(fs.entry(L"C:\\d")->accessed, old.accessed) << c.what;
        // Each delete targets what one case could have left, and their errors are ignored.
        fs.deleteFile(L"C:\\d\\A.TXT");
        fs.deleteFile(L"C:\\d\\b.txt");
        fs.deleteFile(L"C:\\d\\n.txt");
        fs.removeDirectory(L"C:\\d\\sub");
    }
}

TEST_F(VolumeModel, CountsEveryCallItReceivesFailedOnesIncluded) {
    fs.addFile(L"C:\\d\\a.txt");
    fs.addFile(L"C:\\d\\b.txt");
    fs.failNext(Operation::SetAttributes, L"C:\\d\\a.txt", err::kAccessDenied);
    // Drops the counts from the setup calls, so only the calls below are counted.
    fs.resetCalls();
    ErrorCode e = 0;
    FindData d;
    {
        auto search = fs.findFirst(L"C:\\d\\*", d, e);
        // Drains the search; the empty body relies on next advancing it.
        while (search->next(d)) {
        }
    }
    fs.setAttributes(L"C:\\d\\a.txt", attr::kHidden);
    // A call on a missing path still counts.
    fs.setAttributes(L"C:\\d\\missing.txt", attr::kHidden);
    fs.openItem(L"C:\\d\\b.txt", 0, e)->setTimes(nullptr, nullptr, nullptr);
    EXPECT_EQ(fs.calls(Operation::FindFirst), 1u);
    EXPECT_EQ(fs.calls(Operation::FindNext), 4u);  // "..", a.txt, b.txt, then the end
    EXPECT_EQ(fs.calls(Operation::SetAttributes), 2u);
    EXPECT_EQ(fs.calls(Operation::OpenItem), 1u);
    EXPECT_EQ(fs.calls(Operation::SetTimes), 1u);
    EXPECT_EQ(fs.calls(Operation::Close), 2u);  // the search and the item handle
    // 1 FindFirst + 4 FindNext + 2 SetAttributes + 1 OpenItem + 1 SetTimes + 2 Close = 11.
    EXPECT_EQ(fs.totalCalls(), 11u);
    fs.resetCalls();
    EXPECT_EQ(fs.totalCalls(), 0u);
}

}  // namespace
}  // namespace korv::test
