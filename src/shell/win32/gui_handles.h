#pragma once
// Owners of the window system's handles, each released exactly once by the call
// that belongs to it: the platform's handle owner with the window's own traits
// (COM's owners are in com_library.h).

#include <windows.h>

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

}  // namespace harukopier::shell::win32
