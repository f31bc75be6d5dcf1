/*
 * Gives the photo benchmark a file system built on POSIX calls. Paths are narrowed character by
 * character to bytes, and errno is mapped to the engine's error codes. Each opened file becomes a
 * PosixFile that keeps its own offset and reads and writes at it through pread and pwrite. Every
 * byte read through any PosixFile is added to the shared BytesRead counter, which the benchmark
 * divides by the photo count. Attributes are derived from stat: directory or archive, plus
 * read-only.
 */
#include "posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korv::bench {

std::string Narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out += static_cast<char>(c);  // the benchmark's paths are ASCII
    return out;
}

namespace {

// Any errno without a case here, such as EIO or EISDIR, comes back as kInvalidParameter.
ErrorCode fromErrno() {
    switch (errno) {
        case ENOENT: return err::kFileNotFound;
        case EACCES:
        case EPERM: return err::kAccessDenied;
        case EEXIST: return err::kFileExists;
        case ENOSPC: return err::kDiskFull;
        default: return err::kInvalidParameter;
    }
}

class PosixFile final : public File {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { close(fd_); }
    // Loops because pread may return fewer bytes than asked. At end of file (n == 0) it stops and
    // returns kSuccess with got below size, so callers detect a short file through got. An error
    // partway through leaves got, pos_ and BytesRead counting the bytes already read.
    ErrorCode read(void* buffer, size_t size, size_t& got) override {
        got = 0;
        while (got < size) {
            const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + got, size - got,
                                      static_cast<off_t>(pos_));
            if (n < 0) return fromErrno();
            if (n == 0) break;
            got += static_cast<size_t>(n);
            pos_ += static_cast<uint64_t>(n);
            BytesRead += static_cast<uint64_t>(n);
        }
        return err::kSuccess;
    }
    // A return of 0 is treated as failure along with negative ones, so the loop cannot spin
    // without progress.
    ErrorCode write(const void* buffer, size_t size) override {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd_, static_cast<const char*>(buffer) + done, size - done,
                                       static_cast<off_t>(pos_));
            if (n <= 0) return fromErrno();
            done += static_cast<size_t>(n);
            pos_ += static_cast<uint64_t>(n);
        }
        return err::kSuccess;
    }
    // Only stores the offset, with no system call, so seeking past the end succeeds and a later
    // read there gets 0 bytes.
    ErrorCode seek(uint64_t position) override {
        pos_ = position;
        return err::kSuccess;
    }
    ErrorCode position(uint64_t& out) override {
        out = pos_;
        return err::kSuccess;
    }
    ErrorCode size(uint64_t& out) override {
        struct stat st;
        if (fstat(fd_, &st) != 0) return fromErrno();
        out = static_cast<uint64_t>(st.st_size);
        return err::kSuccess;
    }
    // Cuts the file at the stored offset, e.g. after seek(100) the file is 100 bytes long.
    ErrorCode truncate() override {
        return ftruncate(fd_, static_cast<off_t>(pos_)) == 0 ? err::kSuccess : fromErrno();
    }
    ErrorCode flush() override { return err::kSuccess; }  // like the tools beside it: no fsync

private:
    int fd_;
    uint64_t pos_ = 0;
};

}  // namespace

// A file the owner cannot write is reported read-only, and every non-directory is reported as
// archive.
ErrorCode PosixFileSystem::getAttributes(const std::wstring& path, uint32_t& attributes) {
    struct stat st;
    if (stat(Narrow(path).c_str(), &st) != 0) return fromErrno();
    attributes = S_ISDIR(st.st_mode) ? attr::kDirectory : attr::kArchive;
    if (!(st.st_mode & S_IWUSR)) attributes |= attr::kReadOnly;
    return err::kSuccess;
}

// The share-mode argument is ignored. Dispositions other than CreateNew and CreateAlways open only
// an existing file, and new files get mode 0644 before the umask.
std::unique_ptr<File> PosixFileSystem::openFile(const std::wstring& path, FileAccess access,
                                                uint32_t, Disposition disposition,
                                                ErrorCode& error) {
    int flags = access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY;
    if (disposition == Disposition::CreateNew) flags |= O_CREAT | O_EXCL;
    if (disposition == Disposition::CreateAlways) flags |= O_CREAT | O_TRUNC;
    const int fd = ::open(Narrow(path).c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fromErrno();
        return nullptr;
    }
    error = err::kSuccess;
    return std::make_unique<PosixFile>(fd);
}

// Copies the replaced file's permission bits onto the replacement, e.g. 0600 stays 0600, then
// renames the replacement over it within one call.
ErrorCode PosixFileSystem::replaceFile(const std::wstring& replaced,
                                       const std::wstring& replacement) {
    struct stat st;
    if (stat(Narrow(replaced).c_str(), &st) != 0) return fromErrno();
    chmod(Narrow(replacement).c_str(), st.st_mode & 07777);
    return ::rename(Narrow(replacement).c_str(), Narrow(replaced).c_str()) == 0 ? err::kSuccess
                                                                                : fromErrno();
}

ErrorCode PosixFileSystem::deleteFile(const std::wstring& path) {
    return ::unlink(Narrow(path).c_str()) == 0 ? err::kSuccess : fromErrno();
}

}  // namespace korv::bench
