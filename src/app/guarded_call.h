#pragma once
// No exception may cross into the window system: a Win32 window procedure is a C
// callback, and Qt is not exception-safe across its event loop. Every entry from
// the front end into the core runs through GuardCall, which catches, reports and
// carries on.

#include <functional>
#include <string>

namespace harukopier::app {

// Receives the text of an error that GuardCall caught.
using ErrorReporter = std::function<void(const std::string& text)>;

// Replaces the reporter; without one, caught errors go to standard error.
void SetErrorReporter(ErrorReporter reporter);

// Runs `work`; an exception escaping it is reported and never passed on. `what`
// names the action for the report ("メインウィンドウ", "タイマ", ...). Returns false
// when it threw.
bool GuardCall(const char* what, const std::function<void()>& work) noexcept;

// What the program does with a caught error: a line 「予期しないエラーが起きました。…」 in
// the run log, and the same text in an error box made by `showBox` (stop icon).
// A box never opens over another one of these; a later error while one is open is
// only logged. Without `showBox` (no desktop) the text goes to standard error.
ErrorReporter MakeUnexpectedErrorReporter(std::string programName,
                                          std::function<void(const std::string& text)> showBox);

}  // namespace harukopier::app
