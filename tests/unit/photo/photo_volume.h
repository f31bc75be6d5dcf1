// A small in-memory volume for the photo store's tests: files with attribute
// words, share modes that conflict as on Windows, ReplaceFileW semantics, a
// record of every write, and injected write failures.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sys/file_system.h"

namespace korv::test {

class PhotoVolume : public FileSystem {
public:
    // One accepted write call: its start position and byte count.
    struct Write {
        uint64_t pos;
        size_t size;
    };
    // Shared between the path map and the open handles, so the data outlives removal from the map
    // while a handle holds it.
    struct Node {
        std::vector<uint8_t> data;
        uint32_t attributes = attr::kArchive;
        // Appended on every accepted write and cleared by replaceFile.
        std::vector<Write> writes;
        int flushes = 0;
        // Access and share mode of one live handle. opens points at the Open members inside the
        // VolumeFile objects, which remove themselves on destruction.
        struct Open {
            FileAccess access;
            uint32_t share;
        };
        std::vector<Open*> opens;
    };

    void put(const std::wstring& path, std::vector<uint8_t> data,
             uint32_t attributes = attr::kArchive);
    // Throws std::out_of_range for an unknown path, through map::at, as node() also does.
    const std::vector<uint8_t>& bytes(const std::wstring& path) const;
    bool exists(const std::wstring& path) const { return files_.count(path) != 0; }
    Node& node(const std::wstring& path) { return *files_.at(path); }
    size_t fileCount() const { return files_.size(); }

    // After this many more bytes, every write fails with kDiskFull.
    long long writeBudget = -1;
    // When set, replaceFile fails with kUnableToRemoveReplaced once both paths exist.
    bool failReplace = false;

    // Directory search, item handles, moves and directories report kNotSupported.
    std::unique_ptr<DirSearch> findFirst(const std::wstring&, FindData&,
                                         ErrorCode& error) override {
        error = err::kNotSupported;
        return nullptr;
    }
    // Every path reports the same file system name.
    ErrorCode volumeFileSystemName(const std::wstring&, std::wstring& name) override {
        name = L"NTFS";
        return err::kSuccess;
    }
    ErrorCode getAttributes(const std::wstring& path, uint32_t& attributes) override;
    ErrorCode setAttributes(const std::wstring& path, uint32_t attributes) override;
    std::unique_ptr<ItemHandle> openItem(const std::wstring&, uint32_t, ErrorCode& error) override {
        error = err::kNotSupported;
        return nullptr;
    }
    std::unique_ptr<File> openFile(const std::wstring& path, FileAccess access, uint32_t shareMode,
                                   Disposition disposition, ErrorCode& error) override;
    ErrorCode moveFile(const std::wstring&, const std::wstring&) override {
        return err::kNotSupported;
    }
    ErrorCode replaceFile(const std::wstring& replaced, const std::wstring& replacement) override;
    ErrorCode deleteFile(const std::wstring& path) override;
    ErrorCode createDirectory(const std::wstring&) override { return err::kNotSupported; }
    ErrorCode removeDirectory(const std::wstring&) override { return err::kNotSupported; }

private:
    friend class VolumeFile;
    // Keys compare as exact wide strings, so paths differing only in case are different files.
    std::map<std::wstring, std::shared_ptr<Node>> files_;
};

}  // namespace korv::test
