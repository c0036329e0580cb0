// Harukopier for Linux desktops: a resident backup scheduler in the tray.

#include <cstdio>
#include <exception>

#include "shell/qt/program.h"

int main(int argc, char** argv) {
    // Events are guarded one by one; this catches what start-up itself throws.
    try {
        return harukopier::shell::qt::RunProgram(argc, argv);
    } catch (const std::exception& e) {
        (void)std::fprintf(stderr, "Harukopier: %s\n", e.what());
    } catch (...) {
        (void)std::fprintf(stderr, "Harukopier: unknown error\n");
    }
    return 1;
}
