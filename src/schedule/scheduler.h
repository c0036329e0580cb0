#pragma once
// The scheduler of the seven courses: start-up runs, arming and killing of each
// course's two timers, and the dispatch of their ticks to the two checks.

#include <array>
#include <cstddef>

#include "backup/run_context.h"
#include "platform/clock.h"
#include "schedule/check_services.h"
#include "schedule/outcome.h"
#include "schedule/tick_memory.h"
#include "schedule/timer_service.h"
#include "settings/course.h"

namespace harukopier::schedule {

class Scheduler {
public:
    Scheduler(CheckServices services, TimerService& timers, const platform::Clock& clock);

    // Backs up, in the order A to G, every course that is active and asks for a
    // backup at start-up. A course whose run cannot start does not stop the others.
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

    // A tick of timer `id`, with context.now set to the tick time: ids 1..7 run
    // the interval check, 11 * k the day check, the delayed arming of a day timer
    // arms it; any other id does nothing.
    Outcome OnTimer(int id, backup::RunContext& context);

private:
    CourseTickMemory& MemoryOf(const settings::Course& course) {
        return m_memory[static_cast<std::size_t>(course.index - 1)];
    }
    void ArmInterval(const settings::Course& course);
    void ArmDay(const settings::Course& course);
    bool IsActive(const settings::Course& course) const;

    CheckServices m_services;
    TimerService& m_timers;
    const platform::Clock& m_clock;
    std::array<CourseTickMemory, 7> m_memory{};
};

}  // namespace harukopier::schedule
