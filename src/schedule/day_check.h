#pragma once
// The day schedule: every day, once a week, or every N + 1 days, at a full hour.

#include "backup/run_context.h"
#include "schedule/outcome.h"
#include "schedule/scheduler.h"
#include "settings/course.h"

namespace harukopier::schedule {

// Runs on a tick of the course's day timer, with context.now set to the tick
// time. Tests the three rules in the order every day, weekly, every N + 1 days;
// each rule that is on reads its keys afresh and is met when its hour H:00:00 of a
// day lies after the previous tick of this timer (or its arming) and at or before
// this tick, the weekday and the day count being judged at that moment. A met
// rule backs the course up once; a moment never runs a rule twice. Ticks whose
// span holds no start of a local hour cannot meet a rule and read no key. The day
// reference time (yEar2 .. sEc2) of rule 3 that cannot be converted stops the
// tick as a fault; a recorded source time that stops a run ends the tick too.
Outcome CheckDaySchedule(CheckServices services, backup::RunContext& context, CourseTickMemory& memory,
                         const settings::Course& course);

}  // namespace harukopier::schedule
