// Just enough of FileSystem on POSIX calls for the photo benchmark: byte
// access, attributes (read-only = no write permission), replace, delete.
#pragma once

#include "sys/file_system.h"

namespace korv::bench {

class PosixFileSystem final : public FileSystem {
public:
    // Directory search is not offered here: the error is set to err::kNotSupported and no search
    // object comes back, so the returned pointer is null whenever this is called.
    std::unique_ptr<DirSearch> findFirst(const std::wstring&, FindData&,
                                         ErrorCode& error) override {
        error = err::kNotSupported;
        return nullptr;
    }
    // The path is never looked at: every volume gets the name NTFS and success.
    ErrorCode volumeFileSystemName(const std::wstring&, std::wstring& name) override {
        name = L"NTFS";
        return err::kSuccess;
    }
    ErrorCode getAttributes(const std::wstring& path, uint32_t& attributes) override;
    // Attributes can be read through getAttributes but not changed; every call gets
    // err::kNotSupported.
    ErrorCode setAttributes(const std::wstring&, uint32_t) override { return err::kNotSupported; }
    std::unique_ptr<ItemHandle> openItem(const std::wstring&, uint32_t, ErrorCode& error) override {
        error = err::kNotSupported;
        return nullptr;
    }
    std::unique_ptr<File> openFile(const std::wstring& path, FileAccess access, uint32_t shareMode,
                                   Disposition disposition, ErrorCode& error) override;
    // Moving is not offered; renaming a file over another goes through replaceFile instead.
    ErrorCode moveFile(const std::wstring&, const std::wstring&) override {
        return err::kNotSupported;
    }
    ErrorCode replaceFile(const std::wstring& replaced, const std::wstring& replacement) override;
    ErrorCode deleteFile(const std::wstring& path) override;
    // Folders can be neither made nor removed, so the benchmark works only inside folders that
    // already exist.
    ErrorCode createDirectory(const std::wstring&) override { return err::kNotSupported; }
    ErrorCode removeDirectory(const std::wstring&) override { return err::kNotSupported; }
};

std::string Narrow(const std::wstring& s);

// Every byte the benchmark's files have read so far.
inline uint64_t BytesRead = 0;

}  // namespace korv::bench
