// Doubles for the snapshot and intake tests: a photo date source with canned
// readings, and a volume that reports file sizes too large to hold in memory.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "core/photo_date_source.h"
#include "sys/file_system.h"
#include "tests/support/memory_file_system.h"

namespace korv::test {

inline TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    TDateTime v = 0;
    TryEncodeDateTime(y, mo, d, h, mi, s, ms, v);
    return v;
}

inline FileTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    FileTime ft;
    SystemTime st{y, mo, 0, d, h, mi, s, ms};
    systemTimeToFileTime(st, ft);
    return ft;
}

// Readings by path; a path in `failing` throws as a broken reader would.
class CannedPhotoDates final : public PhotoDateSource {
public:
    std::map<std::wstring, PhotoDateReading> readings;
    std::set<std::wstring> failing;
    std::vector<std::wstring> read;

    PhotoDateReading ReadPhotoDate(const std::wstring& path) override {
        read.push_back(path);
        if (failing.count(path)) throw std::runtime_error("metadata cannot be loaded");
        auto it = readings.find(path);
        return it == readings.end() ? PhotoDateReading{} : it->second;
    }
};

// The memory volume, with the sizes of chosen entries (matched on the exact
// search pattern) replaced: 4 GiB files cannot be held in memory.
class LargeSizeFileSystem final : public FileSystem {
public:
    explicit LargeSizeFileSystem(MemoryFileSystem& inner) : inner_(inner) {}
    std::map<std::wstring, uint64_t> sizes;

    std::unique_ptr<DirSearch> findFirst(const std::wstring& pattern, FindData& first,
                                         ErrorCode& error) override {
        auto search = inner_.findFirst(pattern, first, error);
        if (search) {
            auto it = sizes.find(pattern);
            if (it != sizes.end()) first.size = it->second;
        }
        return search;
    }
    ErrorCode volumeFileSystemName(const std::wstring& root, std::wstring& name) override {
        return inner_.volumeFileSystemName(root, name);
    }
    ErrorCode getAttributes(const std::wstring& p, uint32_t& a) override {
        return inner_.getAttributes(p, a);
    }
    ErrorCode setAttributes(const std::wstring& p, uint32_t a) override {
        return inner_.setAttributes(p, a);
    }
    std::unique_ptr<ItemHandle> openItem(const std::wstring& p, uint32_t s, ErrorCode& e) override {
        return inner_.openItem(p, s, e);
    }
    std::unique_ptr<File> openFile(const std::wstring& p, FileAccess a, uint32_t s, Disposition d,
                                   ErrorCode& e) override {
        return inner_.openFile(p, a, s, d, e);
    }
    ErrorCode moveFile(const std::wstring& f, const std::wstring& t) override {
        return inner_.moveFile(f, t);
    }
    ErrorCode replaceFile(const std::wstring& a, const std::wstring& b) override {
        return inner_.replaceFile(a, b);
    }
    ErrorCode deleteFile(const std::wstring& p) override { return inner_.deleteFile(p); }
    ErrorCode createDirectory(const std::wstring& p) override { return inner_.createDirectory(p); }
    ErrorCode removeDirectory(const std::wstring& p) override { return inner_.removeDirectory(p); }

private:
    MemoryFileSystem& inner_;
};

}  // namespace korv::test
