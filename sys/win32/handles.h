// Owners of Win32 handles: each closes its handle once, in its destructor.
#pragma once

#include <windows.h>

#include <utility>

namespace korv::win32 {

// `Traits` names the empty value and the function that closes a handle.
template <typename Traits>
class UniqueHandle {
public:
    using Type = typename Traits::Type;
    UniqueHandle() = default;
    explicit UniqueHandle(Type h) : h_(h) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Traits::empty())) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        // Without this self-move guard, reset() would close the handle and then take the same, now
        // closed, value back from `o`.
        if (this != &o) {
            reset();
            // The source is left holding the empty value, so its destructor closes nothing and the
            // handle is closed exactly once, by this owner.
            h_ = std::exchange(o.h_, Traits::empty());
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Type get() const { return h_; }
    explicit operator bool() const { return h_ != Traits::empty(); }
    // Closes the held handle only if it is not the empty value, then adopts `h`. Called with no
    // argument, it leaves the owner empty.
    void reset(Type h = Traits::empty()) {
        if (h_ != Traits::empty()) Traits::close(h_);
        h_ = h;
    }

private:
    Type h_ = Traits::empty();
};

struct FileHandleTraits {
    using Type = HANDLE;
    // CreateFileW and FindFirstFileW report failure as INVALID_HANDLE_VALUE, so an owner built
    // from a failed call tests false and never closes anything.
    static Type empty() { return INVALID_HANDLE_VALUE; }
    static void close(Type h) { CloseHandle(h); }
};
struct FindHandleTraits {
    using Type = HANDLE;
    static Type empty() { return INVALID_HANDLE_VALUE; }
    static void close(Type h) { FindClose(h); }
};
struct KeyHandleTraits {
    using Type = HKEY;
    // Registry keys use null as their empty value.
    static Type empty() { return nullptr; }
    static void close(Type h) { RegCloseKey(h); }
};

using FileHandle = UniqueHandle<FileHandleTraits>;  // CreateFileW
using FindHandle = UniqueHandle<FindHandleTraits>;  // FindFirstFileW
using KeyHandle = UniqueHandle<KeyHandleTraits>;    // RegOpenKeyExW / RegCreateKeyExW

// Owner of one COM interface pointer; Release on destruction.
template <typename T>
class Com {
public:
    Com() = default;
    // Com has no copy or move, so each pointer it holds is released once, here.
    ~Com() {
        if (p_) p_->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // Writes straight into `p_` with no Release of a pointer already held, so it is meant for
    // filling an owner that is still empty.
    T** put() { return &p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace korv::win32
