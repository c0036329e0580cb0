#pragma once
// The scheduler of the seven courses: start-up runs, arming and killing of each
// course's timers, and the dispatch of their ticks to the interval and day checks.
// Also what the checks share: the services they work with, what a course's timers
// remember between ticks, and one backup run noted in an Outcome.

#include <array>
#include <cstddef>
#include <optional>

#include "backup/backup_run.h"
#include "backup/run_context.h"
#include "platform/calendar.h"
#include "platform/clock.h"
#include "schedule/outcome.h"
#include "schedule/timer_service.h"
#include "settings/course.h"
#include "settings/profile_store.h"

namespace harukopier::schedule {

// What the schedule checks work with: the settings file and the backup engine.
struct CheckServices {
    settings::ProfileStore& store;
    backup::BackupEngine& engine;
};

// What a course's two timers remember between their ticks. Real timers drift and
// the thread is busy during copies, so the checks look at the span since the
// previous tick instead of the single tick.
struct CourseTickMemory {
    // Time of the previous tick of the interval timer; none before its first tick
    // after arming.
    std::optional<platform::TimeValue> previousIntervalTick;
    // Time of the previous tick of the day timer, or of its arming before the
    // first tick; none while the day timer was never armed.
    std::optional<platform::TimeValue> dayWindowStart;
    // The moment at which each day rule (every day, weekly, every N + 1 days)
    // last ran, so that a moment never runs a rule twice.
    std::array<std::optional<platform::TimeValue>, 3> lastDayRuleMoment{};

    void IntervalArmed() { previousIntervalTick.reset(); }
    void DayArmed(platform::TimeValue at) { dayWindowStart = at; }
};

// Runs a backup of the course and adds its RunRecord to `outcome`; a recorded
// source time that cannot be converted is added as a fault with its stored fields.
backup::RunResult RunBackupAndRecord(CheckServices services, backup::RunContext& context,
                                     const settings::Course& course, Outcome& outcome);

class Scheduler {
public:
    Scheduler(CheckServices services, TimerService& timers, const platform::Clock& clock);

    // Backs up, in the order A to G, every course that is active and asks for a
    // backup at start-up. A course whose run cannot start does not stop the others;
    // once the context asks the runs to stop, no further run starts.
    Outcome RunStartupBackups(backup::RunContext& context);

    // Arms the interval timer and then the day timer of every active course.
    void ArmActiveCourses();

    // Stops both timers of the course (and a day timer still waiting to be armed).
    void Disarm(const settings::Course& course);

    // After the course's settings dialog: when the course is now active, arms its
    // interval timer at once and its day timer one second later. Returns whether
    // the course is active.
    bool Rearm(const settings::Course& course);

    // Stops every timer the scheduler armed.
    void DisarmAll();

    // A tick of timer `id`, with context.now set to the tick time: an interval
    // timer runs the interval check, a day timer the day check, the delayed arming
    // of a day timer arms it; a timer of no course does nothing.
    Outcome OnTimer(TimerId id, backup::RunContext& context);

private:
    CourseTickMemory& MemoryOf(const settings::Course& course) { return m_memory[course]; }
    void ArmInterval(const settings::Course& course);
    void ArmDay(const settings::Course& course);
    bool IsActive(const settings::Course& course) const;

    CheckServices m_services;
    TimerService& m_timers;
    const platform::Clock& m_clock;
    settings::PerCourse<CourseTickMemory> m_memory;
};

}  // namespace harukopier::schedule
