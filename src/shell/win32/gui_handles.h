#pragma once
// Owners of the window system's handles, each released exactly once by the call
// that belongs to it: the platform's handle owner with the window's own traits,
// COM for the thread, COM interfaces and shell memory.

#include <windows.h>

#include <objbase.h>

#include <memory>

#include "platform/unique_handle.h"
#include "platform/win32/unique_handle.h"

namespace harukopier::shell::win32 {

using platform::win32::UniqueFont;
using platform::win32::UniqueIcon;
using platform::win32::UniqueMenu;

struct WindowTraits {
    using Value = HWND;
    static Value Invalid() noexcept { return nullptr; }
    static bool IsValid(Value window) noexcept { return window != nullptr; }
    static bool Close(Value window) noexcept { return ::DestroyWindow(window) != 0; }
};
using UniqueWindow = platform::UniqueHandle<WindowTraits>;

// COM for this thread (the shell's pickers need it), for as long as the object lives.
class ComScope {
public:
    ComScope() : m_result(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(m_result)) {
            ::CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

    bool ok() const { return SUCCEEDED(m_result); }

private:
    HRESULT m_result;
};

// A COM interface pointer, released once.
template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    Interface* get() const { return m_pointer; }
    Interface* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    // For the functions that hand out a new reference.
    Interface** Receive() {
        Reset();
        return &m_pointer;
    }
    void Reset() {
        if (m_pointer != nullptr) {
            m_pointer->Release();
            m_pointer = nullptr;
        }
    }

private:
    Interface* m_pointer = nullptr;
};

// Memory that the shell hands out with CoTaskMemAlloc.
struct CoTaskDeleter {
    void operator()(void* memory) const { ::CoTaskMemFree(memory); }
};
using CoTaskText = std::unique_ptr<wchar_t, CoTaskDeleter>;

}  // namespace harukopier::shell::win32
