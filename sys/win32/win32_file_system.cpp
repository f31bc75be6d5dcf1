#include "sys/win32/win32_file_system.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>

#include "sys/win32/handles.h"
#include "sys/win32/long_path.h"
#include "sys/win32/win32_types.h"

namespace korv {

namespace {

using win32::extendedPath;

std::wstring DriveRoot(const std::wstring& path);

ErrorCode lastError() {
    const DWORD e = GetLastError();
    return e != 0 ? e : err::kInvalidFunction;  // a failure that set no code is still one
}

ErrorCode result(BOOL ok) { return ok ? err::kSuccess : lastError(); }

FindData toFindData(const WIN32_FIND_DATAW& w) {
    FindData d;
    d.attributes = w.dwFileAttributes;
    d.created = win32::fromFILETIME(w.ftCreationTime);
    d.accessed = win32::fromFILETIME(w.ftLastAccessTime);
    d.modified = win32::fromFILETIME(w.ftLastWriteTime);
    d.size = static_cast<uint64_t>(w.nFileSizeHigh) << 32 | w.nFileSizeLow;
    d.name = w.cFileName;
    return d;
}

class Win32DirSearch final : public DirSearch {
public:
    explicit Win32DirSearch(win32::FindHandle h) : h_(std::move(h)) {}
    bool next(FindData& out) override {
        WIN32_FIND_DATAW w;
        if (!FindNextFileW(h_.get(), &w)) return false;
        out = toFindData(w);
        return true;
    }

private:
    win32::FindHandle h_;
};

class Win32ItemHandle final : public ItemHandle {
public:
    Win32ItemHandle(win32::FileHandle h, Win32FileSystem& fs, std::wstring root)
        : h_(std::move(h)), fs_(fs), root_(std::move(root)) {}

    ErrorCode identity(uint32_t& volumeSerial, uint64_t& fileId) override {
        return fs_.handleIdentity(h_.get(), root_, volumeSerial, fileId);
    }

    ErrorCode setTimes(const FileTime* created, const FileTime* accessed,
                       const FileTime* modified) override {
        FILETIME c, a, m;
        if (created) c = win32::toFILETIME(*created);
        if (accessed) a = win32::toFILETIME(*accessed);
        if (modified) m = win32::toFILETIME(*modified);
        return result(SetFileTime(h_.get(), created ? &c : nullptr, accessed ? &a : nullptr,
                                  modified ? &m : nullptr));
    }

    ErrorCode setCompression(bool compress) override {
        USHORT format = compress ? COMPRESSION_FORMAT_DEFAULT : COMPRESSION_FORMAT_NONE;
        DWORD returned = 0;
        return result(DeviceIoControl(h_.get(), FSCTL_SET_COMPRESSION, &format, sizeof format,
                                      nullptr, 0, &returned, nullptr));
    }

private:
    win32::FileHandle h_;
    Win32FileSystem& fs_;
    std::wstring root_;  // the volume's, for its serial
};

// ReadFile/WriteFile take 32-bit sizes: larger requests go in pieces.
constexpr size_t kChunk = 1u << 30;

class Win32File final : public File {
public:
    explicit Win32File(win32::FileHandle h) : h_(std::move(h)) {}
    // A read handle opened with FILE_WRITE_ATTRIBUTES keeps the file's access
    // time. SetFileTime with 0xFFFFFFFF stops Windows from updating it
    // through this handle; Wine accepts that and changes nothing, but its
    // host file system moves the time on every read, so the time seen at open
    // (taken first, in case a file system mishandles the marker) is also put
    // back at close.
    Win32File(win32::FileHandle h, bool keepAccessTime) : h_(std::move(h)) {
        if (!keepAccessTime) return;
        keepsAccessed_ = GetFileTime(h_.get(), nullptr, &accessed_, nullptr) != FALSE;
        FILETIME noUpdates{0xFFFFFFFF, 0xFFFFFFFF};
        SetFileTime(h_.get(), nullptr, &noUpdates, nullptr);
    }
    ~Win32File() override {
        if (!keepsAccessed_) return;
        FILETIME now;
        if (GetFileTime(h_.get(), nullptr, &now, nullptr) && CompareFileTime(&now, &accessed_) != 0)
            SetFileTime(h_.get(), nullptr, &accessed_, nullptr);
    }
    Win32File(const Win32File&) = delete;
    Win32File& operator=(const Win32File&) = delete;

