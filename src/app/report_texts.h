#pragma once
// What the user is told about a course: a box for a stored time that stops its
// runs, and the tray notices for a pass of runs: the courses that failed, a
// destination left nearly full, and the summary of 「今すぐバックアップ　!!」.

#include <span>
#include <string>
#include <string_view>

#include "app/front_end.h"
#include "schedule/outcome.h"

namespace harukopier::app {

// The text of a box for a stored time that cannot be converted: which course,
// which keys with their stored values, and how to mend it.
std::string TimeFaultText(const schedule::TimeFault& fault);

// Whether the run left its course without a whole backup: nothing or not
// everything copied, or stopped by a stored time. A run refused because the
// course was running already, or stopped because the program ends, did not fail.
bool RunFailed(const backup::RunReport& report);

// What went wrong in a run, in one or more sentences; empty for a run that
// copied everything, found nothing new, was already running, was stopped, or was
// stopped by a stored time (which gets a box instead).
std::string RunFailureText(const backup::RunReport& report);

// What a run did, for the summary of back up now: the files and bytes copied and
// shared, or why nothing was copied; empty when only RunFailureText has
// something to say.
std::string RunDoneText(const backup::RunReport& report);

// The warning for a destination left with less than 1 GiB free, naming the free
// space; empty when the run did not read it (warning off) or there is more.
std::string LowDiskText(const backup::RunReport& report);

// One course's part of a notice.
struct CourseLine {
    const settings::Course* course = nullptr;
    std::string text;
    bool failed = false;   // the run failed
    bool warning = false;  // something went wrong, or the destination is nearly full
    int failures = 0;      // the run's failed operations
};

// The notice of a scheduled pass: every course that failed or warned, one line
// each, and where the run log is when a run failed (a click then opens it).
Notice PassNotice(std::span<const CourseLine> lines, std::string_view logFile);

// The notice that ends back up now: every course it ran, with what it did or
// what went wrong, and where the run log is; it says so when no course is active.
Notice BackupNowNotice(std::span<const CourseLine> lines, std::string_view logFile);

}  // namespace harukopier::app
