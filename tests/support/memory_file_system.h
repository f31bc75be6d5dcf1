// An in-memory model of Windows volumes behind the FileSystem interface.
//
// It models what the Win32 calls do, not which calls were made: entries keep
// the name as stored, an attribute word and three stamps; paths are
// case-insensitive and case-preserving; NTFS and FAT volumes differ in the
// attribute bits they keep and in compression; read-only files and files
// that another process holds open refuse what Windows refuses. Tests can
// inject the failure of one operation on one path.
//
// Paths are whole Win32 paths: "C:\dir\file", "\\server\share\dir". '/' is
// taken as '\', "." and ".." components are resolved as GetFullPathNameW
// would, and a "\\?\" or "\\?\UNC\" prefix is accepted. There is no current
// directory, so relative paths fail with kPathNotFound. Short (8.3) names
// are not modelled.
//
// Folder links (junctions, directory symbolic links) are folder entries with
// the reparse-point bit. Paths through a link lead into its target, and a
// search inside it lists the target's content; every other operation on the
// link's own path (attributes, stamps, rename, removal) acts on the link
// entry itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/clock.h"
#include "sys/file_system.h"

namespace korv::test {

// The operations a test can make fail (failNext), and the calls the volume
// counts (calls()). FindNext, Position and Close are counted only.
enum class Operation {
    FindFirst,
    VolumeName,
    GetAttributes,
    SetAttributes,
    OpenItem,
    SetTimes,
    SetCompression,
    OpenFile,
    Read,
    Write,
    Seek,
    Size,
    Truncate,
    Flush,
    Move,     // matched on the source path
    Replace,  // matched on the replaced path
    DeleteFile,
    CreateDirectory,
    RemoveDirectory,
    FinalPath,
    FindNext,  // DirSearch::next
    Position,  // File::position
    Close,     // a search, item handle or file closed (FindClose, CloseHandle)
    FileIdentity,
    GetAttributesEx,
    HandleIdentity,  // ItemHandle::identity, matched on the path it was opened with
};

struct EntryTimes {
    FileTime created, accessed, modified;
};

// A snapshot of one entry, for inspection by tests.
struct Entry {
    std::wstring name;  // as stored
    uint32_t attributes = 0;
    FileTime created, accessed, modified;
    std::string content;  // bytes; empty for folders
    bool isFolder() const { return (attributes & attr::kDirectory) != 0; }
};

// Matches a file name against the last component of a FindFirstFileW
// pattern: '*' and '?' with the DOS rules Windows applies ("*.*" matches
// every name, "*." names without an extension, a trailing '?' also matches
// nothing), case-insensitively.
bool matchesFindPattern(std::wstring_view pattern, std::wstring_view name);

// Case folding used for names (ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic), close to the volume's upcase table for the names tests use.
wchar_t foldCase(wchar_t c);

class MemoryFileSystem final : public FileSystem {
public:
    // `clock`, when given, stamps created folders and files, the modified
    // and access times of written files and the modified time of a folder
    // whose entries change (created, removed, renamed); otherwise they get FileTime{}
    // (zero). Reading never moves the access time: Read handles keep it, as
    // on Win32FileSystem, and the updates some volumes make for reads through
    // other handles are not modelled.
    explicit MemoryFileSystem(Clock* clock = nullptr);
    ~MemoryFileSystem() override;
    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

    // --- set-up and inspection ------------------------------------------
    // A volume by root: L"C:" or L"\\\\server\\share", with its file-system
    // name (L"NTFS", L"FAT32", L"FAT", L"exFAT", ...). FAT-family volumes keep
    // neither the compressed nor the not-content-indexed bit.
    void addVolume(const std::wstring& root, const std::wstring& fileSystemName);
    // Adds a file (and any missing folders above it). An attribute word of 0
    // stores FILE_ATTRIBUTE_NORMAL. Replaces an existing file of that name.
    // When all three `times` are zero, the entry gets the clock's time.
    void addFile(const std::wstring& path, std::string_view content = {},
                 uint32_t attributes = attr::kArchive, const EntryTimes& times = {});
    // Adds a folder (and any missing folders above it); kDirectory is added.
    void addFolder(const std::wstring& path, uint32_t attributes = 0, const EntryTimes& times = {});
    // Adds a folder link at `path` (and any missing folders above it) that
    // points to the whole path `target`, which need not exist.
    void addLink(const std::wstring& path, const std::wstring& target, uint32_t attributes = 0);
    std::optional<Entry> entry(const std::wstring& path) const;
    bool exists(const std::wstring& path) const { return entry(path).has_value(); }