    ErrorCode read(void* buffer, size_t size, size_t& got) override {
        got = 0;
        auto* p = static_cast<char*>(buffer);
        while (got < size) {
            const DWORD want = static_cast<DWORD>(std::min(size - got, kChunk));
            DWORD n = 0;
            if (!ReadFile(h_.get(), p + got, want, &n, nullptr)) return lastError();
            got += n;
            if (n < want) break;  // end of file
        }
        return err::kSuccess;
    }

    ErrorCode write(const void* buffer, size_t size) override {
        const auto* p = static_cast<const char*>(buffer);
        size_t done = 0;
        while (done < size) {
            const DWORD want = static_cast<DWORD>(std::min(size - done, kChunk));
            DWORD n = 0;
            if (!WriteFile(h_.get(), p + done, want, &n, nullptr)) return lastError();
            if (n == 0) return err::kDiskFull;
            done += n;
        }
        return err::kSuccess;
    }

    ErrorCode seek(uint64_t position) override {
        LARGE_INTEGER to;
        to.QuadPart = static_cast<LONGLONG>(position);
        return result(SetFilePointerEx(h_.get(), to, nullptr, FILE_BEGIN));
    }

    ErrorCode position(uint64_t& out) override {
        LARGE_INTEGER zero{}, at{};
        if (!SetFilePointerEx(h_.get(), zero, &at, FILE_CURRENT)) return lastError();
        out = static_cast<uint64_t>(at.QuadPart);
        return err::kSuccess;
    }

    ErrorCode size(uint64_t& out) override {
        LARGE_INTEGER s{};
        if (!GetFileSizeEx(h_.get(), &s)) return lastError();
        out = static_cast<uint64_t>(s.QuadPart);
        return err::kSuccess;
    }

    ErrorCode truncate() override { return result(SetEndOfFile(h_.get())); }
    ErrorCode flush() override { return result(FlushFileBuffers(h_.get())); }

private:
    win32::FileHandle h_;
    bool keepsAccessed_ = false;
    FILETIME accessed_{};
};

}  // namespace

std::unique_ptr<DirSearch> Win32FileSystem::findFirst(const std::wstring& pattern, FindData& first,
                                                      ErrorCode& error) {
    WIN32_FIND_DATAW w;
    win32::FindHandle h(FindFirstFileW(extendedPath(pattern).c_str(), &w));
    if (!h) {
        error = lastError();
        return nullptr;
    }
    error = err::kSuccess;
    first = toFindData(w);
    return std::make_unique<Win32DirSearch>(std::move(h));
}

ErrorCode Win32FileSystem::volumeFileSystemName(const std::wstring& root, std::wstring& name) {
    wchar_t volumeName[MAX_PATH + 1];
    wchar_t fsName[MAX_PATH + 1];
    DWORD serial = 0, maxComponent = 0, flags = 0;
    if (!GetVolumeInformationW(root.c_str(), volumeName, MAX_PATH + 1, &serial, &maxComponent,
                               &flags, fsName, MAX_PATH + 1))
        return lastError();
    name = fsName;
    return err::kSuccess;
}

ErrorCode Win32FileSystem::getAttributes(const std::wstring& path, uint32_t& attributes) {
    attributes = GetFileAttributesW(extendedPath(path).c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? lastError() : err::kSuccess;
}

ErrorCode Win32FileSystem::setAttributes(const std::wstring& path, uint32_t attributes) {
    return result(SetFileAttributesW(extendedPath(path).c_str(), attributes));
}

ErrorCode Win32FileSystem::getAttributesEx(const std::wstring& path, FindData& out) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(extendedPath(path).c_str(), GetFileExInfoStandard, &data))
        return lastError();
    out = FindData{};
    out.attributes = data.dwFileAttributes;
    out.created = win32::fromFILETIME(data.ftCreationTime);
    out.accessed = win32::fromFILETIME(data.ftLastAccessTime);
    out.modified = win32::fromFILETIME(data.ftLastWriteTime);
    out.size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return err::kSuccess;
}

