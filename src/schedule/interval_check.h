#pragma once
// The interval schedule: a course is backed up every N minutes or N hours,
// counted from its interval reference time (keys yEar .. sEc).

#include "backup/run_context.h"
#include "platform/clock.h"
#include "schedule/outcome.h"
#include "schedule/scheduler.h"
#include "settings/course.h"

namespace harukopier::schedule {

// Runs on a tick of the course's interval timer, with context.now set to the
// tick time. The period P comes from the course's keys (hours win when both radio
// keys are on; P = 0 means off). With E the whole minutes from the reference time
// to the tick, the course is due when a multiple of P was reached since the
// previous tick of this timer (on its first tick after arming: when E % P == 0).
// A due course is backed up and its reference time set to the tick that started
// the run, so runs start P minutes apart, start to start, however long each
// takes. The clock's time when the run ended counts as the previous tick, so a
// run longer than the period is followed by the next at the first multiple of P
// after its end, not at once, whether or not it handed other ticks on: never two
// runs within one period. A tick that comes while the course runs starts
// nothing and writes nothing. A reference time that cannot be converted runs
// and writes nothing and comes back as a fault.
Outcome CheckIntervalSchedule(CheckServices services, const platform::Clock& clock,
                              backup::RunContext& context, CourseTickMemory& memory,
                              const settings::Course& course);

}  // namespace harukopier::schedule
