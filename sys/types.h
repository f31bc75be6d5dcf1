// Plain value types shared by the platform boundary and everything above it.
// No windows.h here: the numbers are those of the Windows API, so code above
// the boundary reads like the platform calls it stands for.
#pragma once

#include <cstdint>
#include <string>

namespace korv {

// 100-nanosecond intervals since 1601-01-01 00:00 UTC, as a Windows FILETIME.
struct FileTime {
    uint64_t ticks = 0;
    bool operator==(const FileTime&) const = default;
    auto operator<=>(const FileTime&) const = default;
};

// Calendar fields as a Windows SYSTEMTIME (month 1..12, day 1..31,
// dayOfWeek 0 = Sunday).
struct SystemTime {
    int year = 1601, month = 1, dayOfWeek = 1, day = 1;
    int hour = 0, minute = 0, second = 0, milliseconds = 0;
    bool operator==(const SystemTime&) const = default;
};

// Win32 error codes the layers above look at. 0 means success.
using ErrorCode = uint32_t;
namespace err {
inline constexpr ErrorCode kSuccess = 0;
inline constexpr ErrorCode kInvalidFunction = 1;
inline constexpr ErrorCode kFileNotFound = 2;
inline constexpr ErrorCode kPathNotFound = 3;
inline constexpr ErrorCode kAccessDenied = 5;
inline constexpr ErrorCode kInvalidHandle = 6;
inline constexpr ErrorCode kNotEnoughMemory = 8;
inline constexpr ErrorCode kNotSameDevice = 17;
inline constexpr ErrorCode kWriteProtect = 19;
inline constexpr ErrorCode kSharingViolation = 32;
inline constexpr ErrorCode kLockViolation = 33;
inline constexpr ErrorCode kHandleEof = 38;
inline constexpr ErrorCode kNotSupported = 50;
inline constexpr ErrorCode kFileExists = 80;
inline constexpr ErrorCode kInvalidParameter = 87;
inline constexpr ErrorCode kDiskFull = 112;
inline constexpr ErrorCode kInvalidName = 123;
inline constexpr ErrorCode kDirNotEmpty = 145;
inline constexpr ErrorCode kAlreadyExists = 183;
inline constexpr ErrorCode kNoMoreFiles = 18;
inline constexpr ErrorCode kMoreData = 234;
inline constexpr ErrorCode kDirectoryName = 267;  // ERROR_DIRECTORY
inline constexpr ErrorCode kUnableToMoveReplacement = 1176;
inline constexpr ErrorCode kUnableToRemoveReplaced = 1175;
}  // namespace err

// File attribute bits (FILE_ATTRIBUTE_*).
namespace attr {
inline constexpr uint32_t kReadOnly = 0x1;
inline constexpr uint32_t kHidden = 0x2;
inline constexpr uint32_t kSystem = 0x4;
inline constexpr uint32_t kDirectory = 0x10;
inline constexpr uint32_t kArchive = 0x20;
inline constexpr uint32_t kNormal = 0x80;
inline constexpr uint32_t kReparsePoint = 0x400;
inline constexpr uint32_t kCompressed = 0x800;
inline constexpr uint32_t kNotContentIndexed = 0x2000;
inline constexpr uint32_t kInvalid = 0xFFFFFFFF;
}  // namespace attr

}  // namespace korv
