#pragma once
// What the end-to-end suite and its menu-reading hook (menu_reader_hook.cpp) share.

#include <cstddef>

namespace harukopier::win32test {

// The registered message that asks the hook to read the menu of the window it is sent to.
inline constexpr const wchar_t* kMenuReaderMessage = L"HarukopierTests.ReadMenu";
// The named shared memory that the hook writes the items into.
inline constexpr const wchar_t* kMenuReaderMemory = L"Local\\HarukopierTests.Menu";
inline constexpr std::size_t kMenuReaderBytes = 64 * 1024;
// The hook procedure's exported name.
inline constexpr const char* kMenuReaderHook = "ReadMenuHook";

}  // namespace harukopier::win32test