    // Another process opens `path` with `holderAccess` and shares it with
    // `shareMode` (share::k*) until release(path).
    void holdOpen(const std::wstring& path, uint32_t shareMode,
                  FileAccess holderAccess = FileAccess::Read);
    void release(const std::wstring& path);

    // Files and item handles opened through this object and not yet closed
    // (on entries still in the tree), so tests can catch leaked handles.
    size_t openHandles() const;

    // The next `times` calls of `op` on `path` fail with `error` and change
    // nothing. An empty path matches every path.
    void failNext(Operation op, const std::wstring& path, ErrorCode error, int times = 1);

    // The `number`-th call from now (1 for the next one), of any operation,
    // fails with `error` and changes nothing; 0 cancels it.
    void failCallNumber(size_t number, ErrorCode error);

    // How often each call reached the volume since it was made or since
    // resetCalls(); a failed or injected call counts too.
    size_t calls(Operation op) const;
    size_t totalCalls() const;
    void resetCalls();

    // Models a file system (Wine, some network shares) that reports success
    // for a MoveFileW that only changes letter case, and changes nothing.
    void setIgnoresCaseOnlyRename(bool ignores) { ignoresCaseOnlyRename_ = ignores; }
    void setClock(Clock* clock);

    // --- FileSystem -------------------------------------------------------
    std::unique_ptr<DirSearch> findFirst(const std::wstring& pattern, FindData& first,
                                         ErrorCode& error) override;
    // Needs the trailing backslash ("C:\"), as GetVolumeInformationW does.
    ErrorCode volumeFileSystemName(const std::wstring& root, std::wstring& name) override;
    ErrorCode getAttributes(const std::wstring& path, uint32_t& attributes) override;
    ErrorCode setAttributes(const std::wstring& path, uint32_t attributes) override;
    ErrorCode getAttributesEx(const std::wstring& path, FindData& out) override;
    std::unique_ptr<ItemHandle> openItem(const std::wstring& path, uint32_t shareMode,
                                         ErrorCode& error) override;
    std::unique_ptr<File> openFile(const std::wstring& path, FileAccess access, uint32_t shareMode,
                                   Disposition disposition, ErrorCode& error) override;
    ErrorCode moveFile(const std::wstring& from, const std::wstring& to) override;
    ErrorCode replaceFile(const std::wstring& replaced, const std::wstring& replacement) override;
    ErrorCode deleteFile(const std::wstring& path) override;
    ErrorCode createDirectory(const std::wstring& path) override;
    ErrorCode removeDirectory(const std::wstring& path) override;
    // The English texts Windows gives for the errors this volume reports.
    std::wstring errorText(ErrorCode code) override;
    // The path as stored, every link on it resolved; a volume root keeps its
    // trailing backslash ("C:\").
    ErrorCode finalPath(const std::wstring& path, std::wstring& out) override;
    // Every entry has an index of its own for its lifetime, kept through
    // renames; the serial is the volume's position in addVolume order + 1.
    // ReplaceFileW leaves the replacement's index on the result, as NTFS does.
    ErrorCode fileIdentity(const std::wstring& path, uint32_t& volumeSerial,
                           uint64_t& fileId) override;

    struct State;  // shared with the open handles, which may outlive a call

private:
    std::shared_ptr<State> state_;
    bool ignoresCaseOnlyRename_ = false;
};

}  // namespace korv::test