std::unique_ptr<ItemHandle> Win32FileSystem::openItem(const std::wstring& path, uint32_t shareMode,
                                                      ErrorCode& error) {
    win32::FileHandle h(CreateFileW(extendedPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    shareMode, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                    nullptr));
    if (!h) {
        error = lastError();
        return nullptr;
    }
    error = err::kSuccess;
    return std::make_unique<Win32ItemHandle>(std::move(h), *this, DriveRoot(path));
}

std::unique_ptr<File> Win32FileSystem::openFile(const std::wstring& path, FileAccess access,
                                                uint32_t shareMode, Disposition disposition,
                                                ErrorCode& error) {
    const std::wstring name = extendedPath(path);
    const DWORD how = disposition == Disposition::OpenExisting   ? OPEN_EXISTING
                      : disposition == Disposition::CreateAlways ? CREATE_ALWAYS
                                                                 : CREATE_NEW;
    auto open = [&](DWORD desired) {
        return win32::FileHandle(CreateFileW(name.c_str(), desired, shareMode, nullptr, how,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    if (access == FileAccess::ReadWrite) {
        win32::FileHandle h = open(GENERIC_READ | GENERIC_WRITE);
        error = h ? err::kSuccess : lastError();
        return h ? std::make_unique<Win32File>(std::move(h)) : nullptr;
    }
    // Reading must not move the access time, which needs the right to write
    // attributes (it takes no part in sharing). Where that right is refused
    // (security, write-protected media) the file is still read, without it.
    bool keepAccessTime = true;
    win32::FileHandle h = open(GENERIC_READ | FILE_WRITE_ATTRIBUTES);
    if (!h) {
        error = lastError();
        if (error != err::kAccessDenied && error != err::kWriteProtect) return nullptr;
        keepAccessTime = false;
        h = open(GENERIC_READ);
        if (!h) {
            error = lastError();
            return nullptr;
        }
    }
    error = err::kSuccess;
    return std::make_unique<Win32File>(std::move(h), keepAccessTime);
}

ErrorCode Win32FileSystem::moveFile(const std::wstring& from, const std::wstring& to) {
    return result(MoveFileW(extendedPath(from).c_str(), extendedPath(to).c_str()));
}

ErrorCode Win32FileSystem::replaceFile(const std::wstring& replaced,
                                       const std::wstring& replacement) {
    const std::wstring target = extendedPath(replaced);
    const std::wstring source = extendedPath(replacement);
    const DWORD before = GetFileAttributesW(target.c_str());
    if (ReplaceFileW(target.c_str(), source.c_str(), nullptr, 0, nullptr, nullptr)) {
        // Some implementations (Wine) rename the replacement over the file
        // and leave it with the replacement's attributes: put them back.
        if (before != INVALID_FILE_ATTRIBUTES && GetFileAttributesW(target.c_str()) != before)
            SetFileAttributesW(target.c_str(), before);
        return err::kSuccess;
    }
    const ErrorCode e = lastError();
    if (e != err::kNotSupported && e != err::kInvalidFunction) return e;

    // The file system does not support ReplaceFileW (some network shares):
    // move the replacement over the replaced file and put the replaced
    // file's attributes and creation time back by hand. Its security
    // descriptor is not carried over on this path.
    WIN32_FILE_ATTRIBUTE_DATA old;
    if (!GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &old)) return lastError();
    if (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return lastError();
    win32::FileHandle h(CreateFileW(target.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                    nullptr));
    if (h) SetFileTime(h.get(), &old.ftCreationTime, nullptr, nullptr);
    h.reset();
    SetFileAttributesW(target.c_str(), old.dwFileAttributes);
    return err::kSuccess;
}

ErrorCode Win32FileSystem::deleteFile(const std::wstring& path) {
    return result(DeleteFileW(extendedPath(path).c_str()));
}

ErrorCode Win32FileSystem::createDirectory(const std::wstring& path) {
    return result(CreateDirectoryW(extendedPath(path).c_str(), nullptr));
}

ErrorCode Win32FileSystem::removeDirectory(const std::wstring& path) {
    return result(RemoveDirectoryW(extendedPath(path).c_str()));
}

std::wstring Win32FileSystem::errorText(ErrorCode code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length != 0 && buffer != nullptr) text.assign(buffer, length);
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return text;
}

namespace {
// The volume root a path starts with: "C:\\" or "\\\\server\\share\\"; empty for others.
std::wstring DriveRoot(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2) + L'\\';
    if (path.rfind(L"\\\\", 0) != 0) return {};
    const size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos) return {};
    const size_t share = path.find(L'\\', server + 1);
    return (share == std::wstring::npos ? path : path.substr(0, share)) + L'\\';
}

using QueryInformationFile = LONG(WINAPI*)(HANDLE, void* status, void* info, ULONG size,
                                           int infoClass);
constexpr int kFileInternalInformation = 6;
}  // namespace

