#pragma once
// Owners of the window system's handles: each is released exactly once, by the
// call that belongs to it.

#include <windows.h>

#include <objbase.h>

#include <memory>
#include <type_traits>

namespace harukopier::shell::win32 {

struct IconDeleter {
    void operator()(HICON icon) const { ::DestroyIcon(icon); }
};
struct MenuDeleter {
    void operator()(HMENU menu) const { ::DestroyMenu(menu); }
};
struct FontDeleter {
    void operator()(HFONT font) const { ::DeleteObject(font); }
};
struct WindowDeleter {
    void operator()(HWND window) const { ::DestroyWindow(window); }
};

using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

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
