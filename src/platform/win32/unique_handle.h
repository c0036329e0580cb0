#pragma once
// Owners of Windows handles and objects, each closed exactly once with its own
// call: kernel handles (files, mutexes), directory searches, menus, icons and
// GDI objects.

#include <windows.h>

#include "platform/unique_handle.h"

namespace harukopier::platform::win32 {

// Kernel handles: both "no handle" values of the API (NULL and
// INVALID_HANDLE_VALUE) count as empty.
struct KernelHandleTraits {
    using Value = HANDLE;
    static Value Invalid() noexcept { return nullptr; }
    static bool IsValid(Value handle) noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static bool Close(Value handle) noexcept { return ::CloseHandle(handle) != 0; }
};

// A search of FindFirstFileExW: closed with FindClose, not CloseHandle.
struct FindHandleTraits {
    using Value = HANDLE;
    static Value Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Value handle) noexcept { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
    static bool Close(Value handle) noexcept { return ::FindClose(handle) != 0; }
};

struct MenuTraits {
    using Value = HMENU;
    static Value Invalid() noexcept { return nullptr; }
    static bool IsValid(Value menu) noexcept { return menu != nullptr; }
    static bool Close(Value menu) noexcept { return ::DestroyMenu(menu) != 0; }
};

struct IconTraits {
    using Value = HICON;
    static Value Invalid() noexcept { return nullptr; }
    static bool IsValid(Value icon) noexcept { return icon != nullptr; }
    static bool Close(Value icon) noexcept { return ::DestroyIcon(icon) != 0; }
};

// Pens, brushes, fonts, bitmaps and regions (DeleteObject), by their own type.
template <class Object = HGDIOBJ>
struct GdiObjectTraits {
    using Value = Object;
    static Value Invalid() noexcept { return nullptr; }
    static bool IsValid(Value object) noexcept { return object != nullptr; }
    static bool Close(Value object) noexcept { return ::DeleteObject(object) != 0; }
};

using UniqueHandle = platform::UniqueHandle<KernelHandleTraits>;
using UniqueFindHandle = platform::UniqueHandle<FindHandleTraits>;
using UniqueMenu = platform::UniqueHandle<MenuTraits>;
using UniqueIcon = platform::UniqueHandle<IconTraits>;
using UniqueGdiObject = platform::UniqueHandle<GdiObjectTraits<>>;
using UniqueFont = platform::UniqueHandle<GdiObjectTraits<HFONT>>;

}  // namespace harukopier::platform::win32
