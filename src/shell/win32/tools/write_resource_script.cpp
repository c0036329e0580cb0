// Writes the resource script of the tray menu and the course dialog to the file
// named by its one argument. Run by the Windows build on the build machine.

#include <cstdio>
#include <fstream>
#include <iostream>

#include "shell/win32/tools/resource_script.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: write_resource_script OUTPUT.rc\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "// Written at build time from the tray menu's entries and the course dialog's\n"
           "// control table; edit those, not this file.\n\n"
        << harukopier::shell::win32::TrayMenuScript() << "\n"
        << harukopier::shell::win32::CourseDialogScript();
    out.close();
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
