#pragma once
// COM for the shell's pickers and for opening a file: ole32.dll is loaded on the
// first use, not imported, so that a program that only waits in the tray never
// maps it. Owners for the thread's COM, interface pointers and shell memory.

#include <windows.h>

#include <objbase.h>

#include <memory>

namespace harukopier::shell::win32 {

// The COM functions the program uses, from ole32.dll (kept loaded once loaded:
// objects made by it may outlive any one use).
struct ComFunctions {
    HRESULT(WINAPI* initialize)(LPVOID, DWORD) = nullptr;
    void(WINAPI* uninitialize)() = nullptr;
    HRESULT(WINAPI* createInstance)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*) = nullptr;
    void(WINAPI* taskMemFree)(LPVOID) = nullptr;
};

// Null when ole32.dll or one of the functions cannot be had.
const ComFunctions* Com();

// COM for this thread, for as long as the object lives.
class ComScope {
public:
    ComScope();
    ~ComScope();
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

    bool ok() const { return SUCCEEDED(m_result); }

private:
    HRESULT m_result = E_FAIL;
};

// CoCreateInstance through Com(); E_FAIL without COM.
HRESULT CreateComInstance(REFCLSID type, REFIID interfaceId, void** object);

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
    void operator()(void* memory) const;
};
using CoTaskText = std::unique_ptr<wchar_t, CoTaskDeleter>;

}  // namespace harukopier::shell::win32
