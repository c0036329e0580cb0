#pragma once
// What the user is told about a course: a box for a stored time that stops its
// runs, a notification for a run that did not copy everything or that left the
// destination nearly full.

#include <optional>
#include <string>
#include <string_view>

#include "app/front_end.h"
#include "schedule/outcome.h"

namespace harukopier::app {

// The text of a box for a stored time that cannot be converted: which course,
// which keys with their stored values, and how to mend it.
std::string TimeFaultText(const schedule::TimeFault& fault);

// What went wrong in a run, in one or two sentences; empty for a run that copied
// everything, found nothing new, was already running or was stopped by a stored time.
std::string RunFailureText(const backup::RunReport& report);

// The notification for a run with failures; nullopt for a run that needs none
// (copied everything, nothing new, already running, or stopped by a stored time,
// which gets a box instead).
std::optional<Notice> RunFailureNotice(const schedule::RunRecord& run, std::string_view logFileName);

// The notification for a destination left with less than 1 GiB free, naming the
// free space; nullopt when the run did not read it (warning off) or there is more.
std::optional<Notice> LowDiskNotice(const schedule::RunRecord& run);

}  // namespace harukopier::app
