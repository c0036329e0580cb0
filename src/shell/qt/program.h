#pragma once
// The Linux program from start to end: picks a desktop or headless session,
// assembles the Qt front end and runs TrayProgram. Returns the exit status.

namespace harukopier::shell::qt {

int RunProgram(int& argc, char** argv);

}  // namespace harukopier::shell::qt
