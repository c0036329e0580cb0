#pragma once
// The shell's own file and folder pickers (IFileOpenDialog). Each initialises
// COM on the calling thread for as long as its picker is open.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harukopier::shell::win32 {

// Any number of existing files, each as its full path (UTF-8), in the picker's
// order; nullopt when cancelled or when the picker cannot be shown.
std::optional<std::vector<std::string>> PickFilesWithShell(HWND owner, std::string_view title);

// One file-system folder (UTF-8, no trailing separator except at a root);
// nullopt when cancelled, when the choice is no file-system folder, or when the
// picker cannot be shown.
std::optional<std::string> PickFolderWithShell(HWND owner, std::string_view title);

}  // namespace harukopier::shell::win32
