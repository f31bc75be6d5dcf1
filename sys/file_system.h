// The file system as the engine and the photo store see it. Every operation
// mirrors one Win32 call with its semantics (named beside it), so that the
// Windows implementation is a thin shell and the in-memory volume used by the
// tests can model the same behaviour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sys/types.h"

namespace korv {

// One directory entry as WIN32_FIND_DATAW reports it.
struct FindData {
    uint32_t attributes = 0;
    FileTime created, accessed, modified;
    uint64_t size = 0;  // nFileSizeHigh:nFileSizeLow
    std::wstring name;  // the name as stored on disk, no folder part
};

// An open directory search (FindFirstFileW handle); closed by the destructor.
class DirSearch {
public:
    virtual ~DirSearch() = default;
    // FindNextFileW: false at the end (or on error) of the search.
    virtual bool next(FindData& out) = 0;
};

// A handle on a file or folder opened for its metadata writes:
// CreateFileW(GENERIC_READ | GENERIC_WRITE, the caller's share mode,
// OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS). Closed by the destructor.
class ItemHandle {
public:
    virtual ~ItemHandle() = default;
    // SetFileTime; a null pointer leaves that stamp as it is.
    virtual ErrorCode setTimes(const FileTime* created, const FileTime* accessed,
                               const FileTime* modified) = 0;
    // DeviceIoControl(FSCTL_SET_COMPRESSION) with COMPRESSION_FORMAT_DEFAULT
    // or COMPRESSION_FORMAT_NONE.
    virtual ErrorCode setCompression(bool compress) = 0;
    // GetFileInformationByHandle on this handle: what FileSystem::fileIdentity
    // answers, without opening the item a second time. The default reports
    // kNotSupported.
    virtual ErrorCode identity(uint32_t& volumeSerial, uint64_t& fileId) {
        (void)volumeSerial;
        (void)fileId;
        return err::kNotSupported;
    }
};

enum class FileAccess { Read, ReadWrite };
// dwShareMode bits (FILE_SHARE_*).
namespace share {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kRead = 0x1;
inline constexpr uint32_t kWrite = 0x2;
inline constexpr uint32_t kDelete = 0x4;
}  // namespace share
// dwCreationDisposition.
enum class Disposition { OpenExisting, CreateAlways, CreateNew };

// A file opened for byte-level access (CreateFileW + ReadFile/WriteFile/
// SetFilePointerEx/SetEndOfFile). Closed by the destructor.
class File {
public:
    virtual ~File() = default;
    // ReadFile: reads up to `size` bytes at the current position; `got` is
    // what was read (less at the end of the file).
    virtual ErrorCode read(void* buffer, size_t size, size_t& got) = 0;
    // WriteFile: all bytes or an error.
    virtual ErrorCode write(const void* buffer, size_t size) = 0;
    virtual ErrorCode seek(uint64_t position) = 0;  // from the start
    virtual ErrorCode position(uint64_t& out) = 0;
    virtual ErrorCode size(uint64_t& out) = 0;  // GetFileSizeEx
    virtual ErrorCode truncate() = 0;           // SetEndOfFile at the position
    virtual ErrorCode flush() = 0;              // FlushFileBuffers
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // FindFirstFileW on `pattern` (a path, or a folder followed by "\*").
    // On success fills `first` and returns the open search; on failure returns
    // null and sets `error` (kFileNotFound, kPathNotFound, ...).
    virtual std::unique_ptr<DirSearch> findFirst(const std::wstring& pattern, FindData& first,
                                                 ErrorCode& error) = 0;

    // GetVolumeInformationW on a root ("C:\", "\\server\share\"): the
    // file-system name ("NTFS", "FAT32", ...).
    virtual ErrorCode volumeFileSystemName(const std::wstring& root, std::wstring& name) = 0;

    // GetFileAttributesW / SetFileAttributesW.
    virtual ErrorCode getAttributes(const std::wstring& path, uint32_t& attributes) = 0;
    virtual ErrorCode setAttributes(const std::wstring& path, uint32_t attributes) = 0;

    // GetFileAttributesExW: the attributes, stamps and size of one item, far
    // cheaper than a search on its path. `out.name` is left empty: the name
    // as stored takes a search. The default searches.
    virtual ErrorCode getAttributesEx(const std::wstring& path, FindData& out) {
        ErrorCode error = err::kSuccess;
        if (!findFirst(path, out, error))
            return error == err::kSuccess ? err::kFileNotFound : error;
        out.name.clear();
        return err::kSuccess;
    }

    // Opens a file or a folder for its time and compression writes, sharing
    // it with `shareMode` (share::k*). With share::kNone an item that anyone
    // else holds open is refused (kSharingViolation), whatever that holder
    // shares, and nobody can open it while the handle lives.
    virtual std::unique_ptr<ItemHandle> openItem(const std::wstring& path, uint32_t shareMode,
                                                 ErrorCode& error) = 0;

    // CreateFileW for byte access (FILE_ATTRIBUTE_NORMAL for new files).
    // Reading through a FileAccess::Read handle leaves the file's access time
    // as it was (where the right to write its attributes is granted).
    virtual std::unique_ptr<File> openFile(const std::wstring& path, FileAccess access,
                                           uint32_t shareMode, Disposition disposition,
                                           ErrorCode& error) = 0;

    // MoveFileW: renames a file or folder (same volume).
    virtual ErrorCode moveFile(const std::wstring& from, const std::wstring& to) = 0;
    // ReplaceFileW(replaced, replacement, no backup): the replacement takes
    // the place of `replaced`, keeping its attributes, creation time and
    // security; the replacement name is gone afterwards.
    virtual ErrorCode replaceFile(const std::wstring& replaced,
                                  const std::wstring& replacement) = 0;
    // DeleteFileW.
    virtual ErrorCode deleteFile(const std::wstring& path) = 0;
    // CreateDirectoryW / RemoveDirectoryW.
    virtual ErrorCode createDirectory(const std::wstring& path) = 0;
    virtual ErrorCode removeDirectory(const std::wstring& path) = 0;

    // FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM) on `code`: the system's own
    // text for an error of these calls, in the user's language, without its
    // trailing line break. Empty when the system has no text for it.
    virtual std::wstring errorText(ErrorCode code) {
        (void)code;
        return {};
    }

    // GetFinalPathNameByHandleW on the item opened with backup semantics: the
    // path with every link resolved, so that a walk can tell a link that
    // points to one of its own ancestors. The default reports kNotSupported,
    // and a walk then does not enter links at all.
    virtual ErrorCode finalPath(const std::wstring& path, std::wstring& out) {
        (void)path;
        (void)out;
        return err::kNotSupported;
    }

    // GetFileInformationByHandle on the item opened with backup semantics:
    // the volume serial number and the 64-bit file index, which tell a file
    // from another one put in its place. The default reports kNotSupported.
    virtual ErrorCode fileIdentity(const std::wstring& path, uint32_t& volumeSerial,
                                   uint64_t& fileId) {
        (void)path;
        (void)volumeSerial;
        (void)fileId;
        return err::kNotSupported;
    }
};

}  // namespace korv
