// FileSystem on the Win32 file APIs. Every call is the one named in
// sys/file_system.h; long paths get the "\\?\" form (long_path.h).
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "sys/file_system.h"

namespace korv {

class Win32FileSystem final : public FileSystem {
public:
    std::unique_ptr<DirSearch> findFirst(const std::wstring& pattern, FindData& first,
                                         ErrorCode& error) override;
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
    std::wstring errorText(ErrorCode code) override;
    // The normalized DOS path without its "\\?\" or "\\?\UNC\" prefix.
    ErrorCode finalPath(const std::wstring& path, std::wstring& out) override;
    ErrorCode fileIdentity(const std::wstring& path, uint32_t& volumeSerial,
                           uint64_t& fileId) override;

    // The volume serial and file index of an open item on the volume at
    // `root` (empty: not known from the path).
    ErrorCode handleIdentity(void* handle, const std::wstring& root, uint32_t& volumeSerial,
                             uint64_t& fileId);

private:
    uint32_t volumeSerial(const std::wstring& root);
    std::mutex serialsLock_;
    std::map<std::wstring, uint32_t> serials_;  // by drive root
};

}  // namespace korv
