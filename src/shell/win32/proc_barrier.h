#pragma once
// The barrier at the edge of every window and dialog procedure: no exception may
// cross into the window system. What is caught is logged and shown in the stop box.

#include <functional>
#include <string>

namespace harukopier::shell::win32 {

// Where caught errors are reported (the run log and the stop box); set once by
// the program. Without one they go to the debugger's output.
using ErrorReporter = std::function<void(const std::string& text)>;
void SetErrorReporter(ErrorReporter reporter);

// Runs `work`; an exception it throws is reported, never passed on. Returns false
// when it threw.
bool GuardProc(const char* what, const std::function<void()>& work) noexcept;

}  // namespace harukopier::shell::win32
