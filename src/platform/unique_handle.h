#pragma once
// Owner of one OS handle (a file descriptor, a Windows handle, a menu, ...):
// closed exactly once, movable, never copied. The traits say which value means
// "no handle" and how a handle is closed:
//
//   struct Traits {
//       using Value = ...;                  // the handle type
//       static Value Invalid() noexcept;    // what an empty owner holds
//       static bool IsValid(Value) noexcept;
//       static bool Close(Value) noexcept;  // true when the OS closed it
//   };
//
// The traits of each OS live beside its code (posix/unique_fd.h,
// win32/unique_handle.h), so this header needs no OS header.

#include <utility>

namespace harukopier::platform {

template <class Traits>
class UniqueHandle {
public:
    using Value = typename Traits::Value;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Value value) noexcept : m_value(value) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_value(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    bool valid() const noexcept { return Traits::IsValid(m_value); }
    Value get() const noexcept { return m_value; }

    // Closes the handle held (if any) and takes `value` instead.
    void Reset(Value value = Traits::Invalid()) noexcept {
        const Value old = std::exchange(m_value, value);
        if (Traits::IsValid(old)) {
            (void)Traits::Close(old);
        }
    }

    // Closes now and reports whether the OS closed the handle: a written file
    // whose close fails may not have reached the disk. Empty owners report true.
    [[nodiscard]] bool Close() noexcept {
        const Value old = Release();
        return !Traits::IsValid(old) || Traits::Close(old);
    }

    // Gives the handle up without closing it.
    [[nodiscard]] Value Release() noexcept { return std::exchange(m_value, Traits::Invalid()); }

private:
    Value m_value = Traits::Invalid();
};

}  // namespace harukopier::platform
