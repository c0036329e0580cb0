#pragma once
// What happens to an error that a slot caught: a line in the run log, and on a
// desktop an error box with the stop icon. A box never opens over another one
// of these; a later error while one is open is only logged.

#include <functional>
#include <string>

#include "shell/qt/slot_barrier.h"

namespace harukopier::shell {

// `showBox` shows the text in an error box (empty: no desktop, stderr instead);
// `logFile` gives the run log's path when one is known.
SlotErrorReporter MakeErrorReporter(std::string programName, std::function<void(const std::string&)> showBox);

}  // namespace harukopier::shell
