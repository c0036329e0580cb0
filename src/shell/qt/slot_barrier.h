#pragma once
// No exception may leave a Qt slot or event handler: Qt is not exception-safe
// across its event loop. Every slot that calls the core runs its work through
// GuardSlot, which catches, reports and carries on.

#include <functional>
#include <string>

namespace harukopier::shell {

// Receives the text of an error that a slot caught; the program logs it and shows
// an error box (stderr only without a desktop).
using SlotErrorReporter = std::function<void(const std::string& text)>;

// Replaces the reporter; the default writes to standard error.
void SetSlotErrorReporter(SlotErrorReporter reporter);

// Runs `work`; an exception escaping it is reported and swallowed. `what` names
// the action for the report ("timer tick", "tray menu", ...).
void GuardSlot(const char* what, const std::function<void()>& work) noexcept;

}  // namespace harukopier::shell
