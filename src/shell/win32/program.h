#pragma once
// The Windows program: the hidden main window, its tray icon, boxes and dialogs
// around the core's TrayProgram.

#include <windows.h>

namespace harukopier::shell::win32 {

// Runs the program until it ends; returns its exit code.
int RunProgram(HINSTANCE instance);

}  // namespace harukopier::shell::win32