uint32_t Win32FileSystem::volumeSerial(const std::wstring& root) {
    std::lock_guard<std::mutex> lock(serialsLock_);
    const auto known = serials_.find(root);
    if (known != serials_.end()) return known->second;
    DWORD serial = 0;
    GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
    return serials_[root] = serial;
}

ErrorCode Win32FileSystem::fileIdentity(const std::wstring& path, uint32_t& volumeSerial,
                                        uint64_t& fileId) {
    // No access rights, as for finalPath: an item held open without
    // sharing still answers.
    win32::FileHandle h(CreateFileW(extendedPath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return lastError();
    return handleIdentity(h.get(), DriveRoot(path), volumeSerial, fileId);
}

ErrorCode Win32FileSystem::handleIdentity(void* handle, const std::wstring& root,
                                          uint32_t& volumeSerial, uint64_t& fileId) {
    // The file's index alone, with the serial of the drive it lies on asked
    // once: the calls that return both query the whole volume each time,
    // which costs milliseconds per item under Wine. (A volume mounted in a
    // folder gets its drive's serial, the same for every look-up.)
    static const auto query = reinterpret_cast<QueryInformationFile>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    if (query && !root.empty()) {
        uint64_t status[2] = {};
        int64_t index = 0;
        if (query(handle, status, &index, sizeof index, kFileInternalInformation) == 0) {
            volumeSerial = this->volumeSerial(root);
            fileId = static_cast<uint64_t>(index);
            return err::kSuccess;
        }
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return lastError();
    volumeSerial = info.dwVolumeSerialNumber;
    fileId = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return err::kSuccess;
}

ErrorCode Win32FileSystem::finalPath(const std::wstring& path, std::wstring& out) {
    // A bare drive ("C:") names the drive's current folder to CreateFileW;
    // here it means the root.
    std::wstring opened = path;
    if (opened.size() == 2 && opened[1] == L':') opened += L'\\';
    // No access rights: the item's name is all that is asked for, so an item
    // that others hold open without sharing still answers.
    win32::FileHandle h(CreateFileW(extendedPath(opened).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return lastError();
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h.get(), buffer.data(),
                                                  static_cast<DWORD>(buffer.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n != 0 && n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        // Too small: Windows answers the size needed (the null included),
        // Wine answers 0 with ERROR_MORE_DATA and no size.
        const ErrorCode e = n == 0 ? lastError() : err::kSuccess;
        if (e != err::kSuccess && e != err::kMoreData) return e;
        if (buffer.size() >= 32768) return err::kMoreData;
        buffer.assign(std::max<size_t>(n, buffer.size() * 2), L'\0');
    }
    if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0)
        buffer = L"\\\\" + buffer.substr(8);
    else if (buffer.rfind(L"\\\\?\\", 0) == 0)
        buffer.erase(0, 4);
    out = std::move(buffer);
    return err::kSuccess;
}

}  // namespace korv
