// Entry of the Windows program.

#include <windows.h>

#include "shell/win32/program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
    return harukopier::shell::win32::RunProgram(instance);
}
