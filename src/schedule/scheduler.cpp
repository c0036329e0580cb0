/*
 * Turns timer ticks and program start into backup runs and hands back what happened as an Outcome.
 * Arming sets a course's tick memory and then its timer; each tick returns through OnTimer, which
 * finds the course by letter and passes that same memory to the matching check. Whether a course
 * is active is read from the store at each start-up or arming, not on a tick.
 */
#include "schedule/scheduler.h"

#include <string>
#include <utility>

#include "schedule/day_check.h"
#include "schedule/interval_check.h"
#include "settings/keys.h"
#include "settings/time_keys.h"

namespace harukopier::schedule {

namespace key = settings::key;

backup::RunResult RunBackupAndRecord(CheckServices services, backup::RunContext& context,
                                     const settings::Course& course, Outcome& outcome) {
    backup::RunReport report = services.engine.RunBackup(context, course);
    // Copied out first, because the report is moved into the outcome below.
    const backup::RunResult result = report.result;
    if (result == backup::RunResult::RecordedTimeInvalid) {
        outcome.faults.push_back(
            {&course, StoredTime::RecordedSource,
             settings::ReadTimeFields(services.store, course.section, settings::kRecordedSourceKeys)});
    } else {
        // Any other result counts as converted, even a failed run. For course A this sets bit (1 -
        // 1) * 3 + 2 = 2, for G bit 20.
        outcome.MarkConverted(course, StoredTime::RecordedSource);
    }
    // A run with an invalid recorded time is listed here as well as in the faults. The record
    // keeps the course's address, so the course must outlive the outcome.
    outcome.runs.push_back({&course, std::move(report)});
    return result;
}

Scheduler::Scheduler(CheckServices services, TimerService& timers, const platform::Clock& clock)
    : m_services(services), m_timers(timers), m_clock(clock) {}

bool Scheduler::IsActive(const settings::Course& course) const {
    return m_services.store.GetInt(course.section, key::kAction, 0) == 1;
}

Outcome Scheduler::RunStartupBackups(backup::RunContext& context) {
    Outcome outcome;
    for (const settings::Course& course : settings::kCourses) {
        if (context.stopRequested) {
            break;  // the program is ending: no further run starts
        }
        if (IsActive(course) && m_services.store.GetInt(course.section, key::kAtStartup, 0) == 1) {
            RunBackupAndRecord(m_services, context, course, outcome);
        }
    }
    return outcome;
}

void Scheduler::ArmInterval(const settings::Course& course) {
    MemoryOf(course).IntervalArmed();
    m_timers.Arm({course.letter, TimerKind::Interval}, kIntervalPeriodMs);
}

void Scheduler::ArmDay(const settings::Course& course) {
    // The first day tick then has a window to look back on. The last rule moments stay, so arming
    // again does not forget what already ran.
    MemoryOf(course).DayArmed(m_clock.Now());
    m_timers.Arm({course.letter, TimerKind::Day}, kDayPeriodMs);
}

void Scheduler::ArmActiveCourses() {
    for (const settings::Course& course : settings::kCourses) {
        if (IsActive(course)) {
            ArmInterval(course);
            ArmDay(course);
        }
    }
}

void Scheduler::Disarm(const settings::Course& course) {
    m_timers.Kill({course.letter, TimerKind::Interval});
    m_timers.Kill({course.letter, TimerKind::Day});
    // Left running, this timer would arm the day timer again after the course was disarmed.
    m_timers.Kill({course.letter, TimerKind::DelayedDayArm});
}

// Kills nothing itself: timers of a course that has become inactive stop only through Disarm.
bool Scheduler::Rearm(const settings::Course& course) {
    if (!IsActive(course)) {
        return false;
    }
    ArmInterval(course);
    m_timers.Arm({course.letter, TimerKind::DelayedDayArm}, kDayArmDelayMs);
    return true;
}

void Scheduler::DisarmAll() {
    for (const settings::Course& course : settings::kCourses) {
        Disarm(course);
    }
}

Outcome Scheduler::OnTimer(TimerId id, backup::RunContext& context) {
    const settings::Course* course = settings::CourseByLetter(id.courseLetter);
    if (course == nullptr) {
        return {};
    }
    switch (id.kind) {
        case TimerKind::Interval:
            return CheckIntervalSchedule(m_services, m_clock, context, MemoryOf(*course), *course);
        case TimerKind::Day:
            return CheckDaySchedule(m_services, context, MemoryOf(*course), *course);
        case TimerKind::DelayedDayArm:
            // Timers are periodic, so without this kill every further tick would arm the day timer
            // again and move its window start.
            m_timers.Kill(id);
            ArmDay(*course);
            break;
    }
    return {};
}

}  // namespace harukopier::schedule
