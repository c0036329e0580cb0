// Harukopier for Linux desktops: a resident backup scheduler in the tray.

#include "shell/qt/program.h"

int main(int argc, char** argv) {
    return harukopier::shell::RunProgram(argc, argv);
}
