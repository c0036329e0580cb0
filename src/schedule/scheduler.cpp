#include "schedule/scheduler.h"

#include "schedule/course_run.h"
#include "schedule/day_check.h"
#include "schedule/interval_check.h"
#include "settings/keys.h"

namespace harukopier::schedule {

namespace key = settings::key;

Scheduler::Scheduler(CheckServices services, TimerService& timers, const platform::Clock& clock)
    : m_services(services), m_timers(timers), m_clock(clock) {}

bool Scheduler::IsActive(const settings::Course& course) const {
    return m_services.store.GetInt(course.section, key::kAction, 0) == 1;
}

Outcome Scheduler::RunStartupBackups(backup::RunContext& context) {
    Outcome outcome;
    for (const settings::Course& course : settings::kCourses) {
        if (IsActive(course) && m_services.store.GetInt(course.section, key::kAtStartup, 0) == 1) {
            RunCourse(m_services, context, course, outcome);
        }
    }
    return outcome;
}

void Scheduler::ArmInterval(const settings::Course& course) {
    MemoryOf(course).IntervalArmed();
    m_timers.Arm(course.intervalTimerId, kIntervalPeriodMs);
}

void Scheduler::ArmDay(const settings::Course& course) {
    MemoryOf(course).DayArmed(m_clock.Now());
    m_timers.Arm(course.dayTimerId, kDayPeriodMs);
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
    m_timers.Kill(course.intervalTimerId);
    m_timers.Kill(course.dayTimerId);
    m_timers.Kill(kDelayedDayArmIdBase + course.index);
}

bool Scheduler::Rearm(const settings::Course& course) {
    if (!IsActive(course)) {
        return false;
    }
    ArmInterval(course);
    m_timers.Arm(kDelayedDayArmIdBase + course.index, kDayArmDelayMs);
    return true;
}

void Scheduler::DisarmAll() {
    for (const settings::Course& course : settings::kCourses) {
        Disarm(course);
    }
}

Outcome Scheduler::OnTimer(int id, backup::RunContext& context) {
    if (const settings::Course* course = settings::CourseByIndex(id)) {
        return CheckIntervalSchedule(m_services, context, MemoryOf(*course), *course);
    }
    if (id % 11 == 0) {
        if (const settings::Course* course = settings::CourseByIndex(id / 11)) {
            return CheckDaySchedule(m_services, context, MemoryOf(*course), *course);
        }
    }
    if (const settings::Course* course = settings::CourseByIndex(id - kDelayedDayArmIdBase)) {
        m_timers.Kill(id);
        ArmDay(*course);
    }
    return {};
}

}  // namespace harukopier::schedule
