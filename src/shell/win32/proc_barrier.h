#pragma once
// The barrier at the edge of every window and dialog procedure: no exception may
// cross into the window system. What is caught is logged and shown in the stop box.

#include <windows.h>

#include <functional>
#include <string>

#include "ui/interfaces/message_boxes.h"

namespace harukopier::shell::win32 {

// Where caught errors are reported (the run log and the stop box); set once by
// the program. Without one they go to the debugger's output.
using ErrorReporter = std::function<void(const std::string& text)>;
void SetErrorReporter(ErrorReporter reporter);

// Runs `work`; an exception it throws is reported, never passed on. Returns false
// when it threw.
bool GuardProc(const char* what, const std::function<void()>& work) noexcept;

// The program's one message box: the request's caption, text, buttons and icon
// over `owner` (null or hidden: brought to the foreground).
ui::BoxAnswer ShowMessageBoxOver(HWND owner, const ui::MessageBoxRequest& request);

}  // namespace harukopier::shell::win32
